#ifndef VELQUIN_GEOMETRY_OUTLINEMESH_H
#define VELQUIN_GEOMETRY_OUTLINEMESH_H

// The steps of CharTo3DMesh, apart so that tests and benchmarks can run each
// one on its own (the cleaning and the hole points without the triangulator,
// or the triangulator alone on a cleaned outline).

#include "geometry/TriangleMesher.h"

#include <velquin/GlyphOutline.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// The triangulator's input for one outline, with the way back to its points.
struct CleanedOutline {
    // Points, segments and (once AddHolePoints has run) hole points, in
    // outline units. Point and segment markers are 2 + the contour's index.
    TriangulationInput input;
    // Per input point, the first outline point (edge index) at its position.
    std::vector<std::uint32_t> outlinePointOf;
    // Per contour, the index of its first segment; one entry more at the end.
    // A contour's segments follow one another in input.segments.
    std::vector<std::size_t> contourSegmentBegin;
    // Twice the sum of the contours' signed areas (counter-clockwise positive).
    double doubledSignedArea = 0.0;
    // False when the outline must not reach the triangulator: fewer than
    // three distinct points, or a coordinate that is not finite.
    bool triangulable = false;
    // CleanOutline's working indices (its position table, then the input
    // point of each edge), in one block so that a call allocates them once.
    std::vector<int> workingIndices;
};

// Builds the planar straight-line graph of the outline's contours: the start
// of each edge as a point carrying its contour's marker, one segment per edge
// from its start to the start of the contour's next edge. Points at one
// position become one input point, in the order of their first occurrence,
// and segments of zero length are dropped: the triangulator crashes on
// coincident points and ends the process on fewer than three. An outline
// without coincident points gives exactly its own points and edges. Contour
// ranges that do not lie within edges are skipped.
void CleanOutline(const std::vector<GlyphEdge>& edges, const std::vector<std::int32_t>& contourRanges,
                  CleanedOutline& cleaned);

// Sets the hole points of a cleaned outline: one per hole contour
// (contourKinds entry other than 1) that has an inside, in contour order.
// The contour's plain average is kept where it lies in the region that the
// contour bounds on its inner side and no contour fills it (non-zero
// winding); otherwise a point beside one of the contour's edges that meets
// both conditions is used. A contour without such a point (a single point, a
// contour folded onto a line, a hole covered by filled contours) gives none.
void AddHolePoints(const GlyphOutline& outline, CleanedOutline& cleaned);

// Removes from the triangulator's output the triangles of regions that no
// contour fills. The triangulator leaves such a region covered when no hole
// point lies in it: a gap enclosed by overlapping filled contours, as in
// variable fonts, or between shapes that touch at their corners. The regions
// it removed are never filled (hole points lie only where the winding is
// zero), so the mesh is already exact when its area equals the absolute sum
// of the contours' signed areas; only otherwise is each triangle tested.
void RemoveUnfilledTriangles(const CleanedOutline& cleaned, TriangulationOutput& output);

// Removes the triangles that lose their counter-clockwise turn, or all
// area, when the points where segments cross are rounded to float vertices:
// slivers between crossings that lie almost at one position.
void RemoveTrianglesFlattenedByRounding(const TriangulationInput& input, TriangulationOutput& output);

struct OutlineTriangulation {
    // Three indices per triangle, counter-clockwise. An index k below the
    // outline's point count names outline point k; index count + i names
    // addedPoints[i].
    std::vector<std::uint32_t> indices;
    // Points where segments cross, x, y each, in outline units.
    std::vector<double> addedPoints;
};

// Triangulates a cleaned outline with one call of the triangulator and
// removes the triangles outside the filled area and those that rounding
// flattens. An outline that is not
// triangulable gives no triangles.
OutlineTriangulation TriangulateOutline(const CleanedOutline& cleaned, std::size_t outlinePointCount);

} // namespace Velquin

#endif
