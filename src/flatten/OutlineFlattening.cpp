/*
 * Turns a FreeType outline into flat point lists by handing a small sink to the shared curve walk,
 * which reports contour starts, on-curve points, chord points and contour ends. The sink appends
 * each point with its flag, so both lists stay the same length, and closes a contour by recording
 * the running point count.
 */
#include "flatten/OutlineFlattening.h"

#include "flatten/FlatteningWalk.h"
#include "outline/OutlineChecks.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Velquin {

namespace {

// Keeps the points as doubles, each contour's closing return to its start
// dropped.
struct FlatSink {
    FlatOutline& out;
    std::size_t contourStart = 0;

    void Start(const FT_Vector& p)
    {
        contourStart = out.points.size();
        OnCurve(p);
    }
    void OnCurve(const FT_Vector& p)
    {
        Add(FlatPoint{static_cast<double>(p.x), static_cast<double>(p.y)}, true);
    }
    void Chord(FlatPoint p) { Add(p, false); }
    void End()
    {
        const std::size_t size = out.points.size();
        // A contour of one point is its own start and must stay, hence the test for at least two.
        // For (0,0), (64,0), (0,0) the last point goes and two remain; its flag goes with it.
        if (size > contourStart + 1) {
            const FlatPoint& first = out.points[contourStart];
            const FlatPoint& last = out.points[size - 1];
            if (first.x == last.x && first.y == last.y) {
                out.points.pop_back();
                out.onCurve.pop_back();
            }
        }
        out.contourEnds.push_back(out.points.size());
    }
    void Add(FlatPoint p, bool onCurve)
    {
        out.points.push_back(p);
        out.onCurve.push_back(onCurve);
    }
};

} // namespace

void FlattenOutline(const FT_Outline_& outline, double tolerance, FlatOutline& out, int endHalvings)
{
    if (!std::isfinite(tolerance) || !(tolerance > 0.0)) {
        throw std::invalid_argument("flattening tolerance must be finite and above 0");
    }
    if (endHalvings < 0) {
        throw std::invalid_argument("flattening end halvings must not be negative");
    }
    // Cleared ahead of the contour check, so an outline refused there leaves empty lists, while a
    // bad argument leaves the caller's old contents untouched.
    out.points.clear();
    out.contourEnds.clear();
    out.onCurve.clear();
    if (!HasConsistentContours(outline)) {
        throw std::runtime_error("outline contours are inconsistent");
    }
    // Every source point gives at least one point; curves add more.
    out.points.reserve(static_cast<std::size_t>(outline.n_points) * 2);
    out.onCurve.reserve(static_cast<std::size_t>(outline.n_points) * 2);
    out.contourEnds.reserve(static_cast<std::size_t>(outline.n_contours));
    FlatSink sink{out};
    Flattening::Walk<FlatSink>::Run(outline, tolerance, sink, endHalvings);
}

} // namespace Velquin
