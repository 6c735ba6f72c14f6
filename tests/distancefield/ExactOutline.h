#ifndef VELQUIN_TESTS_DISTANCEFIELD_EXACTOUTLINE_H
#define VELQUIN_TESTS_DISTANCEFIELD_EXACTOUTLINE_H

// The exact reference of the distance-field tests: FreeType's outline with
// every curve cut into chords of 1/16 pixel or less, the winding number of a
// point, and the chords that bound the filled region.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VelquinTest {

struct Segment { double ax, ay, bx, by; };

// The outline in pixels as chords of its exact curves.
struct DenseOutline {
    std::vector<Segment> edges;
    // Per contour, its first edge; and the edge counts at which one of
    // FreeType's segments ends (where a contour may turn a corner).
    std::vector<std::size_t> contourFirst;
    std::vector<std::size_t> segmentEnds;
    double x = 0, y = 0;     // pen
    double startX = 0, startY = 0;
    bool open = false;

    void Close()
    {
        if (open && (x != startX || y != startY)) edges.push_back({x, y, startX, startY});
        if (open) segmentEnds.push_back(edges.size());
        open = false;
    }
    void EndSegment() { segmentEnds.push_back(edges.size()); }
    void To(double nx, double ny)
    {
        if (nx != x || ny != y) edges.push_back({x, y, nx, ny});
        x = nx, y = ny;
    }
};

inline double Px(FT_Pos v) { return static_cast<double>(v) / 64.0; }

inline int Pieces(double length) { return 16 + static_cast<int>(std::ceil(length * 16.0)); }

// The parameters at which a curve of n pieces is cut: k / n, and towards
// either end the first and last piece halved again and again down to 1/4096
// of it. Where two curves leave a point along one tangent (the tip of a
// thin spike), chords of equal parameter steps have slopes that need not
// keep the curves' order, so the chords could cross where the curves do not;
// ever shorter chords towards the tip leave such a crossing too small for
// the boundary's winding test to see.
inline std::vector<double> CurveSteps(int n)
{
    constexpr int kHalvings = 12;
    std::vector<double> steps;
    for (int m = kHalvings; m >= 1; --m) steps.push_back(std::ldexp(1.0 / n, -m));
    for (int k = 1; k < n; ++k) steps.push_back(static_cast<double>(k) / n);
    for (int m = 1; m <= kHalvings; ++m) steps.push_back(1.0 - std::ldexp(1.0 / n, -m));
    steps.push_back(1.0);
    return steps;
}

inline DenseOutline Densify(FT_Outline& outline)
{
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        d->Close();
        d->contourFirst.push_back(d->edges.size());
        d->x = d->startX = Px(to->x);
        d->y = d->startY = Px(to->y);
        d->open = true;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<DenseOutline*>(user)->To(Px(to->x), Px(to->y));
        static_cast<DenseOutline*>(user)->EndSegment();
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        const double x0 = d->x, y0 = d->y, x1 = Px(c->x), y1 = Px(c->y), x2 = Px(to->x), y2 = Px(to->y);
        const int n = Pieces(std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1));
        for (const double t : CurveSteps(n)) {
            const double s = 1 - t;
            d->To(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
        }
        d->EndSegment();
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        const double x0 = d->x, y0 = d->y, x1 = Px(c1->x), y1 = Px(c1->y), x2 = Px(c2->x), y2 = Px(c2->y),
                     x3 = Px(to->x), y3 = Px(to->y);
        const int n = Pieces(std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) +
                             std::hypot(x3 - x2, y3 - y2));
        for (const double t : CurveSteps(n)) {
            const double s = 1 - t;
            d->To(s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3,
                  s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3);
        }
        d->EndSegment();
        return 0;
    };
    DenseOutline dense;
    FT_Outline_Decompose(&outline, &funcs, &dense);
    dense.Close();
    return dense;
}

// Edges sorted into bands of 1/8 pixel by their y range, so that a winding
// number reads only the edges near its row.
class WindingIndex {
public:
    explicit WindingIndex(const std::vector<Segment>& edges) : edges(edges)
    {
        low = 1e300;
        double high = -1e300;
        for (const Segment& e : edges) {
            low = std::min({low, e.ay, e.by});
            high = std::max({high, e.ay, e.by});
        }
        bands.resize(edges.empty() ? 0 : static_cast<std::size_t>((high - low) * kPerPixel) + 2);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const auto first =
                static_cast<std::size_t>((std::min(edges[k].ay, edges[k].by) - low) * kPerPixel);
            const auto last =
                static_cast<std::size_t>((std::max(edges[k].ay, edges[k].by) - low) * kPerPixel);
            for (std::size_t b = first; b <= last; ++b) bands[b].push_back(k);
        }
    }
    int At(double px, double py) const
    {
        const double band = (py - low) * kPerPixel;
        if (bands.empty() || py < low || band >= static_cast<double>(bands.size())) return 0;
        int winding = 0;
        for (std::size_t k : bands[static_cast<std::size_t>(band)]) {
            const Segment& e = edges[k];
            const double side = (e.bx - e.ax) * (py - e.ay) - (e.by - e.ay) * (px - e.ax);
            if (e.ay <= py && e.by > py && side > 0) ++winding;
            if (e.ay > py && e.by <= py && side < 0) --winding;
        }
        return winding;
    }

private:
    static constexpr double kPerPixel = 8.0;
    const std::vector<Segment>& edges;
    double low;
    std::vector<std::vector<std::size_t>> bands;
};

inline double DistanceTo(const Segment& e, double px, double py)
{
    const double dx = e.bx - e.ax, dy = e.by - e.ay;
    double t = ((px - e.ax) * dx + (py - e.ay) * dy) / (dx * dx + dy * dy);
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(px - e.ax - t * dx, py - e.ay - t * dy);
}

// Whether the chords cross or come within `distance` of each other.
inline bool SegmentsWithin(const Segment& e, const Segment& f, double distance)
{
    auto side = [](const Segment& s, double x, double y) {
        return (s.bx - s.ax) * (y - s.ay) - (s.by - s.ay) * (x - s.ax);
    };
    const double e1 = side(e, f.ax, f.ay), e2 = side(e, f.bx, f.by);
    const double f1 = side(f, e.ax, e.ay), f2 = side(f, e.bx, e.by);
    if (((e1 <= 0 && e2 >= 0) || (e1 >= 0 && e2 <= 0)) && ((f1 <= 0 && f2 >= 0) || (f1 >= 0 && f2 <= 0)))
        return true;
    return std::min({DistanceTo(e, f.ax, f.ay), DistanceTo(e, f.bx, f.by), DistanceTo(f, e.ax, e.ay),
                     DistanceTo(f, e.bx, e.by)}) < distance;
}

struct Point { double x, y; };

// The places where the outline turns a corner (more than `turn` radians
// between the chords either side of a segment's end) at less than `length`
// pixels along its contour from the next corner: both ends of an edge that
// short between two corners.
inline std::vector<Point> CloseCorners(const DenseOutline& outline, double turn, double length)
{
    std::vector<Point> close;
    std::size_t next = 0; // into segmentEnds
    for (std::size_t c = 0; c < outline.contourFirst.size(); ++c) {
        const std::size_t first = outline.contourFirst[c];
        const std::size_t last = c + 1 < outline.contourFirst.size() ? outline.contourFirst[c + 1] : outline.edges.size();
        if (last - first < 2) continue;
        std::vector<std::size_t> corners; // edge indices that start after a corner
        while (next < outline.segmentEnds.size() && outline.segmentEnds[next] <= last) {
            const std::size_t end = outline.segmentEnds[next++];
            if (end <= first) continue;
            const Segment& in = outline.edges[end - 1];
            const Segment& out = outline.edges[end == last ? first : end];
            const double ux = in.bx - in.ax, uy = in.by - in.ay, vx = out.bx - out.ax, vy = out.by - out.ay;
            if (std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) > turn) {
                corners.push_back(end == last ? first : end);
            }
        }
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        std::vector<double> along(last - first + 1, 0.0);
        for (std::size_t e = first; e < last; ++e) {
            const Segment& s = outline.edges[e];
            along[e - first + 1] = along[e - first] + std::hypot(s.bx - s.ax, s.by - s.ay);
        }
        const double perimeter = along.back();
        for (std::size_t k = 0; k < corners.size() && corners.size() > 1; ++k) {
            const std::size_t a = corners[k], b = corners[(k + 1) % corners.size()];
            double gap = along[b - first] - along[a - first];
            if (gap <= 0.0) gap += perimeter;
            if (gap < length) {
                close.push_back({outline.edges[a].ax, outline.edges[a].ay});
                close.push_back({outline.edges[b].ax, outline.edges[b].ay});
            }
        }
    }
    return close;
}

// Per chord, whether another chord comes within `margin` of it (crossing it
// or not), leaving out the chords it follows on from and leads on to.
inline std::vector<char> ChordsNearOthers(const std::vector<Segment>& edges, double margin)
{
    std::vector<std::size_t> order(edges.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto left = [&](std::size_t k) { return std::min(edges[k].ax, edges[k].bx); };
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return left(p) < left(q); });
    std::vector<char> near(edges.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Segment& e = edges[order[i]];
        const double right = std::max(e.ax, e.bx) + margin;
        const double low = std::min(e.ay, e.by) - margin, high = std::max(e.ay, e.by) + margin;
        for (std::size_t j = i + 1; j < order.size() && left(order[j]) <= right; ++j) {
            const Segment& f = edges[order[j]];
            if (std::max(f.ay, f.by) < low || std::min(f.ay, f.by) > high) continue;
            if ((e.bx == f.ax && e.by == f.ay) || (f.bx == e.ax && f.by == e.ay)) continue;
            if (SegmentsWithin(e, f, margin)) near[order[i]] = near[order[j]] = 1;
        }
    }
    return near;
}

// The chords of the dense outline that bound its filled region (non-zero
// winding on one side only), cut to half a pixel at most.
inline std::vector<Segment> FilledBoundaryOf(const std::vector<Segment>& edges, const WindingIndex& winding)
{
    // Beside a chord that no other comes near, the winding is the same all
    // along, so one test at its midpoint decides for all of it.
    const std::vector<char> near = ChordsNearOthers(edges, 1e-5);
    std::vector<Segment> boundary;
    for (std::size_t c = 0; c < edges.size(); ++c) {
        const Segment& e = edges[c];
        // Tested in steps of 1/64 pixel, so that a chord crossing into
        // another contour is cut within 1/128 pixel of the crossing; runs
        // kept are then cut to half a pixel, so that each lies in the
        // cell of its midpoint.
        const double length = std::hypot(e.bx - e.ax, e.by - e.ay);
        const double nx = -(e.by - e.ay) / length * 1e-6, ny = (e.bx - e.ax) / length * 1e-6;
        const int steps = near[c] ? static_cast<int>(std::ceil(length * 64.0)) : 1;
        auto at = [&](double t, double& x, double& y) {
            x = e.ax + (e.bx - e.ax) * t;
            y = e.ay + (e.by - e.ay) * t;
        };
        int runStart = -1;
        for (int k = 0; k <= steps; ++k) {
            bool kept = false;
            if (k < steps) {
                double mx, my;
                at((k + 0.5) / steps, mx, my);
                kept = (winding.At(mx + nx, my + ny) != 0) != (winding.At(mx - nx, my - ny) != 0);
            }
            if (kept && runStart < 0) runStart = k;
            if (!kept && runStart >= 0) {
                const double t0 = static_cast<double>(runStart) / steps, t1 = static_cast<double>(k) / steps;
                const int n = static_cast<int>(std::ceil((t1 - t0) * length * 2.0));
                for (int m = 0; m < n; ++m) {
                    Segment piece;
                    at(t0 + (t1 - t0) * m / n, piece.ax, piece.ay);
                    at(t0 + (t1 - t0) * (m + 1) / n, piece.bx, piece.by);
                    boundary.push_back(piece);
                }
                runStart = -1;
            }
        }
    }
    return boundary;
}

// How a single-channel field (one byte a pixel, VDistanceField's encoding)
// compares with the exact signed distance to the boundary: within the
// spread each byte within `bound` pixels of it, beyond the spread clamped,
// and the sign right wherever the centre is more than `bound` from the
// outline.
struct FieldCheck {
    double worst = 0.0;   // largest error within the spread, pixels
    int failures = 0;     // pixels that break the bound
    std::string first;    // the first few of them, described
};

inline FieldCheck CheckField(const std::vector<std::uint8_t>& pixels, int width, int height, double offsetX,
                             double offsetY, double spread, const std::vector<Segment>& boundary,
                             const WindingIndex& winding, double bound)
{
    // Boundary chords in cells of one pixel over the image.
    std::vector<std::vector<std::size_t>> cells(static_cast<std::size_t>(width) * height);
    for (std::size_t k = 0; k < boundary.size(); ++k) {
        const Segment& e = boundary[k];
        const int i = static_cast<int>(std::floor(0.5 * (e.ax + e.bx) - offsetX));
        const int j = static_cast<int>(std::floor(0.5 * (e.ay + e.by) - offsetY));
        if (i >= 0 && i < width && j >= 0 && j < height) cells[static_cast<std::size_t>(j) * width + i].push_back(k);
    }
    const int reach = static_cast<int>(std::ceil(spread)) + 2;
    FieldCheck check;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const double px = offsetX + i + 0.5, py = offsetY + j + 0.5;
            // Ring by ring of cells around the pixel's own: a chord of a cell
            // r rings out is at least r - 3/4 pixels away, so the search
            // stops once that is beyond the nearest found.
            double nearest = 1e300;
            for (int r = 0; r <= reach && r - 0.75 <= nearest; ++r) {
                for (int cj = std::max(0, j - r); cj <= std::min(height - 1, j + r); ++cj) {
                    const int step = (cj == j - r || cj == j + r) ? 1 : 2 * r;
                    for (int ci = i - r; ci <= i + r; ci += step) {
                        if (ci < 0 || ci >= width) continue;
                        for (std::size_t k : cells[static_cast<std::size_t>(cj) * width + ci]) {
                            nearest = std::min(nearest, DistanceTo(boundary[k], px, py));
                        }
                    }
                }
            }
            const bool inside = winding.At(px, py) != 0;
            const double exact = inside ? nearest : -nearest;
            const std::uint8_t v = pixels[static_cast<std::size_t>(j) * width + i];
            const double decoded = (static_cast<double>(v) - 128.0) / 127.0 * spread;
            bool wrong = false;
            if (nearest < spread) {
                const double error = std::fabs(decoded - exact);
                check.worst = std::max(check.worst, error);
                wrong = error > bound;
            } else {
                wrong = v != (inside ? 255 : 1);
            }
            if (nearest > bound && (v > 128) != inside) wrong = true;
            if (wrong && check.failures++ < 3) {
                check.first += "pixel (" + std::to_string(i) + ", " + std::to_string(j) + "): byte " +
                               std::to_string(v) + " = " + std::to_string(decoded) + " px, exact " +
                               std::to_string(exact) + " px\n";
            }
        }
    }
    return check;
}

} // namespace VelquinTest

#endif
