#ifndef VELQUIN_TESTS_CURVEREFERENCE_H
#define VELQUIN_TESTS_CURVEREFERENCE_H

// The exact curves of a FreeType outline, as FT_Outline_Decompose walks them,
// and distances between them and polygons, for tests of flattened outlines.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace VelquinTest {

struct XY { double x; double y; };

// One segment of an outline: degree 1 (line), 2 (quadratic) or 3 (cubic),
// control points p[0..degree].
struct CurveSegment {
    int degree;
    XY p[4];

    XY At(double t) const
    {
        const double s = 1.0 - t;
        switch (degree) {
        case 1:
            return XY{s * p[0].x + t * p[1].x, s * p[0].y + t * p[1].y};
        case 2:
            return XY{s * s * p[0].x + 2 * s * t * p[1].x + t * t * p[2].x,
                      s * s * p[0].y + 2 * s * t * p[1].y + t * t * p[2].y};
        default:
            return XY{s * s * s * p[0].x + 3 * s * s * t * p[1].x + 3 * s * t * t * p[2].x +
                          t * t * t * p[3].x,
                      s * s * s * p[0].y + 3 * s * s * t * p[1].y + 3 * s * t * t * p[2].y +
                          t * t * t * p[3].y};
        }
    }
    XY End() const { return p[degree]; }
};

struct CurveContour {
    XY start;
    std::vector<CurveSegment> segments;
};

inline std::vector<CurveContour> CurveContours(const FT_Outline& outline)
{
    struct Walk {
        std::vector<CurveContour> contours;
        XY current;
        static XY P(const FT_Vector* v) { return XY{double(v->x), double(v->y)}; }
        static Walk& Of(void* user) { return *static_cast<Walk*>(user); }
    };
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        Walk& w = Walk::Of(user);
        w.current = Walk::P(to);
        w.contours.push_back(CurveContour{w.current, {}});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        Walk& w = Walk::Of(user);
        w.contours.back().segments.push_back(CurveSegment{1, {w.current, Walk::P(to), {}, {}}});
        w.current = Walk::P(to);
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        Walk& w = Walk::Of(user);
        w.contours.back().segments.push_back(
            CurveSegment{2, {w.current, Walk::P(c), Walk::P(to), {}}});
        w.current = Walk::P(to);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                        void* user) {
        Walk& w = Walk::Of(user);
        w.contours.back().segments.push_back(
            CurveSegment{3, {w.current, Walk::P(c1), Walk::P(c2), Walk::P(to)}});
        w.current = Walk::P(to);
        return 0;
    };
    Walk walk{};
    if (FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &walk) != 0) {
        walk.contours.clear();
    }
    return walk.contours;
}

inline double DistanceToSegment(XY p, XY a, XY b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    t = std::min(std::max(t, 0.0), 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double DistanceToPolyline(XY p, const std::vector<XY>& line)
{
    if (line.size() == 1) {
        return std::hypot(p.x - line[0].x, p.y - line[0].y);
    }
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
    }
    return best;
}

// The curve densely sampled, as a polyline that is within a negligible
// distance of it (samples + 1 points).
inline std::vector<XY> Sampled(const CurveSegment& segment, int samples)
{
    std::vector<XY> line;
    for (int i = 0; i <= samples; ++i) {
        line.push_back(segment.At(static_cast<double>(i) / samples));
    }
    return line;
}

// The two-way distance between a curve and a polygonal path that runs from
// its start to its end: every curve point's distance to the path and every
// path point's distance to the curve, the larger.
inline double TwoWayDistance(const CurveSegment& segment, const std::vector<XY>& path,
                             int samples = 256)
{
    const std::vector<XY> curve = Sampled(segment, samples);
    double worst = 0.0;
    for (const XY& p : curve) {
        worst = std::max(worst, DistanceToPolyline(p, path));
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        for (int k = 0; k <= 16; ++k) {
            const double t = k / 16.0;
            const XY p{path[i].x + t * (path[i + 1].x - path[i].x),
                       path[i].y + t * (path[i + 1].y - path[i].y)};
            worst = std::max(worst, DistanceToPolyline(p, curve));
        }
    }
    return worst;
}

// The least n for which the curve cut into n equal parameter steps keeps
// every piece within tolerance of its chord (measured by dense sampling).
inline int LeastUniformCount(const CurveSegment& segment, double tolerance, int samples = 32)
{
    if (segment.degree == 1) {
        return 1;
    }
    for (int n = 1;; ++n) {
        bool within = true;
        for (int i = 0; i < n && within; ++i) {
            const XY a = segment.At(static_cast<double>(i) / n);
            const XY b = segment.At(static_cast<double>(i + 1) / n);
            for (int k = 1; k < samples && within; ++k) {
                const XY p = segment.At((i + static_cast<double>(k) / samples) / n);
                within = DistanceToSegment(p, a, b) <= tolerance;
            }
        }
        if (within || n > 100000) {
            return n;
        }
    }
}

} // namespace VelquinTest

#endif
