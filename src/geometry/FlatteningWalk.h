#ifndef VELQUIN_GEOMETRY_FLATTENINGWALK_H
#define VELQUIN_GEOMETRY_FLATTENINGWALK_H

// The walk behind FlattenOutline, open to other writers of its points: one
// FT_Outline_Decompose pass whose curves are cut into chords, each point
// handed to a sink as it comes. FlattenOutline's sink keeps doubles; the
// smooth records' sink rounds and files them straight into a record.
#include "geometry/OutlineFlattening.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <exception>
#include <stdexcept>

namespace Velquin {
namespace Flattening {

// Chord counts, as OutlineFlattening.h describes them (tolerance in the
// points' units).
// Quadratic: the count for |D|^2 = squaredSecondDifference.
int QuadraticChordsAbove(double squaredSecondDifference, double tolerance);
int CubicChords(const FlatPoint (&p)[4], double tolerance);

// Sink: void Start(const FT_Vector&) for a contour's first point, void
// OnCurve(const FT_Vector&) for a segment's end (FreeType's whole numbers), void Chord(FlatPoint) for a point added along a curve,
// void End() when a contour is complete (FreeType's closing return to the
// start is passed to OnCurve like any segment end; the sink decides).
template <class Sink>
class Walk {
public:
    // Throws std::runtime_error when FreeType refuses the outline, and
    // whatever the sink throws.
    static void Run(const FT_Outline& outline, double tolerance, Sink& sink)
    {
        Walk walk{sink, tolerance};
        FT_Outline_Funcs funcs{};
        funcs.move_to = &MoveTo;
        funcs.line_to = &LineTo;
        funcs.conic_to = &ConicTo;
        funcs.cubic_to = &CubicTo;
        const FT_Error error = FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &walk);
        if (walk.failure) {
            std::rethrow_exception(walk.failure);
        }
        if (error != 0) {
            throw std::runtime_error("FreeType cannot walk the outline");
        }
        if (walk.contours > 0) {
            sink.End();
        }
        if (walk.contours != outline.n_contours) {
            throw std::runtime_error("FreeType walked a different number of contours");
        }
    }

private:
    Walk(Sink& sink_, double tolerance_) : sink(sink_), tolerance(tolerance_) {}

    Sink& sink;
    double tolerance;
    FT_Vector current{0, 0};
    int contours = 0;
    std::exception_ptr failure;

    static FlatPoint Point(const FT_Vector* v)
    {
        return FlatPoint{static_cast<double>(v->x), static_cast<double>(v->y)};
    }

    // FreeType's C code calls these; nothing may be thrown through it.
    template <typename Body>
    static int Guarded(void* user, Body body)
    {
        Walk& walk = *static_cast<Walk*>(user);
        try {
            body(walk);
            return 0;
        } catch (...) {
            walk.failure = std::current_exception();
            return 1;
        }
    }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        return Guarded(user, [to](Walk& walk) {
            // FreeType starts every contour with a move: the one before ends here.
            if (walk.contours++ > 0) {
                walk.sink.End();
            }
            walk.current = *to;
            walk.sink.Start(*to);
        });
    }

    static int LineTo(const FT_Vector* to, void* user)
    {
        return Guarded(user, [to](Walk& walk) {
            walk.current = *to;
            walk.sink.OnCurve(*to);
        });
    }

    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        return Guarded(user, [control, to](Walk& walk) {
            // Most quadratics of a glyph need one chord: decided in whole
            // numbers, without a square root.
            const FT_Vector from = walk.current;
            walk.current = *to;
            const double dx = static_cast<double>(from.x) - 2.0 * static_cast<double>(control->x) +
                              static_cast<double>(to->x);
            const double dy = static_cast<double>(from.y) - 2.0 * static_cast<double>(control->y) +
                              static_cast<double>(to->y);
            const double squared = dx * dx + dy * dy;
            const double one = 4.0 * walk.tolerance;
            if (squared <= one * one) {
                walk.sink.OnCurve(*to);
                return;
            }
            const int n = QuadraticChordsAbove(squared, walk.tolerance);
            const FlatPoint p0 = Point(&from), p1 = Point(control);
            // B(t) = p0 + 2t (p1 - p0) + t^2 (p0 - 2 p1 + p2)
            const double ax = 2.0 * (p1.x - p0.x), ay = 2.0 * (p1.y - p0.y);
            const double bx = dx, by = dy;
            const double step = 1.0 / n;
            for (int i = 1; i < n; ++i) {
                const double t = i * step;
                walk.sink.Chord(FlatPoint{p0.x + t * (ax + t * bx), p0.y + t * (ay + t * by)});
            }
            walk.sink.OnCurve(*to);
        });
    }

    static int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                       void* user)
    {
        return Guarded(user, [control1, control2, to](Walk& walk) {
            const FlatPoint p[4] = {Point(&walk.current), Point(control1), Point(control2), Point(to)};
            walk.current = *to;
            const int n = CubicChords(p, walk.tolerance);
            // B(t) = p0 + t (c1 + t (c2 + t c3)), power basis
            const double c1x = 3.0 * (p[1].x - p[0].x), c1y = 3.0 * (p[1].y - p[0].y);
            const double c2x = 3.0 * (p[0].x - 2.0 * p[1].x + p[2].x);
            const double c2y = 3.0 * (p[0].y - 2.0 * p[1].y + p[2].y);
            const double c3x = p[3].x - p[0].x + 3.0 * (p[1].x - p[2].x);
            const double c3y = p[3].y - p[0].y + 3.0 * (p[1].y - p[2].y);
            const double step = 1.0 / n;
            for (int i = 1; i < n; ++i) {
                const double t = i * step;
                walk.sink.Chord(FlatPoint{p[0].x + t * (c1x + t * (c2x + t * c3x)),
                                          p[0].y + t * (c1y + t * (c2y + t * c3y))});
            }
            walk.sink.OnCurve(*to);
        });
    }
};

} // namespace Flattening
} // namespace Velquin

#endif
