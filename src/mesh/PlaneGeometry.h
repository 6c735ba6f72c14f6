#ifndef VELQUIN_MESH_PLANEGEOMETRY_H
#define VELQUIN_MESH_PLANEGEOMETRY_H

// The small vocabulary of the mesh steps: points in outline units, points on
// the repair's integer grid, and the tests and boxes made with them.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Velquin {

// A point in outline units.
struct Point {
    double x;
    double y;
};

// The cross product of the vectors (ax, ay) and (bx, by).
inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// A position on the repair's grid. |x|, |y| <= 2^24, so differences fit in
// 26 bits, their products in 52 and an orientation in 53: every test is
// exact.
struct GridPoint {
    std::int64_t x;
    std::int64_t y;
};

constexpr std::int64_t kGridLimit = std::int64_t{1} << 24;

// Twice the signed area of the triangle a, b, c: positive when c lies to the
// left of the line from a to b, zero on it.
inline std::int64_t Orientation(const GridPoint& a, const GridPoint& b, const GridPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

// Whether p lies in the box that a and b span, its edges included.
inline bool InBox(const GridPoint& a, const GridPoint& b, const GridPoint& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The box of a segment on the grid (a point on no segment has a == b), with
// its endpoints' indices. Grid coordinates fit in 32 bits.
struct Extent {
    std::int32_t lowX, highX, lowY, highY;
    int a, b;
};

// The box of the segment from points[a] to points[b].
inline Extent BoxOf(const GridPoint* points, int a, int b)
{
    const GridPoint& p = points[a];
    const GridPoint& q = points[b];
    return {static_cast<std::int32_t>(std::min(p.x, q.x)), static_cast<std::int32_t>(std::max(p.x, q.x)),
            static_cast<std::int32_t>(std::min(p.y, q.y)), static_cast<std::int32_t>(std::max(p.y, q.y)), a, b};
}

// Whether every point lies on one line (points at one position all do).
inline bool AllOnOneLine(const GridPoint* points, std::size_t count)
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

#endif
