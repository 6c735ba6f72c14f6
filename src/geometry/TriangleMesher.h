#ifndef VELQUIN_GEOMETRY_TRIANGLEMESHER_H
#define VELQUIN_GEOMETRY_TRIANGLEMESHER_H

// The one layer over the Triangle library. Only TriangleMesher.cpp includes
// triangle.h (it defines REAL, VOID and INT_PTR, and must not meet windows.h);
// everything else speaks in these plain records.

#include <cstdint>
#include <vector>

namespace Velquin {

// A planar straight-line graph ready for the triangulator, in outline units
// (26.6 as double, 64 = 1 pixel, y up).
//
// Preconditions, which CleanOutline establishes and the triangulator needs to
// terminate: at least three distinct points, no two points at one position,
// every coordinate finite, no segment from a point to itself, and every
// segment index below the point count.
struct TriangulationInput {
    std::vector<double> coordinates;    // x, y per point
    std::vector<int> pointMarkers;      // one per point
    std::vector<int> segments;          // two point indices per segment
    std::vector<int> segmentMarkers;    // one per segment
    std::vector<double> holes;          // x, y per hole point

    int PointCount() const { return static_cast<int>(pointMarkers.size()); }
};

// What the triangulator returns, copied out of its arrays.
struct TriangulationOutput {
    // Three point indices per triangle, counter-clockwise. Indices below the
    // input's point count name input points; the others name addedPoints.
    // Unsigned, as the mesh's indices are, so that the caller can map them in
    // place and keep the array.
    std::vector<std::uint32_t> triangles;
    // Points inserted where segments cross, x, y each: those of the repair,
    // then any of the triangulator's own (index PointCount() + i is entry i).
    std::vector<double> addedPoints;
};

// Calls the triangulator once with the switches "pzQ" (planar straight-line
// graph, indices from 0, nothing printed) and releases every array it
// allocated. The graph is first repaired (PlanarGraphRepair.h): points that
// share a grid position are given as one, whose index the triangles carry
// back as the first of them; crossing segments are cut at their crossing
// points, which come first in addedPoints. A graph left with fewer than three
// points, all on one line, or with crossings that do not settle gives no
// triangles; so does a triangulator that gives up (TriangulatorGuard.h).
void RunTriangulator(const TriangulationInput& input, TriangulationOutput& output);

} // namespace Velquin

#endif
