#include "geometry/UnchangedGraphCheck.h"

#include <algorithm>

namespace Velquin {
namespace {

// Whether two items of the no-repair check (segments, or points on no
// segment given as a == b) call for a repair: points at one position,
// a repeated segment, an endpoint on the other's interior, or a crossing.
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
    // Neighbours on a contour, the most common pair, share one endpoint;
    // they need nothing when the far end of one is off the other's line.
    if (c == a || c == b) {
        if (Orientation(A, B, D) != 0) {
            return false;
        }
    } else if (d == a || d == b) {
        if (Orientation(A, B, C) != 0) {
            return false;
        }
    }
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

} // namespace

GraphCheck CheckWithoutRepair(const TriangulationInput& input, int shift, WorkBudget& budget,
                              RepairScratch& scratch, std::size_t& itemCount)
{
    const int count = input.PointCount();
    const std::size_t segmentCount = input.segments.size() / 2;
    if (input.segments.size() % 2 != 0 || input.segmentMarkers.size() != segmentCount) {
        return GraphCheck::Repair;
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
    std::vector<Extent>& items = scratch.items;
    items.clear();
    // Room for the sorted copy as well; points on no segment are rare.
    items.reserve(2 * (segmentCount + 4));
    for (std::size_t s = 0; s < segmentCount; ++s) {
        const int a = input.segments[2 * s];
        const int b = input.segments[2 * s + 1];
        if (a < 0 || b < 0 || a >= count || b >= count || a == b) {
            return GraphCheck::Repair;
        }
        onSegment[a] = onSegment[b] = 1;
        const GridPoint& pa = points[a];
        const GridPoint& pb = points[b];
        if (pa.x == pb.x && pa.y == pb.y) {
            // Two points at one position: the repair merges them.
            return GraphCheck::Repair;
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
    const Extent* sorted = items.data() + n;
    for (std::size_t i = 0; i < n; ++i) {
        items[n + i] = items[scratch.byLowX[i] & 0xffffffffu];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Extent& s = sorted[i];
        std::size_t j = i + 1;
        for (; j < n; ++j) {
            const Extent& t = sorted[j];
            if (t.lowX > s.highX) {
                break;
            }
            if (t.highY >= s.lowY && t.lowY <= s.highY && NeedRepair(s, t, points)) {
                return GraphCheck::Repair;
            }
        }
        if (!budget.Spend(j - i)) {
            return GraphCheck::GiveUp;
        }
    }
    return GraphCheck::Unchanged;
}

} // namespace Velquin
