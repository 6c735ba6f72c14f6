#ifndef VELQUIN_BENCH_BARETRIANGLE_H
#define VELQUIN_BENCH_BARETRIANGLE_H

#include "mesh/TriangulationRecords.h"

// One triangulate call on an input that is already cleaned, with nothing
// around it but freeing the arrays it returns: the floor for the library's
// mesh step. switches: "pzQ" (planar straight-line graph, indices from 0,
// quiet), the plain call, or the library's own (TriangulatorSwitchesFor), as
// the writable string that Triangle's interface asks for (it only reads it).
// Returns the number of triangles.
namespace VelquinBench {

int BareTriangulate(const Velquin::TriangulationInput& input, char* switches);

} // namespace VelquinBench

#endif
