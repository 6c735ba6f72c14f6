#ifndef VELQUIN_MESH_CROSSINGREPAIR_H
#define VELQUIN_MESH_CROSSINGREPAIR_H

// The full repair of a planar straight-line graph on the grid, for the
// graphs that the no-repair check turns away (PlanarGraphRepair.h says what
// it mends and why).

#include "mesh/KeyIndexTable.h"
#include "mesh/PlaneGeometry.h"
#include "mesh/WorkBudget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// Rounds of cutting crossing segments before the graph is given up.
constexpr int kMaxCrossingRounds = 8;
// Crossing points before the graph is given up.
constexpr std::size_t kMaxCrossingPoints = 1 << 16;

// A segment of the graph being repaired, with its contour's marker.
struct GraphSegment {
    int a;
    int b;
    int marker;
};

// The points of the repaired graph: one per grid position.
class GridPoints {
public:
    explicit GridPoints(std::size_t expected) : atPosition_(expected)
    {
        points.reserve(expected);
        originalIndexOf.reserve(expected);
    }

    // The index of the point at p, made with the given original index if
    // there is none yet (-1 for a crossing point).
    int At(const GridPoint& p, int originalIndex)
    {
        const std::uint64_t key = static_cast<std::uint64_t>(p.x + kGridLimit) << 32 |
                                  static_cast<std::uint64_t>(p.y + kGridLimit);
        const auto [index, inserted] = atPosition_.FindOrInsert(key, static_cast<int>(points.size()));
        if (inserted) {
            points.push_back(p);
            originalIndexOf.push_back(originalIndex);
        }
        return index;
    }

    std::vector<GridPoint> points;
    std::vector<int> originalIndexOf;

private:
    KeyIndexTable atPosition_;
};

// Cuts segments at the points on their interiors and crossing segments at
// their crossing points (rounded to the grid, each a new point) until no two
// segments cross or touch but at shared endpoints; drops segments of zero
// length and repeats. False when that does not settle within
// kMaxCrossingRounds rounds and kMaxCrossingPoints points, or the budget
// runs out.
bool SettleCrossings(GridPoints& grid, std::vector<GraphSegment>& segments, WorkBudget& budget);

} // namespace Velquin

#endif
