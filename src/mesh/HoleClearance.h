#ifndef VELQUIN_MESH_HOLECLEARANCE_H
#define VELQUIN_MESH_HOLECLEARANCE_H

// The repair's test of the hole points: Triangle's hole carving dereferences
// null when a hole point lies outside the mesh but inside its bounding box,
// and a hole point on a point or segment is ambiguous.

#include "mesh/CallMemory.h"
#include "mesh/PlaneGeometry.h"

#include <cstddef>
#include <vector>

namespace Velquin {

// Keeps, in place and in their order, the hole points (on the grid) that
// lie on no item and whose lines along both axes meet items on both sides, which puts them
// strictly inside the points' convex hull. items[0 ... count - 1] are the
// graph's segments and its points on no segment (a == b), indexing points.
// Many holes among many items are tested against the items of their bands
// only: the items that a line through the hole along an axis can meet.
void KeepClearHoles(CallVector<GridPoint>& holes, const GridPoint* points, const Extent* items,
                    std::size_t count);

} // namespace Velquin

#endif
