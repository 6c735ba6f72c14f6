#ifndef VELQUIN_FLATTEN_FLATTENINGWALK_H
#define VELQUIN_FLATTEN_FLATTENINGWALK_H

// The walk behind FlattenOutline, open to other writers of its points: one
// pass over the outline as FT_Outline_Decompose walks it, whose curves are
// cut into chords, each point handed to a sink as it comes. FlattenOutline's
// sink keeps doubles; the smooth records' sink rounds and files them
// straight into a record.
#include "flatten/ChordCounts.h"
#include "flatten/OutlineFlattening.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <stdexcept>

namespace Velquin {
namespace Flattening {


// Sink: void Start(const FT_Vector&) for a contour's first point, void
// OnCurve(const FT_Vector&) for a segment's end (FreeType's whole numbers), void Chord(FlatPoint) for a point added along a curve,
// void End() when a contour is complete (FreeType's closing return to the
// start is passed to OnCurve like any segment end; the sink decides).
//
// The walk is FT_Outline_Decompose's, segment for segment (the same starting
// point for a contour that begins off the curve, the same implied midpoints,
// in FreeType's integer arithmetic, the same outlines refused), done here
// with the sink's calls inlined: FreeType's loop and the calls through its
// callbacks, with the state kept in memory between them, cost well over a
// thousand instructions a TrueType glyph.
template <class Sink>
class Walk {
public:
    // Throws std::runtime_error for an outline FT_Outline_Decompose refuses,
    // and whatever the sink throws. The contour ends must be consistent
    // (HasConsistentContours). endHalvings: see FlattenOutline.
    static void Run(const FT_Outline& outline, double tolerance, Sink& sink, int endHalvings = 0)
    {
        Walk walk{sink, tolerance, endHalvings};
        int first = 0;
        for (int c = 0; c < outline.n_contours; ++c) {
            const int last = outline.contours[c];
            if (last < first) {
                Refuse();
            }
            walk.Contour(outline.points, outline.tags, first, last);
            sink.End();
            first = last + 1;
        }
    }

private:
    Walk(Sink& sink_, double tolerance_, int endHalvings_)
        : sink(sink_), tolerance(tolerance_), endHalvings(endHalvings_)
    {
    }

    Sink& sink;
    double tolerance;
    int endHalvings;
    FT_Vector current{0, 0};

    // The chord points of a curve cut into n equal steps, at each end the
    // first step halved endHalvings times more: point(t) for each parameter
    // in order, the curve's ends left out.
    template <class Point>
    void Steps(int n, Point point)
    {
        const double step = 1.0 / n;
        for (int m = endHalvings; m >= 1; --m) sink.Chord(point(std::ldexp(step, -m)));
        for (int i = 1; i < n; ++i) sink.Chord(point(i * step));
        // One step halved from both ends meets itself in the middle.
        for (int m = n == 1 ? 2 : 1; m <= endHalvings; ++m) sink.Chord(point(1.0 - std::ldexp(step, -m)));
    }

    [[noreturn]] static void Refuse() { throw std::runtime_error("FreeType cannot walk the outline"); }

    static int Tag(char tag) { return FT_CURVE_TAG(tag); }

    static FlatPoint Point(const FT_Vector* v)
    {
        return FlatPoint{static_cast<double>(v->x), static_cast<double>(v->y)};
    }

    void Contour(const FT_Vector* points, const char* tags, int first, int last)
    {
        FT_Vector start = points[first];
        const FT_Vector& lastPoint = points[last];
        int at = first;      // the point before the next segment's
        int limit = last;    // the last point a segment may take
        const int firstTag = Tag(tags[first]);
        if (firstTag == FT_CURVE_TAG_CUBIC) {
            Refuse();
        }
        if (firstTag == FT_CURVE_TAG_CONIC) {
            // Off the curve: from the last point when it is on, else from
            // the midpoint of the two.
            if (Tag(tags[last]) == FT_CURVE_TAG_ON) {
                start = lastPoint;
                --limit;
            } else {
                start.x = (start.x + lastPoint.x) / 2;
                start.y = (start.y + lastPoint.y) / 2;
            }
            --at;
        }
        current = start;
        sink.Start(start);
        while (at < limit) {
            ++at;
            const int tag = Tag(tags[at]);
            if (tag == FT_CURVE_TAG_ON) {
                current = points[at];
                sink.OnCurve(points[at]);
                continue;
            }
            if (tag == FT_CURVE_TAG_CONIC) {
                FT_Vector control = points[at];
                for (;;) {
                    if (at >= limit) {
                        ConicTo(control, start);
                        return;
                    }
                    ++at;
                    const int next = Tag(tags[at]);
                    const FT_Vector& to = points[at];
                    if (next == FT_CURVE_TAG_ON) {
                        ConicTo(control, to);
                        break;
                    }
                    if (next != FT_CURVE_TAG_CONIC) {
                        Refuse();
                    }
                    FT_Vector middle;
                    middle.x = (control.x + to.x) / 2;
                    middle.y = (control.y + to.y) / 2;
                    ConicTo(control, middle);
                    control = to;
                }
                continue;
            }
            // A cubic's two control points, then its end (or the start).
            if (at + 1 > limit || Tag(tags[at + 1]) != FT_CURVE_TAG_CUBIC) {
                Refuse();
            }
            at += 2;
            if (at <= limit) {
                CubicTo(points[at - 2], points[at - 1], points[at]);
                continue;
            }
            CubicTo(points[at - 2], points[at - 1], start);
            return;
        }
        // Closed by a line back to the start.
        current = start;
        sink.OnCurve(start);
    }

    // Inlined into the walk, so that the sink's state can stay in registers
    // across the quadratics that most TrueType contours are made of.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    inline void ConicTo(const FT_Vector& control, const FT_Vector& to)
    {
        // Most quadratics of a glyph need one chord: decided in whole
        // numbers, without a square root.
        const FT_Vector from = current;
        current = to;
        const double dx = static_cast<double>(from.x) - 2.0 * static_cast<double>(control.x) +
                          static_cast<double>(to.x);
        const double dy = static_cast<double>(from.y) - 2.0 * static_cast<double>(control.y) +
                          static_cast<double>(to.y);
        const double squared = dx * dx + dy * dy;
        const double one = 4.0 * tolerance;
        if (squared <= one * one && (endHalvings == 0 || squared == 0.0)) {
            sink.OnCurve(to);
            return;
        }
        const int n = squared <= one * one ? 1 : QuadraticChordsAbove(squared, tolerance);
        const FlatPoint p0 = Point(&from), p1 = Point(&control);
        // B(t) = p0 + 2t (p1 - p0) + t^2 (p0 - 2 p1 + p2)
        const double ax = 2.0 * (p1.x - p0.x), ay = 2.0 * (p1.y - p0.y);
        const double bx = dx, by = dy;
        Steps(n, [&](double t) { return FlatPoint{p0.x + t * (ax + t * bx), p0.y + t * (ay + t * by)}; });
        sink.OnCurve(to);
    }

    void CubicTo(const FT_Vector& control1, const FT_Vector& control2, const FT_Vector& to)
    {
        const FlatPoint p[4] = {Point(&current), Point(&control1), Point(&control2), Point(&to)};
        current = to;
        const int n = CubicChords(p, tolerance);
        // B(t) = p0 + t (c1 + t (c2 + t c3)), power basis
        const double c1x = 3.0 * (p[1].x - p[0].x), c1y = 3.0 * (p[1].y - p[0].y);
        const double c2x = 3.0 * (p[0].x - 2.0 * p[1].x + p[2].x);
        const double c2y = 3.0 * (p[0].y - 2.0 * p[1].y + p[2].y);
        const double c3x = p[3].x - p[0].x + 3.0 * (p[1].x - p[2].x);
        const double c3y = p[3].y - p[0].y + 3.0 * (p[1].y - p[2].y);
        Steps(n, [&](double t) {
            return FlatPoint{p[0].x + t * (c1x + t * (c2x + t * c3x)),
                             p[0].y + t * (c1y + t * (c2y + t * c3y))};
        });
        sink.OnCurve(to);
    }
};

} // namespace Flattening
} // namespace Velquin

#endif
