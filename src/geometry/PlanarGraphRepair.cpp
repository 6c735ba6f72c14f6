#include "geometry/PlanarGraphRepair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Velquin {
namespace {

// A position on the grid. |x|, |y| <= 2^24, so differences fit in 26 bits,
// their products in 52 and a cross product in 53: every test is exact.
using GridPoint = RepairScratch::GridPosition;

constexpr std::int64_t kGridLimit = std::int64_t{1} << 24;

struct Segment {
    int a;
    int b;
    int marker;
};

std::int64_t Cross(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

std::int64_t Dot(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

bool InBox(const GridPoint& a, const GridPoint& b, const GridPoint& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

std::uint64_t SegmentKey(int a, int b)
{
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    return low << 32 | high;
}

// Bounds the pair tests of one repair, so that a graph whose segments all
// overlap in x (a hostile glyph of tens of thousands of long segments) is
// given up in bounded time instead of tested pair by pair.
class WorkBudget {
public:
    bool Spend(std::size_t tests)
    {
        left = tests > left ? 0 : left - tests;
        return left > 0;
    }
    bool Exhausted() const { return left == 0; }

private:
    std::size_t left = kMaxRepairTests;
};

// The points of the repaired graph: one per grid position.
class GridPoints {
public:
    explicit GridPoints(std::size_t expected) { atPosition.reserve(expected); }

    // The index of the point at p, made with the given original index if
    // there is none yet (-1 for a crossing point).
    int At(const GridPoint& p, int originalIndex)
    {
        const std::uint64_t key = static_cast<std::uint64_t>(p.x + kGridLimit) << 32 |
                                  static_cast<std::uint64_t>(p.y + kGridLimit);
        const auto [slot, inserted] = atPosition.emplace(key, static_cast<int>(points.size()));
        if (inserted) {
            points.push_back(p);
            originalIndexOf.push_back(originalIndex);
        }
        return slot->second;
    }

    std::vector<GridPoint> points;
    std::vector<int> originalIndexOf;

private:
    std::unordered_map<std::uint64_t, int> atPosition;
};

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
    std::unordered_set<std::uint64_t> emitted;
    emitted.reserve(2 * segments.size());
    auto emit = [&](int a, int b, int marker) {
        if (a != b && emitted.insert(SegmentKey(a, b)).second) {
            out.push_back({a, b, marker});
        }
    };
    std::vector<std::pair<std::int64_t, int>> inner;
    for (const Segment& s : segments) {
        const GridPoint& pa = points[s.a];
        const GridPoint& pb = points[s.b];
        inner.clear();
        auto it = std::lower_bound(byX.begin(), byX.end(), std::min(pa.x, pb.x),
                                   [&](int i, std::int64_t x) { return points[i].x < x; });
        for (; it != byX.end() && points[*it].x <= std::max(pa.x, pb.x); ++it) {
            if (!budget.Spend(1)) {
                return out;
            }
            const GridPoint& p = points[*it];
            if (*it != s.a && *it != s.b && InBox(pa, pb, p) && Cross(pa, pb, p) == 0) {
                inner.push_back({Dot(pa, pb, p), *it});
            }
        }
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
    struct Extent {
        std::int64_t lowX, highX, lowY, highY;
    };
    std::vector<Extent> extents(segments.size());
    std::vector<std::size_t> order(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const GridPoint& a = points[segments[i].a];
        const GridPoint& b = points[segments[i].b];
        extents[i] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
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
        for (std::size_t j = i + 1; j < order.size() && extents[order[j]].lowX <= box.highX; ++j) {
            if (!budget.Spend(1)) {
                return crossings;
            }
            const Extent& other = extents[order[j]];
            const Segment& t = segments[order[j]];
            if (other.highY < box.lowY || other.lowY > box.highY || t.a == s.a || t.a == s.b ||
                t.b == s.a || t.b == s.b) {
                continue;
            }
            const GridPoint& c = points[t.a];
            const GridPoint& d = points[t.b];
            if (Sign(Cross(a, b, c)) * Sign(Cross(a, b, d)) < 0 &&
                Sign(Cross(c, d, a)) * Sign(Cross(c, d, b)) < 0) {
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
    const auto along = static_cast<double>(Cross(c, d, a)) /
                       static_cast<double>(Cross(c, d, a) - Cross(c, d, b));
    const double x = static_cast<double>(a.x) + along * static_cast<double>(b.x - a.x);
    const double y = static_cast<double>(a.y) + along * static_cast<double>(b.y - a.y);
    return {std::llround(x), std::llround(y)};
}

// Cuts crossing segments at their crossing points until none cross.
bool SettleCrossings(GridPoints& grid, std::vector<Segment>& segments, WorkBudget& budget)
{
    std::size_t added = 0;
    for (int round = 0;; ++round) {
        segments = CutAtPoints(grid.points, segments, budget);
        const auto crossings = FindCrossings(grid.points, segments, budget);
        if (budget.Exhausted()) {
            return false;
        }
        if (crossings.empty()) {
            return true;
        }
        if (round == kMaxCrossingRounds || added + crossings.size() > kMaxCrossingPoints) {
            return false;
        }
        added += crossings.size();
        std::vector<std::vector<int>> cuts(segments.size());
        for (const auto& [s, t] : crossings) {
            const int point = grid.At(CrossingPoint(grid.points, segments[s], segments[t]), -1);
            cuts[s].push_back(point);
            cuts[t].push_back(point);
        }
        std::vector<Segment> next;
        next.reserve(segments.size() + 2 * crossings.size());
        std::vector<std::pair<std::int64_t, int>> ordered;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const Segment& segment = segments[s];
            const GridPoint& a = grid.points[segment.a];
            const GridPoint& b = grid.points[segment.b];
            ordered.clear();
            for (const int point : cuts[s]) {
                ordered.push_back({Dot(a, b, grid.points[point]), point});
            }
            std::sort(ordered.begin(), ordered.end());
            int from = segment.a;
            for (const auto& [along, point] : ordered) {
                next.push_back({from, point, segment.marker});
                from = point;
            }
            next.push_back({from, segment.b, segment.marker});
        }
        segments = std::move(next);
    }
}

template <typename Position>
bool AllOnOneLine(const std::vector<Position>& points)
{
    // The first point and the first one at another position define the
    // line; points at one position are all on it.
    const GridPoint first{points[0].x, points[0].y};
    std::size_t i = 1;
    while (i < points.size() && points[i].x == first.x && points[i].y == first.y) {
        ++i;
    }
    if (i == points.size()) {
        return true;
    }
    const GridPoint second{points[i].x, points[i].y};
    for (++i; i < points.size(); ++i) {
        if (Cross(first, second, {points[i].x, points[i].y}) != 0) {
            return false;
        }
    }
    return true;
}

// Where the line through h along the u axis meets segment a b: +1 beyond h,
// -1 before it, 0 where it misses the segment or meets it at h. Coordinates
// are given as (u, v); exact for grid coordinates.
int MeetsAlong(std::int64_t ua, std::int64_t va, std::int64_t ub, std::int64_t vb, std::int64_t uh,
               std::int64_t vh)
{
    if (va > vb) {
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    if (vh < va || vh > vb) {
        return 0;
    }
    if (va == vb) {
        return std::min(ua, ub) > uh ? 1 : (std::max(ua, ub) < uh ? -1 : 0);
    }
    // The crossing lies at u = ua + (vh - va) (ub - ua) / (vb - va), vb > va.
    const std::int64_t crossing = (vh - va) * (ub - ua);
    const std::int64_t here = (uh - ua) * (vb - va);
    return Sign(crossing - here);
}

// Gathers, for a hole point h, whether it lies on segment a b and on which
// sides of it the lines through it along the axes meet the segment. Points on
// no segment are given as a == b.
class HoleClearance {
public:
    explicit HoleClearance(const GridPoint& hole) : h(hole) {}

    void Segment(const GridPoint& a, const GridPoint& b)
    {
        // The line along an axis meets the segment only where h lies within
        // the segment's range across that axis; most segments are in
        // neither range.
        const bool acrossY = std::min(a.y, b.y) <= h.y && h.y <= std::max(a.y, b.y);
        const bool acrossX = std::min(a.x, b.x) <= h.x && h.x <= std::max(a.x, b.x);
        if (!acrossY && !acrossX) {
            return;
        }
        if (acrossY && acrossX && Cross(a, b, h) == 0) {
            touches = true;
            return;
        }
        if (a.x == b.x && a.y == b.y) {
            return;
        }
        if (acrossY) {
            Note(MeetsAlong(a.x, a.y, b.x, b.y, h.x, h.y), 0);
        }
        if (acrossX) {
            Note(MeetsAlong(a.y, a.x, b.y, b.x, h.y, h.x), 2);
        }
    }

    // On no point or segment, and segments on all four sides: then h lies
    // strictly inside the convex hull (it is strictly between two of its
    // points along x and along y, which no point of the hull's boundary is).
    bool Clear() const { return !touches && sides == 15; }

private:
    void Note(int side, int axis)
    {
        if (side > 0) {
            sides |= 1u << axis;
        } else if (side < 0) {
            sides |= 2u << axis;
        }
    }

    GridPoint h;
    bool touches = false;
    unsigned sides = 0;
};

// Items in bands along one axis: the band of a coordinate holds every item
// whose extent along the axis meets it.
class AxisBands {
public:
    // extent(i) gives item i's low and high coordinate along the axis.
    template <typename Extent>
    AxisBands(std::size_t count, Extent extent)
    {
        low_ = std::numeric_limits<std::int64_t>::max();
        high_ = std::numeric_limits<std::int64_t>::min();
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = extent(i);
            low_ = std::min(low_, l);
            high_ = std::max(high_, h);
        }
        bands_ = static_cast<std::int64_t>(std::max<std::size_t>(
            1, std::min<std::size_t>(1024, static_cast<std::size_t>(std::sqrt(static_cast<double>(count))))));
        width_ = count == 0 ? 1 : (high_ - low_) / bands_ + 1;
        // Long items go into many bands; fewer bands keep the memberships
        // (memory and time) within a few per item.
        while (bands_ > 1 && Memberships(count, extent) > 8 * count) {
            bands_ /= 2;
            width_ = (high_ - low_) / bands_ + 1;
        }
        begin_.assign(static_cast<std::size_t>(bands_) + 1, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = extent(i);
            for (std::int64_t b = Band(l); b <= Band(h); ++b) {
                ++begin_[static_cast<std::size_t>(b) + 1];
            }
        }
        for (std::size_t b = 0; b + 1 < begin_.size(); ++b) {
            begin_[b + 1] += begin_[b];
        }
        members_.resize(begin_.back());
        std::vector<std::size_t> fill(begin_.begin(), begin_.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = extent(i);
            for (std::int64_t b = Band(l); b <= Band(h); ++b) {
                members_[fill[static_cast<std::size_t>(b)]++] = i;
            }
        }
    }

    bool Covers(std::int64_t v) const { return low_ <= v && v <= high_; }

    // The items of v's band; v must be covered.
    template <typename Visit>
    void ForBand(std::int64_t v, Visit visit) const
    {
        const auto b = static_cast<std::size_t>(Band(v));
        for (std::size_t k = begin_[b]; k < begin_[b + 1]; ++k) {
            visit(members_[k]);
        }
    }

private:
    std::int64_t Band(std::int64_t v) const { return std::min(bands_ - 1, (v - low_) / width_); }

    template <typename Extent>
    std::size_t Memberships(std::size_t count, Extent extent) const
    {
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = extent(i);
            total += static_cast<std::size_t>(Band(h) - Band(l) + 1);
        }
        return total;
    }

    std::int64_t low_ = 0;
    std::int64_t high_ = 0;
    std::int64_t bands_ = 1;
    std::int64_t width_ = 1;
    std::vector<std::size_t> begin_;
    std::vector<std::size_t> members_;
};

// Holes times items from which the hole tests go by bands.
constexpr std::size_t kBandedHolesFrom = std::size_t{1} << 16;

// Keeps the hole points (x, y each, on the grid) that HoleClearance finds
// clear of items 0 ... count - 1, whose endpoints endpoints(i) gives (a == b
// for a point on no segment). Many holes among many items are tested against
// the items of their bands only: the items that a line through the hole
// along an axis can meet.
template <typename Endpoints, typename Keep>
void KeepClearHoles(const std::vector<GridPoint>& holes, std::size_t count, Endpoints endpoints, Keep keep)
{
    if (holes.size() * count < kBandedHolesFrom) {
        for (const GridPoint& hole : holes) {
            HoleClearance clearance(hole);
            for (std::size_t i = 0; i < count; ++i) {
                const auto [a, b] = endpoints(i);
                clearance.Segment(a, b);
            }
            if (clearance.Clear()) {
                keep(hole);
            }
        }
        return;
    }
    const AxisBands acrossY(count, [&](std::size_t i) {
        const auto [a, b] = endpoints(i);
        return std::make_pair(std::min(a.y, b.y), std::max(a.y, b.y));
    });
    const AxisBands acrossX(count, [&](std::size_t i) {
        const auto [a, b] = endpoints(i);
        return std::make_pair(std::min(a.x, b.x), std::max(a.x, b.x));
    });
    for (const GridPoint& hole : holes) {
        if (!acrossY.Covers(hole.y) || !acrossX.Covers(hole.x)) {
            continue;
        }
        HoleClearance clearance(hole);
        auto visit = [&](std::size_t i) {
            const auto [a, b] = endpoints(i);
            clearance.Segment(a, b);
        };
        acrossY.ForBand(hole.y, visit);
        acrossX.ForBand(hole.x, visit);
        if (clearance.Clear()) {
            keep(hole);
        }
    }
}

// Whether two items of the no-repair check (segments, or points on no
// segment given as a == b) call for a repair: points at one position,
// a repeated segment, an endpoint on the other's interior, or a crossing.
bool NeedRepair(const RepairScratch::Extent& s, const RepairScratch::Extent& t, const GridPoint* points)
{
    const int a = s.a, b = s.b, c = t.a, d = t.b;
    if ((a == c && b == d) || (a == d && b == c)) {
        return true;
    }
    const GridPoint& A = points[a];
    const GridPoint& B = points[b];
    const GridPoint& C = points[c];
    const GridPoint& D = points[d];
    // Neighbours on a contour, the most common pair, share one endpoint;
    // they need nothing when the far end of one is off the other's line.
    if (c == a || c == b) {
        if (Cross(A, B, D) != 0) {
            return false;
        }
    } else if (d == a || d == b) {
        if (Cross(A, B, C) != 0) {
            return false;
        }
    }
    const std::int64_t o1 = Cross(A, B, C);
    const std::int64_t o2 = Cross(A, B, D);
    // t strictly on one side of the line through s: no point of either lies
    // on the other, and they do not cross. Most other pairs end here.
    if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0)) {
        return false;
    }
    // Points at one position have a zero cross product, so they pass the
    // test above.
    auto samePlace = [](int i, const GridPoint& p, int j, const GridPoint& q) {
        return i != j && p.x == q.x && p.y == q.y;
    };
    if (samePlace(a, A, c, C) || samePlace(a, A, d, D) || samePlace(b, B, c, C) || samePlace(b, B, d, D)) {
        return true;
    }
    const std::int64_t o3 = Cross(C, D, A);
    const std::int64_t o4 = Cross(C, D, B);
    if ((o1 == 0 && c != a && c != b && InBox(A, B, C)) || (o2 == 0 && d != a && d != b && InBox(A, B, D)) ||
        (o3 == 0 && a != c && a != d && InBox(C, D, A)) || (o4 == 0 && b != c && b != d && InBox(C, D, B))) {
        return true;
    }
    return Sign(o1) * Sign(o2) < 0 && Sign(o3) * Sign(o4) < 0;
}

enum class Check { Unchanged, Repair, GiveUp };

// The check for a graph that needs none of the repairs, for coordinates
// that are whole numbers below 2^24 in magnitude, scaled to the grid by
// 2^shift (exactly). Every contact that a repair mends lies where two
// items' boxes meet, so a sweep over the items sorted by their low x, each
// tested against those that start within its x extent, finds it. On
// Unchanged, scratch.items holds the items (then their sorted copy) and the
// count of items is returned in itemCount.
Check CheckWithoutRepair(const TriangulationInput& input, int shift, WorkBudget& budget,
                         RepairScratch& scratch, std::size_t& itemCount)
{
    const int count = input.PointCount();
    const std::size_t segmentCount = input.segments.size() / 2;
    if (input.segments.size() % 2 != 0 || input.segmentMarkers.size() != segmentCount) {
        return Check::Repair;
    }
    const std::int64_t scale = std::int64_t{1} << shift;
    scratch.points.resize(static_cast<std::size_t>(count));
    GridPoint* points = scratch.points.data();
    for (int i = 0; i < count; ++i) {
        points[i] = {static_cast<std::int64_t>(input.coordinates[2 * i]) * scale,
                     static_cast<std::int64_t>(input.coordinates[2 * i + 1]) * scale};
    }
    // byLowX first marks the points on a segment; it gets its sort keys once
    // the items are known.
    std::vector<std::uint64_t>& onSegment = scratch.byLowX;
    onSegment.assign(static_cast<std::size_t>(count), 0);
    std::vector<RepairScratch::Extent>& items = scratch.items;
    items.clear();
    // Room for the sorted copy as well; points on no segment are rare.
    items.reserve(2 * (segmentCount + 4));
    for (std::size_t s = 0; s < segmentCount; ++s) {
        const int a = input.segments[2 * s];
        const int b = input.segments[2 * s + 1];
        if (a < 0 || b < 0 || a >= count || b >= count || a == b) {
            return Check::Repair;
        }
        onSegment[a] = onSegment[b] = 1;
        const GridPoint& pa = points[a];
        const GridPoint& pb = points[b];
        if (pa.x == pb.x && pa.y == pb.y) {
            // Two points at one position: the repair merges them.
            return Check::Repair;
        }
        items.push_back({static_cast<std::int32_t>(std::min(pa.x, pb.x)), static_cast<std::int32_t>(std::max(pa.x, pb.x)),
                         static_cast<std::int32_t>(std::min(pa.y, pb.y)), static_cast<std::int32_t>(std::max(pa.y, pb.y)),
                         a, b});
    }
    for (int i = 0; i < count; ++i) {
        if (onSegment[i] == 0) {
            const auto x = static_cast<std::int32_t>(points[i].x);
            const auto y = static_cast<std::int32_t>(points[i].y);
            items.push_back({x, x, y, y, i, i});
        }
    }
    const std::size_t n = items.size();
    itemCount = n;
    scratch.byLowX.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        scratch.byLowX[i] = static_cast<std::uint64_t>(items[i].lowX + kGridLimit) << 32 | i;
    }
    std::sort(scratch.byLowX.begin(), scratch.byLowX.end());
    items.resize(2 * n);
    const RepairScratch::Extent* sorted = items.data() + n;
    for (std::size_t i = 0; i < n; ++i) {
        items[n + i] = items[scratch.byLowX[i] & 0xffffffffu];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const RepairScratch::Extent& s = sorted[i];
        std::size_t j = i + 1;
        for (; j < n; ++j) {
            const RepairScratch::Extent& t = sorted[j];
            if (t.lowX > s.highX) {
                break;
            }
            if (t.highY >= s.lowY && t.lowY <= s.highY && NeedRepair(s, t, points)) {
                return Check::Repair;
            }
        }
        if (!budget.Spend(j - i)) {
            return Check::GiveUp;
        }
    }
    return Check::Unchanged;
}

// The hole points that are finite and within the graph's largest
// coordinate, on the grid.
template <typename ToGrid>
void HolesOnGrid(const std::vector<double>& holes, double largest, ToGrid toGrid, std::vector<GridPoint>& onGrid)
{
    onGrid.clear();
    for (std::size_t h = 0; h + 1 < holes.size(); h += 2) {
        const double x = holes[h];
        const double y = holes[h + 1];
        if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= largest && std::fabs(y) <= largest) {
            onGrid.push_back({toGrid(x), toGrid(y)});
        }
    }
}

void ClearKeepingCapacity(TriangulationInput& input)
{
    input.coordinates.clear();
    input.pointMarkers.clear();
    input.segments.clear();
    input.segmentMarkers.clear();
    input.holes.clear();
}

} // namespace

bool RepairPlanarGraph(const TriangulationInput& input, RepairedGraph& repaired)
{
    TriangulationInput& out = repaired.input;
    ClearKeepingCapacity(out);
    repaired.unchanged = false;
    repaired.originalIndexOf.clear();
    repaired.addedCoordinates.clear();

    const int count = input.PointCount();
    if (count < 3 || input.coordinates.size() != 2 * static_cast<std::size_t>(count)) {
        return false;
    }
    double largest = 0.0;
    bool whole = true;
    for (const double c : input.coordinates) {
        const double magnitude = std::fabs(c);
        // A magnitude below the limit is finite; only the others need the test.
        if (magnitude < static_cast<double>(kGridLimit)) {
            whole = whole && static_cast<double>(static_cast<std::int32_t>(c)) == c;
        } else if (!std::isfinite(c)) {
            return false;
        } else {
            whole = false;
        }
        largest = std::max(largest, magnitude);
    }
    if (largest == 0.0) {
        return false;
    }
    // largest lies in [2^e, 2^(e + 1)); scaled by 2^(23 - e) it stays within
    // 2^24, and whole numbers below 2^24 are scaled by a power of two >= 1.
    const int shift = 23 - std::ilogb(largest);
    // Multiplying by a power of two that is a normal double rounds exactly
    // as ldexp does, without the call.
    const bool scalesByProduct = shift >= -1022 && shift <= 1022;
    const double up = scalesByProduct ? std::ldexp(1.0, shift) : 0.0;
    const double down = scalesByProduct ? std::ldexp(1.0, -shift) : 0.0;
    auto toGrid = [=](double v) { return std::llround(scalesByProduct ? v * up : std::ldexp(v, shift)); };
    auto fromGrid = [=](std::int64_t v) {
        return scalesByProduct ? static_cast<double>(v) * down : std::ldexp(static_cast<double>(v), -shift);
    };

    WorkBudget budget;
    if (whole) {
        std::size_t itemCount = 0;
        const Check check = CheckWithoutRepair(input, shift, budget, repaired.scratch, itemCount);
        if (check == Check::GiveUp) {
            return false;
        }
        if (check == Check::Unchanged) {
            // The graph goes to the triangulator as it is: the grid positions
            // are its own coordinates times 2^shift, exactly.
            const auto& positions = repaired.scratch.points;
            if (AllOnOneLine(positions)) {
                return false;
            }
            std::vector<GridPoint>& holes = repaired.scratch.holes;
            HolesOnGrid(input.holes, largest, toGrid, holes);
            const auto& items = repaired.scratch.items;
            auto keep = [&](const GridPoint& hole) {
                out.holes.push_back(fromGrid(hole.x));
                out.holes.push_back(fromGrid(hole.y));
            };
            if (holes.size() * itemCount < kBandedHolesFrom) {
                // The items' boxes tell, without their endpoints, which items
                // the lines through a hole along the axes can meet.
                for (const GridPoint& hole : holes) {
                    HoleClearance clearance(hole);
                    for (std::size_t i = 0; i < itemCount; ++i) {
                        const RepairScratch::Extent& item = items[i];
                        if ((hole.y < item.lowY || hole.y > item.highY) && (hole.x < item.lowX || hole.x > item.highX)) {
                            continue;
                        }
                        clearance.Segment(positions[item.a], positions[item.b]);
                    }
                    if (clearance.Clear()) {
                        keep(hole);
                    }
                }
            } else {
                KeepClearHoles(
                    holes, itemCount,
                    [&](std::size_t i) { return std::make_pair(positions[items[i].a], positions[items[i].b]); },
                    keep);
            }
            repaired.unchanged = true;
            return true;
        }
    }

    GridPoints grid(static_cast<std::size_t>(count));
    std::vector<int> gridIndexOf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        gridIndexOf[i] = grid.At({toGrid(input.coordinates[2 * i]), toGrid(input.coordinates[2 * i + 1])}, i);
    }
    std::vector<Segment> segments;
    segments.reserve(input.segments.size() / 2);
    for (std::size_t s = 0; s + 1 < input.segments.size(); s += 2) {
        const int a = input.segments[s];
        const int b = input.segments[s + 1];
        if (a >= 0 && b >= 0 && a < count && b < count) {
            const std::size_t index = s / 2;
            const int marker = index < input.segmentMarkers.size() ? input.segmentMarkers[index] : 0;
            segments.push_back({gridIndexOf[a], gridIndexOf[b], marker});
        }
    }
    if (grid.points.size() < 3 || AllOnOneLine(grid.points) || !SettleCrossings(grid, segments, budget)) {
        return false;
    }

    const std::size_t points = grid.points.size();
    out.coordinates.reserve(2 * points);
    out.pointMarkers.reserve(points);
    repaired.originalIndexOf.reserve(points);
    for (std::size_t k = 0; k < points; ++k) {
        const GridPoint& p = grid.points[k];
        out.coordinates.push_back(fromGrid(p.x));
        out.coordinates.push_back(fromGrid(p.y));
        int original = grid.originalIndexOf[k];
        int marker = 0;
        if (original < 0) {
            original = count + static_cast<int>(repaired.addedCoordinates.size() / 2);
            repaired.addedCoordinates.push_back(fromGrid(p.x));
            repaired.addedCoordinates.push_back(fromGrid(p.y));
        } else if (static_cast<std::size_t>(original) < input.pointMarkers.size()) {
            marker = input.pointMarkers[original];
        }
        out.pointMarkers.push_back(marker);
        repaired.originalIndexOf.push_back(original);
    }
    out.segments.reserve(2 * segments.size());
    out.segmentMarkers.reserve(segments.size());
    for (const Segment& s : segments) {
        out.segments.push_back(s.a);
        out.segments.push_back(s.b);
        out.segmentMarkers.push_back(s.marker);
    }

    // Points on no segment are tested as segments from the point to itself.
    std::vector<int> single;
    {
        std::vector<unsigned char> onSegment(points, 0);
        for (const Segment& s : segments) {
            onSegment[s.a] = onSegment[s.b] = 1;
        }
        for (std::size_t k = 0; k < points; ++k) {
            if (!onSegment[k]) {
                single.push_back(static_cast<int>(k));
            }
        }
    }
    std::vector<GridPoint> holes;
    HolesOnGrid(input.holes, largest, toGrid, holes);
    KeepClearHoles(
        holes, segments.size() + single.size(),
        [&](std::size_t i) {
            if (i < segments.size()) {
                return std::make_pair(grid.points[segments[i].a], grid.points[segments[i].b]);
            }
            const GridPoint& p = grid.points[single[i - segments.size()]];
            return std::make_pair(p, p);
        },
        [&](const GridPoint& hole) {
            out.holes.push_back(fromGrid(hole.x));
            out.holes.push_back(fromGrid(hole.y));
        });
    return true;
}

TriangulationInput TriangulatorGraph(const TriangulationInput& original, const RepairedGraph& repaired)
{
    if (!repaired.unchanged) {
        return repaired.input;
    }
    TriangulationInput graph = original;
    graph.holes = repaired.input.holes;
    return graph;
}

} // namespace Velquin
