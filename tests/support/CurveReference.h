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

// sqrt of the sum of squares: std::hypot's care for overflow costs more than
// whole fonts' worth of distances can afford, and outline coordinates are far
// from overflowing.
inline double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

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

    XY Derivative(double t) const
    {
        const double s = 1.0 - t;
        switch (degree) {
        case 1:
            return XY{p[1].x - p[0].x, p[1].y - p[0].y};
        case 2:
            return XY{2 * (s * (p[1].x - p[0].x) + t * (p[2].x - p[1].x)),
                      2 * (s * (p[1].y - p[0].y) + t * (p[2].y - p[1].y))};
        default:
            return XY{3 * (s * s * (p[1].x - p[0].x) + 2 * s * t * (p[2].x - p[1].x) +
                           t * t * (p[3].x - p[2].x)),
                      3 * (s * s * (p[1].y - p[0].y) + 2 * s * t * (p[2].y - p[1].y) +
                           t * t * (p[3].y - p[2].y))};
        }
    }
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
    return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double DistanceToPolyline(XY p, const std::vector<XY>& line)
{
    if (line.size() == 1) {
        return Length(p.x - line[0].x, p.y - line[0].y);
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

// The distance from p to the curve over parameters [t0, t1]: the nearest of
// a few samples, refined by ternary search around it. Never below the true
// distance over that range, so a bound checked with it is conservative.
inline double DistanceToCurve(XY p, const CurveSegment& segment, double t0, double t1)
{
    constexpr int kGrid = 8;
    auto distance = [&](double t) {
        const XY q = segment.At(t);
        return Length(p.x - q.x, p.y - q.y);
    };
    double bestT = t0, best = distance(t0);
    for (int k = 1; k <= kGrid; ++k) {
        const double t = t0 + (t1 - t0) * k / kGrid;
        const double d = distance(t);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    double lo = std::max(t0, bestT - (t1 - t0) / kGrid), hi = std::min(t1, bestT + (t1 - t0) / kGrid);
    for (int i = 0; i < 14; ++i) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (distance(a) < distance(b)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return std::min(best, distance(0.5 * (lo + hi)));
}

// The two-way distance between a curve and a path of c chords from its start
// to its end, each side compared only with the part of the other near the
// same share of the way (chord i with parameters about i / c). Fast enough
// for whole fonts; it can only overstate the distance.
inline double LocalTwoWayDistance(const CurveSegment& segment, const std::vector<XY>& path)
{
    const int chords = static_cast<int>(path.size()) - 1;
    if (chords < 1) {
        return INFINITY;
    }
    constexpr int kPerChord = 8;
    double worst = 0.0;
    for (int k = 0; k <= kPerChord * chords; ++k) {
        const double t = static_cast<double>(k) / (kPerChord * chords);
        const XY p = segment.At(t);
        const int near = std::min(chords - 1, static_cast<int>(t * chords));
        double best = INFINITY;
        for (int i = std::max(0, near - 2); i <= std::min(chords - 1, near + 2); ++i) {
            best = std::min(best, DistanceToSegment(p, path[i], path[i + 1]));
        }
        worst = std::max(worst, best);
    }
    // A chord strays farthest near its middle; its ends are curve points.
    constexpr int kAlongChord = 4;
    for (int i = 0; i < chords; ++i) {
        const double t0 = std::max(0.0, (i - 1.0) / chords), t1 = std::min(1.0, (i + 2.0) / chords);
        for (int k = 1; k < kAlongChord; ++k) {
            const double u = static_cast<double>(k) / kAlongChord;
            const XY p{path[i].x + u * (path[i + 1].x - path[i].x),
                       path[i].y + u * (path[i + 1].y - path[i].y)};
            worst = std::max(worst, DistanceToCurve(p, segment, t0, t1));
        }
    }
    return worst;
}

// Twice the signed area that the segment sweeps about the origin,
// integral of x dy - y dx; exact (three-point Gauss-Legendre integrates the
// polynomial of degree at most 5).
inline double DoubledSweptArea(const CurveSegment& segment)
{
    if (segment.degree == 1) {
        return segment.p[0].x * segment.p[1].y - segment.p[1].x * segment.p[0].y;
    }
    const double nodes[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)};
    const double weights[3] = {5.0 / 18.0, 8.0 / 18.0, 5.0 / 18.0};
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const XY p = segment.At(nodes[i]), d = segment.Derivative(nodes[i]);
        sum += weights[i] * (p.x * d.y - p.y * d.x);
    }
    return sum;
}

} // namespace VelquinTest

#endif
