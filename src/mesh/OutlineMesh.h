#ifndef VELQUIN_MESH_OUTLINEMESH_H
#define VELQUIN_MESH_OUTLINEMESH_H

// The mesh of one outline, CharTo3DMesh's work before it touches the
// caller's vectors. The steps, in the order they run, each in a file of its
// own (OutlineMesh.cpp calls them top to bottom):
//   1. clean         OutlineCleaning.h     the outline as a planar graph
//   2. hole points   HolePoints.h          where the holes are
//   3. repair        PlanarGraphRepair.h   what the triangulator cannot take
//   4. triangulate   TriangleMesher.h      the one call of Triangle
//   5. map back      PlanarGraphRepair.h   repaired numbering to the graph's
//   6. filter        TriangleFilters.h     triangles outside the filled area
//   7. append        OutlineMesh.cpp       graph numbering to the outline's
// Steps 1 to 3 run first in a quick form, which merges only repeated points
// and hands through only a graph that needs no repair; any other outline
// then runs them in full. All of a call's working arrays come from one
// block on the stack (CallMemory.h).

#include <velquin/GlyphOutline.h>

#include <cstdint>
#include <vector>

namespace Velquin {

struct OutlineTriangulation {
    // Three indices per triangle, counter-clockwise. An index k below the
    // outline's point count names outline point k; index count + i names
    // addedPoints[i].
    std::vector<std::uint32_t> indices;
    // Points where segments cross, x, y each, in outline units.
    std::vector<double> addedPoints;
};

// The triangles that cover the outline's filled area (non-zero winding).
// An outline that must not reach the triangulator gives none, as does one
// whose edges do not match its points (only a hand-built record has those).
OutlineTriangulation TriangulateOutline(const GlyphOutline& outline);

} // namespace Velquin

#endif
