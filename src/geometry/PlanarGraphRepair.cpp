#include "geometry/PlanarGraphRepair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Velquin {
namespace {

// A position on the grid. |x|, |y| <= 2^24, so differences fit in 26 bits,
// their products in 52 and a cross product in 53: every test is exact.
struct GridPoint {
    std::int64_t x;
    std::int64_t y;
};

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

    bool Contains(const GridPoint& p) const
    {
        const std::uint64_t key = static_cast<std::uint64_t>(p.x + kGridLimit) << 32 |
                                  static_cast<std::uint64_t>(p.y + kGridLimit);
        return atPosition.count(key) != 0;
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
bool SettleCrossings(GridPoints& grid, std::vector<Segment>& segments)
{
    std::size_t added = 0;
    WorkBudget budget;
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

bool AllOnOneLine(const std::vector<GridPoint>& points)
{
    // The points are distinct, so the first two define a line.
    for (std::size_t i = 2; i < points.size(); ++i) {
        if (Cross(points[0], points[1], points[i]) != 0) {
            return false;
        }
    }
    return true;
}

// The convex hull, counter-clockwise, without collinear points.
std::vector<GridPoint> ConvexHull(std::vector<GridPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](const GridPoint& p, const GridPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    std::vector<GridPoint> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool StrictlyInside(const std::vector<GridPoint>& hull, const GridPoint& p)
{
    for (std::size_t i = 0; i < hull.size(); ++i) {
        if (Cross(hull[i], hull[(i + 1) % hull.size()], p) <= 0) {
            return false;
        }
    }
    return true;
}

bool OnAnySegment(const GridPoint& p, const std::vector<GridPoint>& points, const std::vector<Segment>& segments)
{
    for (const Segment& s : segments) {
        if (InBox(points[s.a], points[s.b], p) && Cross(points[s.a], points[s.b], p) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool RepairPlanarGraph(const TriangulationInput& input, RepairedGraph& repaired)
{
    TriangulationInput& out = repaired.input;
    out = TriangulationInput{};
    repaired.originalIndexOf.clear();
    repaired.addedCoordinates.clear();

    const int count = input.PointCount();
    if (count < 3 || input.coordinates.size() != 2 * static_cast<std::size_t>(count)) {
        return false;
    }
    double largest = 0.0;
    for (const double c : input.coordinates) {
        if (!std::isfinite(c)) {
            return false;
        }
        largest = std::max(largest, std::fabs(c));
    }
    if (largest == 0.0) {
        return false;
    }
    // largest lies in [2^e, 2^(e + 1)); scaled by 2^(23 - e) it stays within
    // 2^24, and whole numbers below 2^24 are scaled by a power of two >= 1.
    const int shift = 23 - std::ilogb(largest);
    auto toGrid = [shift](double v) { return std::llround(std::ldexp(v, shift)); };
    auto fromGrid = [shift](std::int64_t v) { return std::ldexp(static_cast<double>(v), -shift); };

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
    if (grid.points.size() < 3 || AllOnOneLine(grid.points) || !SettleCrossings(grid, segments)) {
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

    const std::vector<GridPoint> hull = ConvexHull(grid.points);
    for (std::size_t h = 0; h + 1 < input.holes.size(); h += 2) {
        const double x = input.holes[h];
        const double y = input.holes[h + 1];
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > largest || std::fabs(y) > largest) {
            continue;
        }
        const GridPoint hole{toGrid(x), toGrid(y)};
        if (!StrictlyInside(hull, hole) || grid.Contains(hole) || OnAnySegment(hole, grid.points, segments)) {
            continue;
        }
        out.holes.push_back(fromGrid(hole.x));
        out.holes.push_back(fromGrid(hole.y));
    }
    return true;
}

} // namespace Velquin
