#ifndef VELQUIN_BENCH_BARETRIANGLE_H
#define VELQUIN_BENCH_BARETRIANGLE_H

#include "geometry/TriangulationRecords.h"

// One triangulate("pzQ") call on an input that is already cleaned, with
// nothing around it but freeing the arrays it returns: the floor for the
// library's mesh step. Returns the number of triangles.
namespace VelquinBench {

int BareTriangulate(const Velquin::TriangulationInput& input);

} // namespace VelquinBench

#endif
