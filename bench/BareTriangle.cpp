#include "BareTriangle.h"

#include <triangle.h>

#include <cstdlib>

namespace VelquinBench {

int BareTriangulate(const Velquin::TriangulationInput& input, char* switches)
{
    // Triangle reads the input through non-const pointers; with these
    // switches it writes nothing into the input record's arrays.
    triangulateio in{};
    in.pointlist = const_cast<REAL*>(input.coordinates.data());
    in.pointmarkerlist = const_cast<int*>(input.pointMarkers.data());
    in.numberofpoints = input.PointCount();
    in.segmentlist = const_cast<int*>(input.segments.data());
    in.segmentmarkerlist = const_cast<int*>(input.segmentMarkers.data());
    in.numberofsegments = static_cast<int>(input.segmentMarkers.size());
    in.holelist = const_cast<REAL*>(input.holes.data());
    in.numberofholes = static_cast<int>(input.holes.size() / 2);

    triangulateio out{};
    triangulate(switches, &in, &out, nullptr);
    const int triangles = out.numberoftriangles;
    // out.holelist is the input's array, copied across; it is not Triangle's.
    std::free(out.pointlist);
    std::free(out.pointmarkerlist);
    std::free(out.trianglelist);
    std::free(out.neighborlist);
    std::free(out.segmentlist);
    std::free(out.segmentmarkerlist);
    return triangles;
}

} // namespace VelquinBench
