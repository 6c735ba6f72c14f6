#ifndef VELQUIN_MESH_HOLEPOINTS_H
#define VELQUIN_MESH_HOLEPOINTS_H

// The second step of the mesh: where the triangulator is told that a hole
// is.

#include "mesh/OutlineCleaning.h"

#include <velquin/GlyphOutline.h>

namespace Velquin {

// Sets the hole points of a cleaned outline: one per hole contour
// (contourKinds entry other than 1) that has an inside, in contour order.
// The contour's plain average is kept where it lies in the region that the
// contour bounds on its inner side and no contour fills it (non-zero
// winding); otherwise a point beside one of the contour's edges that meets
// both conditions is used. A contour without such a point (a single point, a
// contour folded onto a line, a hole covered by filled contours) gives none.
void AddHolePoints(const GlyphOutline& outline, CleanedOutline& cleaned);

} // namespace Velquin

#endif
