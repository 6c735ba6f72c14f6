#ifndef VELQUIN_MESH_PLANARGRAPHREPAIR_H
#define VELQUIN_MESH_PLANARGRAPHREPAIR_H

// The third step of the mesh, between the hole points and the triangulator:
// brings a planar straight-line graph into the shape that the triangulator
// handles. Triangle computes the points where segments cross in floating
// point and inserts them into a mesh that it then walks with exact tests;
// where those rounded points land on other points or segments, or segments
// overlap or pass through points, it prints an internal error and ends the
// process, recurses until the stack overflows, or walks forever. Its hole
// carving dereferences null when a hole point lies outside the mesh but
// inside its bounding box. Found by fuzzing; each case is removed here, with
// exact integer tests:
// - coordinates are rounded to a grid of 2^24 steps across the graph's
//   largest coordinate, so that every orientation test is exact in 64-bit
//   integers. Whole numbers below 2^24 in magnitude (every outline FreeType
//   gives) stay exactly as they are;
// - points at one grid position become one point;
// - segments that cross are cut at their crossing point, rounded to the
//   grid, which becomes a point of its own (the triangulator then never
//   computes a crossing itself); this repeats until no two segments cross,
//   at most kMaxCrossingRounds times (CrossingRepair.h);
// - a segment that passes through other points is cut into pieces at them,
//   so that collinear overlapping segments share their pieces;
// - segments of zero length and repeated segments (either direction) go;
// - a hole point is kept only where it lies on no point or segment and the
//   lines through it along both axes meet segments on both sides of it,
//   which puts it strictly inside the points' convex hull.
//
// The normal case, an outline in whole numbers below 2^24 whose segments
// neither cross nor touch but at shared endpoints, needs none of this; it is
// recognised with one sweep over the segments sorted by their x extent and
// handed through as it is (UnchangedGraphCheck.h).

#include "mesh/TriangulationRecords.h"
#include "mesh/UnchangedGraphCheck.h"

#include <cstddef>
#include <vector>

namespace Velquin {

struct RepairedGraph {
    // memory: where the arrays live (CallMemory.h).
    explicit RepairedGraph(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : input(memory), originalIndexOf(memory), addedCoordinates(memory), scratch(memory)
    {
    }

    // True when the graph needed no repair: the triangulator gets the
    // original graph's points and segments as they are, with the hole points
    // of input.holes. The rest of input, originalIndexOf and
    // addedCoordinates are then empty.
    bool unchanged = false;
    // What goes to the triangulator: the repaired points, their markers, the
    // repaired segments with their markers, the kept hole points.
    TriangulationInput input;
    // Per repaired point, its index in the original graph's numbering: the
    // first original point at its grid position, or, for a crossing point,
    // the original point count + its index in addedCoordinates.
    CallVector<int> originalIndexOf;
    // The crossing points, x, y each, in the original graph's units.
    CallVector<double> addedCoordinates;
    RepairScratch scratch;
};

// Point-on-segment and segment-pair tests, those of the check for a graph
// that needs no repair included, before the graph is given up (about a
// tenth of a second); the glyphs of DejaVu Sans and Serif, Inter and TeX
// Gyre Heros need at most 25 000.
constexpr std::size_t kMaxRepairTests = std::size_t{1} << 26;

enum class RepairScope {
    // Whatever the graph needs.
    Full,
    // Nothing: a graph that needs a repair gives false.
    OnlyIfUnchanged,
};

// Repairs input into repaired. Returns false when the result must not reach
// the triangulator: a coordinate that is not finite, fewer than three
// distinct points, all points on one line (no triangle possible), or
// crossings that do not settle within the limits of CrossingRepair.h and
// kMaxRepairTests; with RepairScope::OnlyIfUnchanged, also when the graph
// needs any repair. facts, when given, must hold for input; the repair then
// does not test them again.
bool RepairPlanarGraph(const TriangulationInput& input, RepairedGraph& repaired,
                       RepairScope scope = RepairScope::Full, const GraphFacts* facts = nullptr);

// The graph that goes to the triangulator after RepairPlanarGraph(original,
// repaired) returned true: original itself when it needed no repair, else
// repaired.input. Its hole points are always repaired.input.holes.
const TriangulationInput& TriangulatorGraphOf(const TriangulationInput& original, const RepairedGraph& repaired);

// The whole graph that the triangulator is given, as one record (a copy, for
// tests and benchmarks).
TriangulationInput TriangulatorGraph(const TriangulationInput& original, const RepairedGraph& repaired);

// Renumbers, in place, the triangulator's output over the repaired graph
// into original's numbering: repaired point k becomes originalIndexOf[k],
// the repair's crossing points come first among the added points, then the
// triangulator's own.
void MapToOriginalGraph(const TriangulationInput& original, const RepairedGraph& repaired,
                        TriangulationOutput& output);

} // namespace Velquin

#endif
