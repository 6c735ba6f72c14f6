#ifndef VELQUIN_MESH_TRIANGULATIONRECORDS_H
#define VELQUIN_MESH_TRIANGULATIONRECORDS_H

// The records that the steps of the mesh hand one another: a planar
// straight-line graph going towards the triangulator, and the triangles
// coming back. Plain data, owned by no step.

#include "mesh/CallMemory.h"

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace Velquin {

// A planar straight-line graph, in outline units (26.6 as double, 64 = 1
// pixel, y up).
//
// What the triangulator needs to terminate, which the cleaning and the
// repair establish: at least three distinct points, no two points at one
// position, every coordinate finite, no segment from a point to itself, and
// every segment index below the point count.
struct TriangulationInput {
    // memory: where the arrays live (CallMemory.h).
    explicit TriangulationInput(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : coordinates(memory), pointMarkers(memory), segments(memory), segmentMarkers(memory), holes(memory)
    {
    }

    CallVector<double> coordinates;    // x, y per point
    CallVector<int> pointMarkers;      // one per point
    CallVector<int> segments;          // two point indices per segment
    CallVector<int> segmentMarkers;    // one per segment
    CallVector<double> holes;          // x, y per hole point

    int PointCount() const { return static_cast<int>(pointMarkers.size()); }
};

// A corner of a box around a graph's points, in outline units.
struct GraphCorner {
    double x = 0.0;
    double y = 0.0;
};

// What the maker of a TriangulationInput knows of it, so that the repair
// need not find it out again.
struct GraphFacts {
    // The largest magnitude among the coordinates, every one of them finite.
    double largest = 0.0;
    // Whether every coordinate is a whole number below 2^24 in magnitude.
    bool whole = false;
    // A box around every point: its low and high corner (x, y each).
    GraphCorner low;
    GraphCorner high;
    // Whether every segment joins two points at different positions, both
    // indices below the point count, and every point lies on a segment.
    bool segmentsWellFormed = false;
};

// Triangles over a graph's points.
struct TriangulationOutput {
    // Three point indices per triangle, counter-clockwise. Indices below the
    // graph's point count name its points; the others name addedPoints.
    // Unsigned, as the mesh's indices are, so that the steps after can map
    // them in place and keep the array.
    std::vector<std::uint32_t> triangles;
    // Points inserted where segments cross, x, y each (index PointCount() + i
    // is entry i).
    std::vector<double> addedPoints;
};

} // namespace Velquin

#endif
