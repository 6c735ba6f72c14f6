/*
 * Repairs a graph of segments on an integer grid by repeated passes: segments are first cut at
 * points lying on them, then the remaining crossings are found, rounded to grid points and used to
 * cut both segments. Each pass starts over on the new pieces, because rounding bends them and may
 * cause fresh contacts. Points are shared by position and segments by endpoint pair, both through
 * a hash table with open addressing. A work budget runs through the searches, and a list cut short
 * by it must not be taken as a result.
 */
#include "geometry/CrossingRepair.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velquin {
namespace {

using Segment = GraphSegment;

// Grows with the distance of c from a in the direction of b, so it orders points along a segment
// without division. With a (0,0) and b (4,2), the point (2,1) gives 10 and b itself gives 20.
std::int64_t Dot(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}

// The smaller index goes into the upper half, so direction does not matter: 5 to 2 and 2 to 5 give
// the same key. Indices must not be negative.
std::uint64_t SegmentKey(int a, int b)
{
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    return low << 32 | high;
}


// Point indices sorted by x, for the points that may lie on a segment.
std::vector<int> SortedByX(const std::vector<GridPoint>& points)
{
    std::vector<int> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return points[a].x < points[b].x; });
    return order;
}

// Cuts every segment at the points on its interior and drops segments of
// zero length and repeats.
std::vector<Segment> CutAtPoints(const std::vector<GridPoint>& points, const std::vector<Segment>& segments,
                                 WorkBudget& budget)
{
    const std::vector<int> byX = SortedByX(points);
    std::vector<Segment> out;
    out.reserve(segments.size());
    KeyIndexTable emitted(segments.size());
    auto emit = [&](int a, int b, int marker) {
        // Zero-length pieces are turned away before they reach the table. Of repeated pieces the
        // first one wins, and its marker is the one that stays.
        if (a != b && emitted.FindOrInsert(SegmentKey(a, b), 0).second) {
            out.push_back({a, b, marker});
        }
    };
    std::vector<std::pair<std::int64_t, int>> inner;
    for (const Segment& s : segments) {
        const GridPoint& pa = points[s.a];
        const GridPoint& pb = points[s.b];
        inner.clear();
        // Binary search skips the points left of the segment, and the loop ends at the first one
        // beyond its right end, so only points within its x range cost budget.
        auto it = std::lower_bound(byX.begin(), byX.end(), std::min(pa.x, pb.x),
                                   [&](int i, std::int64_t x) { return points[i].x < x; });
        for (; it != byX.end() && points[*it].x <= std::max(pa.x, pb.x); ++it) {
            if (!budget.Spend(1)) {
                // The list is incomplete here; the caller has to look at the budget before relying
                // on it.
                return out;
            }
            const GridPoint& p = points[*it];
            if (*it != s.a && *it != s.b && InBox(pa, pb, p) && Orientation(pa, pb, p) == 0) {
                inner.push_back({Dot(pa, pb, p), *it});
            }
        }
        // Ordered from s.a to s.b, the inner points form a chain: p and q between a and b give
        // a-p, p-q and q-b. Without inner points the segment comes out whole.
        std::sort(inner.begin(), inner.end());
        int from = s.a;
        for (const auto& [along, point] : inner) {
            emit(from, point, s.marker);
            from = point;
        }
        emit(from, s.b, s.marker);
    }
    return out;
}

// Pairs of segments whose interiors cross at one point. Called after
// CutAtPoints, so no segment ends on another one's interior and collinear
// segments do not overlap: every remaining contact is a proper crossing.
std::vector<std::pair<std::size_t, std::size_t>> FindCrossings(const std::vector<GridPoint>& points,
                                                               const std::vector<Segment>& segments,
                                                               WorkBudget& budget)
{
    std::vector<Extent> extents(segments.size());
    std::vector<std::size_t> order(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const GridPoint& a = points[segments[i].a];
        const GridPoint& b = points[segments[i].b];
        // The extents hold 32-bit values, so grid coordinates have to fit that range.
        extents[i] = {static_cast<std::int32_t>(std::min(a.x, b.x)), static_cast<std::int32_t>(std::max(a.x, b.x)),
                      static_cast<std::int32_t>(std::min(a.y, b.y)), static_cast<std::int32_t>(std::max(a.y, b.y)),
                      segments[i].a, segments[i].b};
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return extents[a].lowX < extents[b].lowX; });

    std::vector<std::pair<std::size_t, std::size_t>> crossings;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Segment& s = segments[order[i]];
        const GridPoint& a = points[s.a];
        const GridPoint& b = points[s.b];
        const Extent& box = extents[order[i]];
        // Segments are sorted by their left edge, so the first one starting beyond this box ends
        // the search for it. Starting at i + 1 tests each pair once.
        for (std::size_t j = i + 1; j < order.size() && extents[order[j]].lowX <= box.highX; ++j) {
            if (!budget.Spend(1)) {
                return crossings;
            }
            const Extent& other = extents[order[j]];
            const Segment& t = segments[order[j]];
            // Segments that share an endpoint already meet there, and since they do not overlap
            // they cannot meet again.
            if (other.highY < box.lowY || other.lowY > box.highY || t.a == s.a || t.a == s.b ||
                t.b == s.a || t.b == s.b) {
                continue;
            }
            const GridPoint& c = points[t.a];
            const GridPoint& d = points[t.b];
            // Each segment must have the other's endpoints strictly on opposite sides. Signs are
            // multiplied instead of the orientations themselves, whose product could overflow.
            if (Sign(Orientation(a, b, c)) * Sign(Orientation(a, b, d)) < 0 &&
                Sign(Orientation(c, d, a)) * Sign(Orientation(c, d, b)) < 0) {
                crossings.emplace_back(order[i], order[j]);
            }
        }
    }
    return crossings;
}

// The crossing point of segments s and t, rounded to the grid. Rounding
// error in the quotient only moves the point within the grid step; the next
// round's exact tests see where it really lies.
GridPoint CrossingPoint(const std::vector<GridPoint>& points, const Segment& s, const Segment& t)
{
    const GridPoint& a = points[s.a];
    const GridPoint& b = points[s.b];
    const GridPoint& c = points[t.a];
    const GridPoint& d = points[t.b];
    // The fraction of the way from a to b, from the distances of a and b to the line c-d. They lie
    // on opposite sides, so the divisor is not zero. For a (0,0), b (4,4), c (0,3), d (3,0) it is
    // 9/24 = 0.375, giving (1.5,1.5), which rounds to (2,2): a point no longer on c-d.
    const auto along = static_cast<double>(Orientation(c, d, a)) /
                       static_cast<double>(Orientation(c, d, a) - Orientation(c, d, b));
    const double x = static_cast<double>(a.x) + along * static_cast<double>(b.x - a.x);
    const double y = static_cast<double>(a.y) + along * static_cast<double>(b.y - a.y);
    return {std::llround(x), std::llround(y)};
}

// Takes the slot from the upper half of the product, into which all lower key bits have been
// mixed. The mask works only for a capacity that is a power of two.
std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

KeyIndexTable::KeyIndexTable(std::size_t expected)
{
    // The smallest power of two, from 16 up, that keeps the expected keys to half the slots: 8
    // keys fit in 16, 9 need 32.
    std::size_t capacity = 16;
    while (capacity < 2 * expected) {
        capacity *= 2;
    }
    keys_.assign(capacity, kNoKey);
    indices_.resize(capacity);
}

std::pair<int, bool> KeyIndexTable::FindOrInsert(std::uint64_t key, int index)
{
    // Keeps at least half the slots empty, which guarantees that the probe below ends. With 16
    // slots and 8 keys held, the next call grows the table to 32, even if its key turns out to be
    // present.
    if (2 * (count_ + 1) > keys_.size()) {
        Grow();
    }
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        if (keys_[slot] == key) {
            // The index passed in is ignored for a known key; the first one stored stays.
            return {indices_[slot], false};
        }
        if (keys_[slot] == kNoKey) {
            keys_[slot] = key;
            indices_[slot] = index;
            ++count_;
            return {index, true};
        }
    }
}

void KeyIndexTable::Grow()
{
    std::vector<std::uint64_t> keys(2 * keys_.size(), kNoKey);
    std::vector<int> indices(keys.size());
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] != kNoKey) {
            // The mask has changed, so every key needs a new slot. The keys are distinct, so
            // looking for an empty slot is enough, and the count stays as it was.
            std::size_t slot = SlotOf(keys_[i], mask);
            while (keys[slot] != kNoKey) {
                slot = (slot + 1) & mask;
            }
            keys[slot] = keys_[i];
            indices[slot] = indices_[i];
        }
    }
    keys_ = std::move(keys);
    indices_ = std::move(indices);
}

int GridPoints::At(const GridPoint& p, int originalIndex)
{
    // Shifting by the grid limit makes both coordinates non-negative, so each fills its own half
    // of the key. A position outside the grid could collide with another.
    const std::uint64_t key = static_cast<std::uint64_t>(p.x + kGridLimit) << 32 |
                              static_cast<std::uint64_t>(p.y + kGridLimit);
    const auto [index, inserted] = atPosition_.FindOrInsert(key, static_cast<int>(points.size()));
    // Both lists grow together, so the index handed to the table is the new point's place in each.
    // A crossing that rounds onto an existing point reuses it and leaves its original index alone.
    if (inserted) {
        points.push_back(p);
        originalIndexOf.push_back(originalIndex);
    }
    return index;
}

// Cuts crossing segments at their crossing points until none cross.
bool SettleCrossings(GridPoints& grid, std::vector<Segment>& segments, WorkBudget& budget)
{
    std::size_t added = 0;
    for (int round = 0;; ++round) {
        segments = CutAtPoints(grid.points, segments, budget);
        const auto crossings = FindCrossings(grid.points, segments, budget);
        // Must come before the test for no crossings: a search that was cut short may have found
        // none merely because it stopped.
        if (budget.Exhausted()) {
            return false;
        }
        if (crossings.empty()) {
            return true;
        }
        // Rounds 0 to 7 may cut; round 8 only checks whether the last cuts settled the graph. The
        // total counts crossings, including those that round to one point.
        if (round == kMaxCrossingRounds || added + crossings.size() > kMaxCrossingPoints) {
            return false;
        }
        added += crossings.size();
        std::vector<std::vector<int>> cuts(segments.size());
        for (const auto& [s, t] : crossings) {
            // Both segments receive the same point index, so their pieces become joined there.
            const int point = grid.At(CrossingPoint(grid.points, segments[s], segments[t]), -1);
            cuts[s].push_back(point);
            cuts[t].push_back(point);
        }
        std::vector<Segment> next;
        next.reserve(segments.size() + 2 * crossings.size());
        std::vector<std::pair<std::int64_t, int>> ordered;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const Segment& segment = segments[s];
            // These references stay valid because no point is added to the grid in this loop.
            const GridPoint& a = grid.points[segment.a];
            const GridPoint& b = grid.points[segment.b];
            ordered.clear();
            for (const int point : cuts[s]) {
                ordered.push_back({Dot(a, b, grid.points[point]), point});
            }
            std::sort(ordered.begin(), ordered.end());
            int from = segment.a;
            for (const auto& [along, point] : ordered) {
                // Crossings rounded to one point, or onto an endpoint, can leave zero-length
                // pieces here; the cutting at the start of the next round drops them.
                next.push_back({from, point, segment.marker});
                from = point;
            }
            next.push_back({from, segment.b, segment.marker});
        }
        segments = std::move(next);
    }
}

// Reads the first point at once, so count must be at least 1.
bool AllOnOneLine(const GridPoint* points, std::size_t count)
{
    // The first point and the first one at another position define the
    // line; points at one position are all on it.
    const GridPoint first{points[0].x, points[0].y};
    std::size_t i = 1;
    while (i < count && points[i].x == first.x && points[i].y == first.y) {
        ++i;
    }
    if (i == count) {
        return true;
    }
    const GridPoint second{points[i].x, points[i].y};
    for (++i; i < count; ++i) {
        if (Orientation(first, second, {points[i].x, points[i].y}) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace Velquin
