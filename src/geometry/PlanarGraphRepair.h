#ifndef VELQUIN_GEOMETRY_PLANARGRAPHREPAIR_H
#define VELQUIN_GEOMETRY_PLANARGRAPHREPAIR_H

// Brings a planar straight-line graph into the shape that the triangulator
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
//   at most kMaxCrossingRounds times;
// - a segment that passes through other points is cut into pieces at them,
//   so that collinear overlapping segments share their pieces;
// - segments of zero length and repeated segments (either direction) go;
// - a hole point is kept only where it lies strictly inside the points'
//   convex hull and on no point or segment.

#include "geometry/TriangleMesher.h"

#include <cstddef>
#include <vector>

namespace Velquin {

struct RepairedGraph {
    // What goes to the triangulator: the repaired points, their markers, the
    // repaired segments with their markers, the kept hole points.
    TriangulationInput input;
    // Per repaired point, its index in the original graph's numbering: the
    // first original point at its grid position, or, for a crossing point,
    // the original point count + its index in addedCoordinates.
    std::vector<int> originalIndexOf;
    // The crossing points, x, y each, in the original graph's units.
    std::vector<double> addedCoordinates;
};

// Rounds of cutting crossing segments before the graph is given up.
constexpr int kMaxCrossingRounds = 8;
// Crossing points before the graph is given up.
constexpr std::size_t kMaxCrossingPoints = 1 << 16;
// Point-on-segment and segment-pair tests before the graph is given up
// (about a tenth of a second); the glyphs of DejaVu Sans and Serif, Inter
// and TeX Gyre Heros need at most 25 000.
constexpr std::size_t kMaxRepairTests = std::size_t{1} << 26;

// Repairs input into repaired. Returns false when the result must not reach
// the triangulator: a coordinate that is not finite, fewer than three
// distinct points, all points on one line (no triangle possible), or
// crossings that do not settle within the limits above.
bool RepairPlanarGraph(const TriangulationInput& input, RepairedGraph& repaired);

} // namespace Velquin

#endif
