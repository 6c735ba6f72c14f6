#ifndef VELQUIN_GEOMETRY_TRIANGLEFILTERS_H
#define VELQUIN_GEOMETRY_TRIANGLEFILTERS_H

// The step after the triangulator: the triangles that do not belong to the
// filled area go.

#include "geometry/OutlineCleaning.h"
#include "geometry/TriangulationRecords.h"

namespace Velquin {

// Removes from the triangulator's output (in the cleaned graph's numbering)
// the triangles of regions that no contour fills. The triangulator leaves
// such a region covered when no hole point lies in it: a gap enclosed by
// overlapping filled contours, as in variable fonts, or between shapes that
// touch at their corners. The regions it removed are never filled (hole
// points lie only where the winding is zero), so the mesh is already exact
// when its area equals the absolute sum of the contours' signed areas; only
// otherwise is each triangle tested.
void RemoveUnfilledTriangles(const CleanedOutline& cleaned, TriangulationOutput& output);

// Removes the triangles that lose their counter-clockwise turn, or all
// area, when the points where segments cross are rounded to float vertices:
// slivers between crossings that lie almost at one position.
void RemoveTrianglesFlattenedByRounding(const TriangulationInput& input, TriangulationOutput& output);

} // namespace Velquin

#endif
