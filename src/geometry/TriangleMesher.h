#ifndef VELQUIN_GEOMETRY_TRIANGLEMESHER_H
#define VELQUIN_GEOMETRY_TRIANGLEMESHER_H

// The one layer over the Triangle library. Only TriangleMesher.cpp includes
// triangle.h (it defines REAL, VOID and INT_PTR, and must not meet windows.h);
// everything else speaks in the plain records of TriangulationRecords.h.

#include "geometry/TriangulationRecords.h"

#include <vector>

namespace Velquin {

// The triangulator's switches: a planar straight-line graph (p), indices
// from 0 (z), nothing printed (Q), no output points, segments or boundary
// markers (N, P, B: the mesh needs the triangles only), and only vertical
// cuts in its divide and conquer (l), which costs fewer instructions on
// point sets as small as a glyph's. The triangles cover the same area as
// with "pzQ"; where four or more points lie on one circle, the diagonals
// chosen may differ.
constexpr char kTriangulatorSwitches[] = "pzQNPBl";

// Calls the triangulator with kTriangulatorSwitches on graph's points and
// segments and the given hole points (graph.holes is not read), copies the
// triangles and any points that it added out into output, and releases every
// array it allocated. graph must meet TriangulationInput's preconditions.
// Returns false, with output empty, when the triangulator gave up
// (TriangulatorGuard.h).
bool RunTriangulator(const TriangulationInput& graph, const CallVector<double>& holes,
                     TriangulationOutput& output);

} // namespace Velquin

#endif
