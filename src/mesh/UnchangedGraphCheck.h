#ifndef VELQUIN_MESH_UNCHANGEDGRAPHCHECK_H
#define VELQUIN_MESH_UNCHANGEDGRAPHCHECK_H

// The repair's fast path: recognises the normal graph, an outline in whole
// numbers below 2^24 whose segments neither cross nor touch but at shared
// endpoints, which the triangulator can take as it is.

#include "mesh/CallMemory.h"
#include "mesh/PlaneGeometry.h"
#include "mesh/TriangulationRecords.h"
#include "mesh/WorkBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {

// Working arrays of the check. They live in the RepairedGraph of one call,
// in one block: a glyph's check would otherwise allocate three times, which
// costs about as much as its sort. The block is the caller's stack buffer
// (local, localBytes) when they fit there, else a new one; either way the
// arrays are valid only within the RepairPlanarGraph call that set it.
struct RepairScratch {
    explicit RepairScratch(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : holes(memory) {}

    unsigned char* local = nullptr;
    std::size_t localBytes = 0;
    // The grid position of each point.
    GridPoint* points = nullptr;
    std::size_t pointCount = 0;
    // The items (segments, then points on no segment as a == b), then the
    // same items sorted by lowX (the sweep reads those in order, with no
    // indirection).
    Extent* items = nullptr;
    // Per point, whether a segment ends there; then the items' sort keys.
    std::uint64_t* byLowX = nullptr;
    std::unique_ptr<unsigned char[]> block;
    CallVector<GridPoint> holes;
};

enum class GraphCheck { Unchanged, Repair, GiveUp };

// The check for a graph that needs none of the repairs, for coordinates
// that are whole numbers below 2^24 in magnitude, scaled to the grid by
// 2^shift (exactly). Every contact that a repair mends lies where two
// items' boxes meet, so a sweep over the items sorted by their low x, each
// tested against those that start within its x extent, finds it. On
// Unchanged, scratch.points holds the grid positions, scratch.items the
// items (then their sorted copy) and itemCount the count of items.
// segmentsWellFormed: GraphFacts::segmentsWellFormed holds for input, and
// the check does not test it again.
GraphCheck CheckWithoutRepair(const TriangulationInput& input, int shift, bool segmentsWellFormed,
                              WorkBudget& budget, RepairScratch& scratch, std::size_t& itemCount);

} // namespace Velquin

#endif
