#ifndef VELQUIN_MESH_TRIANGLEMESHER_H
#define VELQUIN_MESH_TRIANGLEMESHER_H

// The one layer over the Triangle library. Only TriangleMesher.cpp includes
// triangle.h (it defines REAL, VOID and INT_PTR, and must not meet windows.h);
// everything else speaks in the plain records of TriangulationRecords.h.

#include "mesh/TriangulationRecords.h"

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
// The same with X: orientation and in-circle tests in plain double
// arithmetic instead of the triangulator's exact arithmetic, whose adaptive
// tests take their slow path on the many collinear and cocircular points of
// a glyph (axis-aligned stems, symmetric curves): nearly a fifth of the
// call's instructions at 48 pixels. Only for a graph where the plain tests
// are exact (PlainArithmeticIsExact), so that every decision, and so the
// mesh, is the same as without X.
constexpr char kPlainArithmeticSwitches[] = "pzQNPBlX";

// The largest extent D (high minus low, along either axis) of whole-number
// points for which the plain in-circle test is exact. Its three terms are
// each a squared distance (at most 2 D^2) times a cross product of two
// differences, which is twice the area of a triangle within the points' box
// (at most D^2); every value on the way is a whole number of magnitude at
// most 6 D^4, which a double holds exactly up to 2^53. The orientation test
// is one such cross product.
constexpr double kPlainExactExtent = 6224.0;

// Whether plain double arithmetic gives every orientation and in-circle test
// the triangulator makes on this graph its exact sign: all points at whole
// numbers below 2^24 in magnitude within kPlainExactExtent, and the hole
// points (x, y each), which only meet orientation tests, on a grid fine
// enough that their differences from the points and those differences'
// products stay exact. That holds for a graph without crossing segments
// only: the triangulator computes crossing points in floating point, and the
// repaired graph that reaches it has none.
// facts, when given, must hold for graph; its points are then not scanned.
bool PlainArithmeticIsExact(const TriangulationInput& graph, const CallVector<double>& holes,
                            const GraphFacts* facts = nullptr);

// kPlainArithmeticSwitches where PlainArithmeticIsExact, else
// kTriangulatorSwitches.
const char* TriangulatorSwitchesFor(const TriangulationInput& graph, const CallVector<double>& holes,
                                    const GraphFacts* facts = nullptr);

// Calls the triangulator with TriangulatorSwitchesFor(graph, holes, facts) on
// graph's points and segments and the given hole points (graph.holes is not
// read), copies the triangles and any points that it added out into output,
// and releases every array it allocated. graph must meet
// TriangulationInput's preconditions. Returns false, with output empty, when
// the triangulator gave up (TriangulatorGuard.h).
bool RunTriangulator(const TriangulationInput& graph, const CallVector<double>& holes,
                     TriangulationOutput& output, const GraphFacts* facts = nullptr);

// RunTriangulator with the given switches (kTriangulatorSwitches or
// kPlainArithmeticSwitches) in place of TriangulatorSwitchesFor's choice.
bool RunTriangulatorWith(const char* switches, const TriangulationInput& graph, const CallVector<double>& holes,
                         TriangulationOutput& output);

} // namespace Velquin

#endif
