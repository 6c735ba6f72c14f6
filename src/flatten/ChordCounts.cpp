#include "flatten/ChordCounts.h"

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

using Flattening::ChordCount;

struct Cubic {
    FlatPoint p0, p1, p2, p3;

    FlatPoint At(double t) const
    {
        const double s = 1.0 - t;
        const double a = s * s * s, b = 3.0 * s * s * t, c = 3.0 * s * t * t, d = t * t * t;
        return FlatPoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                         a * p0.y + b * p1.y + c * p2.y + d * p3.y};
    }
    FlatPoint Derivative(double t) const
    {
        const double s = 1.0 - t;
        const double a = 3.0 * s * s, b = 6.0 * s * t, c = 3.0 * t * t;
        return FlatPoint{a * (p1.x - p0.x) + b * (p2.x - p1.x) + c * (p3.x - p2.x),
                         a * (p1.y - p0.y) + b * (p2.y - p1.y) + c * (p3.y - p2.y)};
    }
};

double DistanceToSegment(FlatPoint p, FlatPoint a, double ux, double uy, double length)
{
    const double px = p.x - a.x, py = p.y - a.y;
    const double along = std::min(std::max(px * ux + py * uy, 0.0), length);
    return Length(px - along * ux, py - along * uy);
}

// The largest |h(t)| on [0, 1] of h(t) = 3 (1-t)^2 t p + 3 (1-t) t^2 q, the
// distance from its chord's line of a cubic whose inner control points lie
// p and q off that line.
double LargestBulge(double p, double q)
{
    auto h = [p, q](double t) {
        const double s = 1.0 - t;
        return 3.0 * s * t * (s * p + t * q);
    };
    // h'(t) / 3 = p + 2 (q - 2p) t + 3 (p - q) t^2
    const double a = 3.0 * (p - q), b = 2.0 * (q - 2.0 * p), c = p;
    double largest = 0.0;
    auto consider = [&](double t) {
        if (t > 0.0 && t < 1.0) {
            largest = std::max(largest, std::fabs(h(t)));
        }
    };
    if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c)) || a == 0.0) {
        if (b != 0.0) {
            consider(-c / b);
        }
    } else {
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant >= 0.0) {
            const double root = std::sqrt(discriminant);
            consider((-b + root) / (2.0 * a));
            consider((-b - root) / (2.0 * a));
        }
    }
    return largest;
}

// Whether the curve with control points q[0..3] lies within tolerance of the
// segment from a along the unit direction u for length: it lies in its
// control points' convex hull, whose distance to the segment is at most the
// farthest control point's. Where that is not enough, the halves' hulls,
// which close in on the curve, decide, down to a fixed depth.
bool HullWithin(const FlatPoint q[4], FlatPoint a, double ux, double uy, double length,
                double tolerance, int depth)
{
    double farthest = 0.0;
    for (int i = 0; i < 4; ++i) {
        farthest = std::max(farthest, DistanceToSegment(q[i], a, ux, uy, length));
    }
    if (farthest <= tolerance) {
        return true;
    }
    if (depth == 0) {
        return false;
    }
    auto mid = [](FlatPoint p, FlatPoint r) { return FlatPoint{0.5 * (p.x + r.x), 0.5 * (p.y + r.y)}; };
    const FlatPoint m01 = mid(q[0], q[1]), m12 = mid(q[1], q[2]), m23 = mid(q[2], q[3]);
    const FlatPoint m012 = mid(m01, m12), m123 = mid(m12, m23);
    const FlatPoint centre = mid(m012, m123);
    const FlatPoint left[4] = {q[0], m01, m012, centre};
    const FlatPoint right[4] = {centre, m123, m23, q[3]};
    return HullWithin(left, a, ux, uy, length, tolerance, depth - 1) &&
           HullWithin(right, a, ux, uy, length, tolerance, depth - 1);
}

// Whether the cubic's piece over [t0, t1] stays within tolerance of the chord
// between its ends, decided from the piece's own control points. Where they
// all project inside the chord, so does the piece, and its distance is the
// exact largest distance from the chord's line; else HullWithin decides.
bool PieceWithin(const Cubic& cubic, double t0, double t1, double tolerance)
{
    const double third = (t1 - t0) / 3.0;
    const FlatPoint q0 = cubic.At(t0), q3 = cubic.At(t1);
    const FlatPoint d0 = cubic.Derivative(t0), d1 = cubic.Derivative(t1);
    const FlatPoint q[4] = {q0, FlatPoint{q0.x + third * d0.x, q0.y + third * d0.y},
                            FlatPoint{q3.x - third * d1.x, q3.y - third * d1.y}, q3};
    const double cx = q3.x - q0.x, cy = q3.y - q0.y;
    const double length = Length(cx, cy);
    if (!(length > 1e-9)) {
        return std::max(Length(q[1].x - q0.x, q[1].y - q0.y),
                        Length(q[2].x - q0.x, q[2].y - q0.y)) <= tolerance;
    }
    const double ux = cx / length, uy = cy / length;
    const double s1 = (q[1].x - q0.x) * ux + (q[1].y - q0.y) * uy;
    const double s2 = (q[2].x - q0.x) * ux + (q[2].y - q0.y) * uy;
    if (s1 >= 0.0 && s1 <= length && s2 >= 0.0 && s2 <= length) {
        const double p = (q[1].y - q0.y) * ux - (q[1].x - q0.x) * uy;
        const double r = (q[2].y - q0.y) * ux - (q[2].x - q0.x) * uy;
        return LargestBulge(p, r) <= tolerance;
    }
    return HullWithin(q, q0, ux, uy, length, tolerance, 6);
}

bool PiecesWithin(const Cubic& cubic, int n, double tolerance)
{
    for (int i = 0; i < n; ++i) {
        if (!PieceWithin(cubic, static_cast<double>(i) / n, static_cast<double>(i + 1) / n,
                         tolerance)) {
            return false;
        }
    }
    return true;
}

// Wang's bound, n = ceil(sqrt(3/4 * M / tolerance)) with M the larger second
// difference, is safe but generous; a count below it is taken where every
// piece passes PieceWithin's test.
int CubicChordCount(const Cubic& cubic, double tolerance)
{
    const double m =
        std::max(Length(cubic.p0.x - 2.0 * cubic.p1.x + cubic.p2.x,
                        cubic.p0.y - 2.0 * cubic.p1.y + cubic.p2.y),
                 Length(cubic.p1.x - 2.0 * cubic.p2.x + cubic.p3.x,
                        cubic.p1.y - 2.0 * cubic.p2.y + cubic.p3.y));
    const int wang = ChordCount(std::sqrt(0.75 * m / tolerance));
    // Passing is not monotonic in the count (pieces' ends move as it
    // changes), so a failure ends the search only after a run of them.
    int best = wang;
    int failures = 0;
    for (int n = wang - 1; n >= 1; --n) {
        if (PiecesWithin(cubic, n, tolerance)) {
            best = n;
            failures = 0;
        } else if (++failures > std::max(1, best / 8)) {
            break;
        }
    }
    return best;
}

} // namespace

namespace Flattening {

int CubicChords(const FlatPoint (&p)[4], double tolerance)
{
    return CubicChordCount(Cubic{p[0], p[1], p[2], p[3]}, tolerance);
}

} // namespace Flattening

} // namespace Velquin
