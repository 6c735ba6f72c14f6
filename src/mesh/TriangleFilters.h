#ifndef VELQUIN_MESH_TRIANGLEFILTERS_H
#define VELQUIN_MESH_TRIANGLEFILTERS_H

// The step after the triangulator: the triangles that do not belong to the
// filled area go.

#include "mesh/OutlineCleaning.h"
#include "mesh/TriangulationRecords.h"

#include <velquin/GlyphOutline.h>

#include <cstddef>

namespace Velquin {

// Whether the triangulator's mesh of a cleaned outline already covers
// exactly its filled area (non-zero winding), so that no triangle needs a
// test. It does when the graph went to the triangulator unchanged (no
// segments cross or touch but at shared endpoints), no position is shared
// (the contours are disjoint simple polygons, nested or apart), every filled
// contour turns the same way, and every hole contour has a hole point that
// the repair kept: a hole point lies where the winding is zero, in the
// region just inside its contour, so the winding is zero just inside every
// hole contour and a filled contour adds its one turn to the winding around
// it, which is never the opposite turn; no region of winding zero is then
// left without a hole point or a way out of the graph. keptHoles is the
// number of hole points that went to the triangulator.
bool CoversOnlyFilledRegions(const GlyphOutline& outline, const CleanedOutline& cleaned, bool graphUnchanged,
                             std::size_t keptHoles);

// Removes from the triangulator's output (in the cleaned graph's numbering)
// the triangles of regions that no contour fills. The triangulator leaves
// such a region covered when no hole point lies in it: a gap enclosed by
// overlapping filled contours, as in variable fonts, or between shapes that
// touch at their corners, or the lobe of a contour that crosses itself
// where its turn cancels the turn of the contour around it. Every triangle
// lies within one region bounded by segments, and is tested at its
// centroid.
void RemoveUnfilledTriangles(const CleanedOutline& cleaned, TriangulationOutput& output);

// Removes the triangles that lose their counter-clockwise turn, or all
// area, when the points where segments cross are rounded to float vertices:
// slivers between crossings that lie almost at one position.
void RemoveTrianglesFlattenedByRounding(const TriangulationInput& input, TriangulationOutput& output);

} // namespace Velquin

#endif
