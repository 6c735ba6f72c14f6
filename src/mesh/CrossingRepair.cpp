#include "mesh/CrossingRepair.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Velquin {
namespace {

using Segment = GraphSegment;

std::int64_t Dot(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
}

std::uint64_t SegmentKey(int a, int b)
{
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    return low << 32 | high;
}


// A point as the scan for points on segments reads it: the points sorted by
// x, side by side, with no indirection.
struct ScanPoint {
    std::int32_t x;
    std::int32_t y;
    int index;
};

// A segment's low x and its index, the sweep's sort key.
struct LowX {
    std::int32_t lowX;
    std::uint32_t segment;
};

// A crossing point on a segment, with its place along it.
struct Cut {
    std::size_t segment;
    std::int64_t along;
    int point;
};

// An array of trivial values that each round writes in full before it
// reads them: unlike a vector's resize, growing it fills nothing.
template <typename T>
class RoundArray {
public:
    T* Get(std::size_t count)
    {
        if (count > capacity_) {
            capacity_ = count + count / 2;
            values_.reset(new T[capacity_]);
        }
        return values_.get();
    }
    const T* Data() const { return values_.get(); }

private:
    std::unique_ptr<T[]> values_;
    std::size_t capacity_ = 0;
};

// Working arrays of SettleCrossings, kept for all its rounds so that a round
// reuses the blocks of the one before.
struct CrossingWork {
    RoundArray<std::uint64_t> pointKeys;
    // The points sorted by x, byXCount of them.
    RoundArray<ScanPoint> byX;
    std::size_t byXCount = 0;
    // Per point, its place in byX.
    RoundArray<std::uint32_t> rankByX;
    std::vector<std::pair<std::int64_t, int>> inner;
    // The segments that CutAtPoints has emitted.
    KeyIndexTable emitted;
    RoundArray<Extent> extents;
    RoundArray<LowX> order;
    // The sweep's segments by low x, sortedCount of them; order[k].segment
    // is the index of sorted[k].
    RoundArray<Extent> sorted;
    std::size_t sortedCount = 0;
    std::vector<std::pair<std::size_t, std::size_t>> crossings;
    // Per segment of the sweep, whether a crossing cut it.
    RoundArray<unsigned char> crossed;
    // The indices of the pieces after a round's cuts.
    std::vector<std::size_t> pieceIndices;
    std::vector<Cut> cuts;
    std::vector<Segment> next;
};

Extent ExtentOf(const std::vector<GridPoint>& points, const Segment& s) { return BoxOf(points.data(), s.a, s.b); }

// Cuts every segment at the points on its interior and drops segments of
// zero length and repeats, into segments. False when the budget runs out.
bool CutAtPoints(const std::vector<GridPoint>& points, std::vector<Segment>& segments, WorkBudget& budget,
                 CrossingWork& work)
{
    // The points by x; the order among equal x does not matter, as the
    // points found on a segment are sorted along it.
    const std::size_t count = points.size();
    std::uint64_t* const keys = work.pointKeys.Get(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = static_cast<std::uint64_t>(points[i].x + kGridLimit) << 32 | i;
    }
    std::sort(keys, keys + count);
    ScanPoint* const scan = work.byX.Get(count);
    work.byXCount = count;
    std::uint32_t* const rank = work.rankByX.Get(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto i = static_cast<int>(keys[k] & 0xffffffffu);
        scan[k] = {static_cast<std::int32_t>(points[i].x), static_cast<std::int32_t>(points[i].y), i};
        rank[i] = static_cast<std::uint32_t>(k);
    }
    const ScanPoint* const byX = scan;
    const ScanPoint* const byXEnd = byX + count;

    std::vector<Segment>& out = work.next;
    out.clear();
    // Headroom for the pieces of this round's cuts and the next one's.
    out.reserve(segments.size() + segments.size() / 8 + 16);
    KeyIndexTable& emitted = work.emitted;
    emitted.Reset(segments.size());
    auto emit = [&](int a, int b, int marker) {
        if (a != b && emitted.FindOrInsert(SegmentKey(a, b), 0).second) {
            out.push_back({a, b, marker});
        }
    };
    std::vector<std::pair<std::int64_t, int>>& inner = work.inner;
    for (const Segment& s : segments) {
        const GridPoint& pa = points[s.a];
        const GridPoint& pb = points[s.b];
        const Extent box = ExtentOf(points, s);
        inner.clear();
        // The first point at the segment's low x: its endpoint there, or one
        // before it at the same x.
        const ScanPoint* first = byX + rank[pa.x <= pb.x ? s.a : s.b];
        while (first != byX && first[-1].x == box.lowX) {
            --first;
        }
        const ScanPoint* p = first;
        for (; p != byXEnd && p->x <= box.highX; ++p) {
            if (p->y < box.lowY || p->y > box.highY || p->index == s.a || p->index == s.b) {
                continue;
            }
            const GridPoint q{p->x, p->y};
            if (Orientation(pa, pb, q) == 0) {
                inner.push_back({Dot(pa, pb, q), p->index});
            }
        }
        // One unit per point within the segment's x extent, spent after the
        // scan: a scan reads at most every point once.
        if (!budget.Spend(static_cast<std::size_t>(p - first))) {
            break;
        }
        std::sort(inner.begin(), inner.end());
        int from = s.a;
        for (const auto& [along, point] : inner) {
            emit(from, point, s.marker);
            from = point;
        }
        emit(from, s.b, s.marker);
    }
    segments.swap(out);
    return !budget.Exhausted();
}

// Pairs of segments whose interiors cross at one point, into work.crossings.
// Called after CutAtPoints, so no segment ends on another one's interior and
// collinear segments do not overlap: every remaining contact is a proper
// crossing.
void FindCrossings(const std::vector<GridPoint>& points, const std::vector<Segment>& segments, WorkBudget& budget,
                   CrossingWork& work)
{
    const std::size_t count = segments.size();
    work.crossings.clear();
    LowX* const order = work.order.Get(count);
    Extent* const extents = work.extents.Get(count);
    for (std::size_t i = 0; i < count; ++i) {
        extents[i] = ExtentOf(points, segments[i]);
        order[i] = {extents[i].lowX, static_cast<std::uint32_t>(i)};
    }
    // Compared by low x alone, as a sort of the indices by their segments'
    // low x: segments with one low x keep the order that such a sort gives
    // them, and with it the order of the crossings and their points.
    std::sort(order, order + count, [](const LowX& l, const LowX& r) { return l.lowX < r.lowX; });
    Extent* const sorted = work.sorted.Get(count);
    work.sortedCount = count;
    for (std::size_t k = 0; k < count; ++k) {
        sorted[k] = extents[order[k].segment];
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Extent& box = sorted[i];
        const GridPoint& a = points[box.a];
        const GridPoint& b = points[box.b];
        std::size_t j = i + 1;
        for (; j < count && sorted[j].lowX <= box.highX; ++j) {
            const Extent& other = sorted[j];
            if (other.highY < box.lowY || other.lowY > box.highY || other.a == box.a || other.a == box.b ||
                other.b == box.a || other.b == box.b) {
                continue;
            }
            const GridPoint& c = points[other.a];
            const GridPoint& d = points[other.b];
            if (Sign(Orientation(a, b, c)) * Sign(Orientation(a, b, d)) < 0 &&
                Sign(Orientation(c, d, a)) * Sign(Orientation(c, d, b)) < 0) {
                work.crossings.emplace_back(order[i].segment, order[j].segment);
            }
        }
        // One unit per pair whose x extents meet.
        if (!budget.Spend(j - i - 1)) {
            return;
        }
    }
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
    const auto along = static_cast<double>(Orientation(c, d, a)) /
                       static_cast<double>(Orientation(c, d, a) - Orientation(c, d, b));
    const double x = static_cast<double>(a.x) + along * static_cast<double>(b.x - a.x);
    const double y = static_cast<double>(a.y) + along * static_cast<double>(b.y - a.y);
    return {std::llround(x), std::llround(y)};
}

// Cuts the crossing segments of work.crossings at their crossing points
// (new points of grid, or ones it has at their positions), into segments;
// work.pieceIndices lists the pieces of cut ones, work.crossed the cut ones.
void CutAtCrossings(GridPoints& grid, std::vector<Segment>& segments, CrossingWork& work)
{
    std::vector<Cut>& cuts = work.cuts;
    cuts.clear();
    // Sized at once: growing from nothing allocates at one, two, four...
    cuts.reserve(2 * work.crossings.size());
    work.pieceIndices.reserve(4 * work.crossings.size());
    unsigned char* const crossed = work.crossed.Get(segments.size());
    std::fill(crossed, crossed + segments.size(), 0);
    for (const auto& [s, t] : work.crossings) {
        crossed[s] = crossed[t] = 1;
        const int point = grid.At(CrossingPoint(grid.points, segments[s], segments[t]), -1);
        cuts.push_back({s, 0, point});
        cuts.push_back({t, 0, point});
    }
    for (Cut& cut : cuts) {
        const Segment& segment = segments[cut.segment];
        cut.along = Dot(grid.points[segment.a], grid.points[segment.b], grid.points[cut.point]);
    }
    // By segment, then along it; cuts that compare equal are at one point
    // of one segment, so their order does not matter.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& l, const Cut& r) {
        return l.segment != r.segment ? l.segment < r.segment
                                      : (l.along != r.along ? l.along < r.along : l.point < r.point);
    });
    std::vector<Segment>& next = work.next;
    next.clear();
    next.reserve(segments.size() + cuts.size());
    work.pieceIndices.clear();
    std::size_t c = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const Segment& segment = segments[s];
        int from = segment.a;
        if (c == cuts.size() || cuts[c].segment != s) {
            next.push_back(segment);
            continue;
        }
        for (; c < cuts.size() && cuts[c].segment == s; ++c) {
            work.pieceIndices.push_back(next.size());
            next.push_back({from, cuts[c].point, segment.marker});
            from = cuts[c].point;
        }
        work.pieceIndices.push_back(next.size());
        next.push_back({from, segment.b, segment.marker});
    }
    segments.swap(next);
}

// Tests, pieces times points and segments plus the other segments times the
// new points, up to which a round after cuts is checked piece by piece
// instead of by a whole round.
constexpr std::size_t kMaxPieceTests = std::size_t{1} << 16;

bool Inside(const Extent& box, const GridPoint& p)
{
    return p.x >= box.lowX && p.x <= box.highX && p.y >= box.lowY && p.y <= box.highY;
}

bool BoxesMeet(const Extent& s, const Extent& t)
{
    return t.highX >= s.lowX && t.lowX <= s.highX && t.highY >= s.lowY && t.lowY <= s.highY;
}

// Whether a piece of a cut segment and another segment whose boxes meet
// (they can meet nowhere else) meet other than as neighbours do, at one
// shared end: a repeat (both ends shared) or a crossing.
bool PieceMeets(const std::vector<GridPoint>& points, const Extent& piece, const Extent& other)
{
    const bool sharesA = other.a == piece.a || other.b == piece.a;
    const bool sharesB = other.a == piece.b || other.b == piece.b;
    if (sharesA || sharesB) {
        return sharesA && sharesB;
    }
    const GridPoint& a = points[piece.a];
    const GridPoint& b = points[piece.b];
    const GridPoint& c = points[other.a];
    const GridPoint& d = points[other.b];
    return Sign(Orientation(a, b, c)) * Sign(Orientation(a, b, d)) < 0 &&
           Sign(Orientation(c, d, a)) * Sign(Orientation(c, d, b)) < 0;
}

// Whether no new point (from firstNew on) lies on a segment that the round
// did not cut. The sweep's segments are the round's before the cuts, by low
// x.
bool UncutClearOfNewPoints(const std::vector<GridPoint>& points, std::size_t firstNew, const CrossingWork& work)
{
    const Extent* const sorted = work.sorted.Data();
    const LowX* const order = work.order.Data();
    const unsigned char* const crossed = work.crossed.Data();
    for (std::size_t k = 0; k < work.sortedCount; ++k) {
        if (crossed[order[k].segment]) {
            continue;
        }
        const Extent& box = sorted[k];
        for (std::size_t n = firstNew; n < points.size(); ++n) {
            if (Inside(box, points[n]) && Orientation(points[box.a], points[box.b], points[n]) == 0) {
                return false;
            }
        }
    }
    return true;
}

// Whether piece i of boxes (the round's pieces) has length, no point on its
// interior, and meets neither a segment that was not cut nor another piece
// but as neighbours do.
bool PieceClear(const std::vector<GridPoint>& points, std::size_t firstNew, const CrossingWork& work,
                const Extent* boxes, std::size_t pieces, std::size_t i)
{
    const Extent& box = boxes[i];
    if (box.a == box.b) {
        return false;
    }
    const GridPoint& a = points[box.a];
    const GridPoint& b = points[box.b];
    // The points from before the round by x, as this round's CutAtPoints
    // sorted them, then the new ones.
    const ScanPoint* const byXEnd = work.byX.Data() + work.byXCount;
    const ScanPoint* p = std::lower_bound(work.byX.Data(), byXEnd, box.lowX,
                                          [](const ScanPoint& q, std::int32_t x) { return q.x < x; });
    for (; p != byXEnd && p->x <= box.highX; ++p) {
        if (p->y >= box.lowY && p->y <= box.highY && p->index != box.a && p->index != box.b &&
            Orientation(a, b, {p->x, p->y}) == 0) {
            return false;
        }
    }
    for (std::size_t k = firstNew; k < points.size(); ++k) {
        if (Inside(box, points[k]) && static_cast<int>(k) != box.a && static_cast<int>(k) != box.b &&
            Orientation(a, b, points[k]) == 0) {
            return false;
        }
    }
    // The segments that were not cut, up to the piece's high x; then the
    // other pieces.
    const Extent* const sorted = work.sorted.Data();
    const LowX* const order = work.order.Data();
    const unsigned char* const crossed = work.crossed.Data();
    for (std::size_t k = 0; k < work.sortedCount && sorted[k].lowX <= box.highX; ++k) {
        if (!crossed[order[k].segment] && BoxesMeet(box, sorted[k]) && PieceMeets(points, box, sorted[k])) {
            return false;
        }
    }
    for (std::size_t j = 0; j < pieces; ++j) {
        if (j != i && BoxesMeet(box, boxes[j]) && PieceMeets(points, box, boxes[j])) {
            return false;
        }
    }
    return true;
}

// Whether the segments after a round's cuts need nothing more: no piece of
// zero length, repeated or crossing another segment, no point on a piece's
// interior and no new point (from firstNew on) on another segment's
// interior. The segments that were not cut and the points from before the
// round (work.byX, as the round's CutAtPoints sorted them) were clear of
// each other, so that is all a further round could find; when this holds
// that round would keep every segment as it is and find no crossing. False
// too when the check would cost more than kMaxPieceTests or the budget runs
// out: the caller then runs the whole round.
bool ClearAfterCuts(const std::vector<GridPoint>& points, std::size_t firstNew, const std::vector<Segment>& segments,
                    CrossingWork& work, WorkBudget& budget)
{
    const std::size_t count = segments.size();
    const std::size_t pieces = work.pieceIndices.size();
    const std::size_t newPoints = points.size() - firstNew;
    const std::size_t tests = pieces * (points.size() + count) + (count - pieces) * newPoints;
    if (tests > kMaxPieceTests || !budget.Spend(tests) || !UncutClearOfNewPoints(points, firstNew, work)) {
        return false;
    }
    Extent* const boxes = work.extents.Get(pieces);
    for (std::size_t i = 0; i < pieces; ++i) {
        boxes[i] = ExtentOf(points, segments[work.pieceIndices[i]]);
    }
    for (std::size_t i = 0; i < pieces; ++i) {
        if (!PieceClear(points, firstNew, work, boxes, pieces, i)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Cuts crossing segments at their crossing points until none cross.
bool SettleCrossings(GridPoints& grid, std::vector<Segment>& segments, WorkBudget& budget)
{
    CrossingWork work;
    std::size_t added = 0;
    std::size_t firstNew = 0;
    for (int round = 0;; ++round) {
        // After cuts, only the pieces and the new points can need more; most
        // graphs are clear after one round of cuts, and checking that costs
        // a fraction of a round.
        if (round > 0 && ClearAfterCuts(grid.points, firstNew, segments, work, budget)) {
            return true;
        }
        if (!CutAtPoints(grid.points, segments, budget, work)) {
            return false;
        }
        FindCrossings(grid.points, segments, budget, work);
        if (budget.Exhausted()) {
            return false;
        }
        if (work.crossings.empty()) {
            return true;
        }
        if (round == kMaxCrossingRounds || added + work.crossings.size() > kMaxCrossingPoints) {
            return false;
        }
        added += work.crossings.size();
        firstNew = grid.points.size();
        CutAtCrossings(grid, segments, work);
    }
}

} // namespace Velquin
