#ifndef VELQUIN_GEOMETRY_CROSSINGREPAIR_H
#define VELQUIN_GEOMETRY_CROSSINGREPAIR_H

// The full repair of a planar straight-line graph on the grid, for the
// graphs that the no-repair check turns away (PlanarGraphRepair.h says what
// it mends and why).

#include "geometry/PlaneGeometry.h"
#include "geometry/WorkBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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

// An open-addressing table from 64-bit keys to indices, with linear
// probing: the repair looks up a key per point and per segment, and a table
// of nodes would allocate for each. kNoKey is never a key.
class KeyIndexTable {
public:
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

    explicit KeyIndexTable(std::size_t expected = 0) { Reset(expected); }

    // Empties the table, with room for expected keys before it grows; keeps
    // its block when that is large enough.
    void Reset(std::size_t expected);

    // The index stored under key, and false; or, when there is none, stores
    // index under it and gives it back with true.
    std::pair<int, bool> FindOrInsert(std::uint64_t key, int index)
    {
        if (2 * (count_ + 1) > capacity_) {
            Grow();
        }
        for (std::size_t slot = SlotOf(key, capacity_ - 1);; slot = (slot + 1) & (capacity_ - 1)) {
            Slot& at = slots_[slot];
            if (at.key == key) {
                return {at.index, false};
            }
            if (at.key == kNoKey) {
                at = {key, index};
                ++count_;
                return {index, true};
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        int index;
    };

    static std::size_t SlotOf(std::uint64_t key, std::size_t mask)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    void Grow();

    // Keys and indices side by side: a probe reads one cache line. Every
    // byte of an empty slot is 0xff, so that emptying is one fill.
    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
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

// Whether every point lies on one line (points at one position all do).
bool AllOnOneLine(const GridPoint* points, std::size_t count);

} // namespace Velquin

#endif
