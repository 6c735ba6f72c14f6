#include "mesh/UnchangedGraphCheck.h"

#include <algorithm>
#include <new>

namespace Velquin {
namespace {

// Whether two items of the no-repair check (segments, or points on no
// segment given as a == b) call for a repair: points at one position,
// a repeated segment, an endpoint on the other's interior, or a crossing.
// Neighbours that turn at their shared end are screened out before
// (TurnAtSharedEnd).
bool NeedRepair(const Extent& s, const Extent& t, const GridPoint* points)
{
    const int a = s.a, b = s.b, c = t.a, d = t.b;
    if ((a == c && b == d) || (a == d && b == c)) {
        return true;
    }
    const GridPoint& A = points[a];
    const GridPoint& B = points[b];
    const GridPoint& C = points[c];
    const GridPoint& D = points[d];
    const std::int64_t o1 = Orientation(A, B, C);
    const std::int64_t o2 = Orientation(A, B, D);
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
    const std::int64_t o3 = Orientation(C, D, A);
    const std::int64_t o4 = Orientation(C, D, B);
    if ((o1 == 0 && c != a && c != b && InBox(A, B, C)) || (o2 == 0 && d != a && d != b && InBox(A, B, D)) ||
        (o3 == 0 && a != c && a != d && InBox(C, D, A)) || (o4 == 0 && b != c && b != d && InBox(C, D, B))) {
        return true;
    }
    return Sign(o1) * Sign(o2) < 0 && Sign(o3) * Sign(o4) < 0;
}

// Points the scratch arrays into one block, the local one if they fit:
// pointCount grid points, max(pointCount, maxItems) keys and 2 maxItems
// items.
void AllocateScratch(RepairScratch& scratch, std::size_t pointCount, std::size_t maxItems)
{
    const std::size_t keyCount = std::max(pointCount, maxItems);
    const std::size_t pointBytes = pointCount * sizeof(GridPoint);
    const std::size_t keyBytes = keyCount * sizeof(std::uint64_t);
    const std::size_t itemBytes = 2 * maxItems * sizeof(Extent);
    static_assert(sizeof(GridPoint) % alignof(std::uint64_t) == 0 && sizeof(std::uint64_t) % alignof(Extent) == 0,
                  "each array starts aligned for its type");
    // A new unsigned char array is aligned for every fundamental type, and
    // the local one is aligned as max_align_t.
    const std::size_t bytes = pointBytes + keyBytes + itemBytes;
    unsigned char* at = scratch.local;
    if (bytes > scratch.localBytes) {
        scratch.block.reset(new unsigned char[bytes]);
        at = scratch.block.get();
    }
    scratch.points = new (at) GridPoint[pointCount];
    scratch.pointCount = pointCount;
    scratch.byLowX = new (at + pointBytes) std::uint64_t[keyCount];
    scratch.items = new (at + pointBytes + keyBytes) Extent[2 * maxItems];
}

// Whether two items share exactly one endpoint and the far end of one lies
// off the other's line: then they touch only there, as neighbours on a
// contour do. Most pairs whose boxes meet are such neighbours, so they get
// this one orientation before the general test.
bool TurnAtSharedEnd(const Extent& s, const Extent& t, const GridPoint* points)
{
    int far = 0;
    if (t.a == s.a || t.a == s.b) {
        far = t.b;
    } else if (t.b == s.a || t.b == s.b) {
        far = t.a;
    } else {
        return false;
    }
    return far != s.a && far != s.b && Orientation(points[s.a], points[s.b], points[far]) != 0;
}

// An item's sort key: its low x, then its index.
std::uint64_t ByLowX(const Extent& item, std::size_t index)
{
    return static_cast<std::uint64_t>(item.lowX + kGridLimit) << 32 | index;
}

// The items of a graph whose segments are known to be well formed: one per
// segment, with their sort keys.
std::size_t WellFormedItems(const TriangulationInput& input, std::size_t segmentCount, const GridPoint* points,
                            Extent* items, std::uint64_t* keys)
{
    const int* segments = input.segments.data();
    for (std::size_t s = 0; s < segmentCount; ++s) {
        items[s] = BoxOf(points, segments[2 * s], segments[2 * s + 1]);
        keys[s] = ByLowX(items[s], s);
    }
    return segmentCount;
}

// The items of any other graph, with their sort keys; false where a segment
// calls for a repair on its own.
bool CheckedItems(const TriangulationInput& input, std::size_t segmentCount, const GridPoint* points, Extent* items,
                  std::uint64_t* keys, std::size_t& n)
{
    const int count = input.PointCount();
    const auto pointCount = static_cast<std::size_t>(count);
    // keys first marks the points on a segment; it gets the sort keys once
    // the items are known.
    std::uint64_t* onSegment = keys;
    std::fill(onSegment, onSegment + pointCount, 0);
    n = 0;
    for (std::size_t s = 0; s < segmentCount; ++s) {
        const int a = input.segments[2 * s];
        const int b = input.segments[2 * s + 1];
        // As unsigned, a negative index is beyond every valid one.
        if (static_cast<unsigned>(a) >= static_cast<unsigned>(count) ||
            static_cast<unsigned>(b) >= static_cast<unsigned>(count) || a == b) {
            return false;
        }
        onSegment[a] = onSegment[b] = 1;
        const GridPoint& pa = points[a];
        const GridPoint& pb = points[b];
        if (pa.x == pb.x && pa.y == pb.y) {
            // Two points at one position: the repair merges them.
            return false;
        }
        items[n++] = BoxOf(points, a, b);
    }
    for (int i = 0; i < count; ++i) {
        if (onSegment[i] == 0) {
            const auto x = static_cast<std::int32_t>(points[i].x);
            const auto y = static_cast<std::int32_t>(points[i].y);
            items[n++] = {x, x, y, y, i, i};
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = ByLowX(items[i], i);
    }
    return true;
}

} // namespace

GraphCheck CheckWithoutRepair(const TriangulationInput& input, int shift, bool segmentsWellFormed,
                              WorkBudget& budget, RepairScratch& scratch, std::size_t& itemCount)
{
    const int count = input.PointCount();
    const std::size_t segmentCount = input.segments.size() / 2;
    if (input.segments.size() % 2 != 0 || input.segmentMarkers.size() != segmentCount) {
        return GraphCheck::Repair;
    }
    const std::int64_t scale = std::int64_t{1} << shift;
    const auto pointCount = static_cast<std::size_t>(count);
    // Points on no segment are rare; room for all of them keeps one block.
    const std::size_t maxItems = segmentsWellFormed ? segmentCount : segmentCount + pointCount;
    AllocateScratch(scratch, pointCount, maxItems);
    GridPoint* points = scratch.points;
    const double* coordinates = input.coordinates.data();
    for (std::size_t i = 0; i < pointCount; ++i) {
        points[i] = {static_cast<std::int64_t>(coordinates[2 * i]) * scale,
                     static_cast<std::int64_t>(coordinates[2 * i + 1]) * scale};
    }
    Extent* items = scratch.items;
    std::uint64_t* keys = scratch.byLowX;
    std::size_t n = 0;
    if (segmentsWellFormed) {
        n = WellFormedItems(input, segmentCount, points, items, keys);
    } else if (!CheckedItems(input, segmentCount, points, items, keys, n)) {
        return GraphCheck::Repair;
    }
    itemCount = n;
    std::sort(keys, keys + n);
    Extent* sorted = items + n;
    for (std::size_t i = 0; i < n; ++i) {
        sorted[i] = items[keys[i] & 0xffffffffu];
    }
    // The budget is spent once at the end; giving up where Spend per item
    // would have.
    const std::size_t left = budget.Left();
    std::size_t spent = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Extent& s = sorted[i];
        std::size_t j = i + 1;
        for (; j < n; ++j) {
            const Extent& t = sorted[j];
            if (t.lowX > s.highX) {
                break;
            }
            if (t.highY >= s.lowY && t.lowY <= s.highY && !TurnAtSharedEnd(s, t, points) &&
                NeedRepair(s, t, points)) {
                return GraphCheck::Repair;
            }
        }
        spent += j - i;
        if (spent >= left) {
            budget.Spend(spent);
            return GraphCheck::GiveUp;
        }
    }
    budget.Spend(spent);
    return GraphCheck::Unchanged;
}

} // namespace Velquin
