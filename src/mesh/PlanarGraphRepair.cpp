#include "mesh/PlanarGraphRepair.h"

#include "mesh/CrossingRepair.h"
#include "mesh/HoleClearance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Velquin {
namespace {

// Between the graph's units and the grid: a graph whose largest magnitude
// lies in [2^e, 2^(e + 1)) is scaled by 2^(23 - e), which keeps it within
// 2^24 and scales whole numbers below 2^24 by a power of two >= 1.
class GridScale {
public:
    explicit GridScale(double largest)
        : shift_(23 - std::ilogb(largest)), scalesByProduct_(shift_ >= -1022 && shift_ <= 1022),
          up_(scalesByProduct_ ? std::ldexp(1.0, shift_) : 0.0),
          down_(scalesByProduct_ ? std::ldexp(1.0, -shift_) : 0.0)
    {
    }

    int Shift() const { return shift_; }
    std::int64_t ToGrid(double v) const { return std::llround(scalesByProduct_ ? v * up_ : std::ldexp(v, shift_)); }
    double FromGrid(std::int64_t v) const
    {
        return scalesByProduct_ ? static_cast<double>(v) * down_ : std::ldexp(static_cast<double>(v), -shift_);
    }

private:
    int shift_;
    // Multiplying by a power of two that is a normal double rounds exactly
    // as ldexp does, without the call.
    bool scalesByProduct_;
    double up_;
    double down_;
};

// The largest magnitude among the coordinates, and whether all of them are
// whole numbers below 2^24; false for a coordinate that is not finite.
bool ScanCoordinates(const CallVector<double>& coordinates, double& largest, bool& whole)
{
    largest = 0.0;
    whole = true;
    for (const double c : coordinates) {
        const double magnitude = std::fabs(c);
        // A magnitude below the limit is finite; only the others need the test.
        if (magnitude < static_cast<double>(kGridLimit)) {
            // No branch per coordinate: nearly every outline is whole.
            whole &= static_cast<double>(static_cast<std::int32_t>(c)) == c;
        } else if (!std::isfinite(c)) {
            return false;
        } else {
            whole = false;
        }
        largest = std::max(largest, magnitude);
    }
    return true;
}

// The hole points that are finite and within the graph's largest
// coordinate, on the grid.
void HolesOnGrid(const CallVector<double>& holes, double largest, const GridScale& scale,
                 CallVector<GridPoint>& onGrid)
{
    onGrid.clear();
    onGrid.reserve(holes.size() / 2);
    for (std::size_t h = 0; h + 1 < holes.size(); h += 2) {
        const double x = holes[h];
        const double y = holes[h + 1];
        if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= largest && std::fabs(y) <= largest) {
            onGrid.push_back({scale.ToGrid(x), scale.ToGrid(y)});
        }
    }
}

// Keeps the hole points that are clear of the items, in the graph's units.
void KeepHoles(const CallVector<double>& holes, double largest, const GridScale& scale, const GridPoint* points,
               const Extent* items, std::size_t itemCount, RepairScratch& scratch, CallVector<double>& kept)
{
    HolesOnGrid(holes, largest, scale, scratch.holes);
    KeepClearHoles(scratch.holes, points, items, itemCount);
    kept.reserve(kept.size() + 2 * scratch.holes.size());
    for (const GridPoint& hole : scratch.holes) {
        kept.push_back(scale.FromGrid(hole.x));
        kept.push_back(scale.FromGrid(hole.y));
    }
}

void ClearKeepingCapacity(TriangulationInput& input)
{
    input.coordinates.clear();
    input.pointMarkers.clear();
    input.segments.clear();
    input.segmentMarkers.clear();
    input.holes.clear();
}

// The graph on the grid, its crossings settled; false when it has fewer than
// three points, all on one line, or its crossings do not settle. whole: every
// coordinate is a whole number below 2^24.
bool SettleOnGrid(const TriangulationInput& input, bool whole, const GridScale& scale, WorkBudget& budget,
                  GridPoints& grid, std::vector<GraphSegment>& segments)
{
    const int count = input.PointCount();
    std::vector<int> gridIndexOf(static_cast<std::size_t>(count));
    // Whole numbers below 2^24 scale by 2^shift, 0 <= shift <= 23, exactly:
    // that is what the rounding gives, without its call.
    const std::int64_t step = whole ? std::int64_t{1} << scale.Shift() : 0;
    auto toGrid = [&](double v) { return whole ? static_cast<std::int64_t>(v) * step : scale.ToGrid(v); };
    for (int i = 0; i < count; ++i) {
        gridIndexOf[i] = grid.At({toGrid(input.coordinates[2 * i]), toGrid(input.coordinates[2 * i + 1])}, i);
    }
    // Headroom for the pieces of the first round's cuts.
    segments.reserve(input.segments.size() / 2 + input.segments.size() / 16 + 16);
    for (std::size_t s = 0; s + 1 < input.segments.size(); s += 2) {
        const int a = input.segments[s];
        const int b = input.segments[s + 1];
        if (a >= 0 && b >= 0 && a < count && b < count) {
            const std::size_t index = s / 2;
            const int marker = index < input.segmentMarkers.size() ? input.segmentMarkers[index] : 0;
            segments.push_back({gridIndexOf[a], gridIndexOf[b], marker});
        }
    }
    return grid.points.size() >= 3 && !AllOnOneLine(grid.points.data(), grid.points.size()) && SettleCrossings(grid, segments, budget);
}

// Writes the settled graph, in the original graph's units, into repaired.
void WriteRepairedGraph(const TriangulationInput& input, const GridScale& scale, const GridPoints& grid,
                        const std::vector<GraphSegment>& segments, RepairedGraph& repaired)
{
    TriangulationInput& out = repaired.input;
    const int count = input.PointCount();
    const std::size_t points = grid.points.size();
    // Sized once and written through pointers: a push_back per value tests
    // the capacity each time.
    out.coordinates.resize(2 * points);
    out.pointMarkers.resize(points);
    repaired.originalIndexOf.resize(points);
    double* coordinates = out.coordinates.data();
    int* markers = out.pointMarkers.data();
    int* originalIndexOf = repaired.originalIndexOf.data();
    const std::size_t inputMarkers = input.pointMarkers.size();
    repaired.addedCoordinates.reserve(
        2 * static_cast<std::size_t>(std::count(grid.originalIndexOf.begin(), grid.originalIndexOf.end(), -1)));
    for (std::size_t k = 0; k < points; ++k) {
        const GridPoint& p = grid.points[k];
        const double x = scale.FromGrid(p.x);
        const double y = scale.FromGrid(p.y);
        coordinates[2 * k] = x;
        coordinates[2 * k + 1] = y;
        int original = grid.originalIndexOf[k];
        int marker = 0;
        if (original < 0) {
            original = count + static_cast<int>(repaired.addedCoordinates.size() / 2);
            repaired.addedCoordinates.push_back(x);
            repaired.addedCoordinates.push_back(y);
        } else if (static_cast<std::size_t>(original) < inputMarkers) {
            marker = input.pointMarkers[original];
        }
        markers[k] = marker;
        originalIndexOf[k] = original;
    }
    out.segments.resize(2 * segments.size());
    out.segmentMarkers.resize(segments.size());
    int* ends = out.segments.data();
    int* segmentMarkers = out.segmentMarkers.data();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        ends[2 * s] = segments[s].a;
        ends[2 * s + 1] = segments[s].b;
        segmentMarkers[s] = segments[s].marker;
    }
}

// The items of the hole test for a repaired graph: its segments, then its
// points on no segment as segments from the point to itself.
std::vector<Extent> ItemsOf(const GridPoints& grid, const std::vector<GraphSegment>& segments)
{
    std::vector<Extent> items;
    items.reserve(segments.size());
    auto add = [&](int a, int b) { items.push_back(BoxOf(grid.points.data(), a, b)); };
    std::vector<unsigned char> onSegment(grid.points.size(), 0);
    for (const GraphSegment& s : segments) {
        onSegment[s.a] = onSegment[s.b] = 1;
        add(s.a, s.b);
    }
    for (std::size_t k = 0; k < grid.points.size(); ++k) {
        if (!onSegment[k]) {
            add(static_cast<int>(k), static_cast<int>(k));
        }
    }
    return items;
}

// The full repair, for a graph that the no-repair check turned away or whose
// coordinates are not all whole numbers below 2^24.
bool RepairOnGrid(const TriangulationInput& input, double largest, bool whole, const GridScale& scale,
                  WorkBudget& budget, RepairedGraph& repaired)
{
    GridPoints grid(static_cast<std::size_t>(input.PointCount()));
    std::vector<GraphSegment> segments;
    if (!SettleOnGrid(input, whole, scale, budget, grid, segments)) {
        return false;
    }
    WriteRepairedGraph(input, scale, grid, segments, repaired);
    const std::vector<Extent> items = ItemsOf(grid, segments);
    KeepHoles(input.holes, largest, scale, grid.points.data(), items.data(), items.size(), repaired.scratch,
              repaired.input.holes);
    return true;
}

} // namespace

bool RepairPlanarGraph(const TriangulationInput& input, RepairedGraph& repaired, RepairScope scope,
                       const GraphFacts* facts)
{
    ClearKeepingCapacity(repaired.input);
    repaired.unchanged = false;
    repaired.originalIndexOf.clear();
    repaired.addedCoordinates.clear();

    const int count = input.PointCount();
    if (count < 3 || input.coordinates.size() != 2 * static_cast<std::size_t>(count)) {
        return false;
    }
    double largest = facts != nullptr ? facts->largest : 0.0;
    bool whole = facts != nullptr && facts->whole;
    if ((facts == nullptr && !ScanCoordinates(input.coordinates, largest, whole)) || largest == 0.0) {
        return false;
    }
    const GridScale scale(largest);
    WorkBudget budget(kMaxRepairTests);
    // The check's arrays for an outline of up to about 120 points (nearly
    // every glyph); larger ones go to the heap.
    alignas(std::max_align_t) unsigned char localScratch[16384];
    repaired.scratch.local = localScratch;
    repaired.scratch.localBytes = sizeof localScratch;
    if (whole) {
        std::size_t itemCount = 0;
        const bool segmentsWellFormed = facts != nullptr && facts->segmentsWellFormed;
        const GraphCheck check =
            CheckWithoutRepair(input, scale.Shift(), segmentsWellFormed, budget, repaired.scratch, itemCount);
        if (check == GraphCheck::GiveUp) {
            return false;
        }
        if (check == GraphCheck::Unchanged) {
            // The graph goes to the triangulator as it is: the grid positions
            // are its own coordinates times 2^shift, exactly.
            const RepairScratch& scratch = repaired.scratch;
            if (AllOnOneLine(scratch.points, scratch.pointCount)) {
                return false;
            }
            KeepHoles(input.holes, largest, scale, scratch.points, scratch.items, itemCount,
                      repaired.scratch, repaired.input.holes);
            repaired.unchanged = true;
            return true;
        }
    }
    if (scope == RepairScope::OnlyIfUnchanged) {
        return false;
    }
    return RepairOnGrid(input, largest, whole, scale, budget, repaired);
}

const TriangulationInput& TriangulatorGraphOf(const TriangulationInput& original, const RepairedGraph& repaired)
{
    return repaired.unchanged ? original : repaired.input;
}

TriangulationInput TriangulatorGraph(const TriangulationInput& original, const RepairedGraph& repaired)
{
    if (!repaired.unchanged) {
        return repaired.input;
    }
    TriangulationInput graph = original;
    graph.holes = repaired.input.holes;
    return graph;
}

void MapToOriginalGraph(const TriangulationInput& original, const RepairedGraph& repaired,
                        TriangulationOutput& output)
{
    const int repairedPoints = TriangulatorGraphOf(original, repaired).PointCount();
    if (!repaired.unchanged || !output.addedPoints.empty()) {
        const int firstOwnAdded = original.PointCount() + static_cast<int>(repaired.addedCoordinates.size() / 2);
        for (std::uint32_t& vertex : output.triangles) {
            const int index = static_cast<int>(vertex);
            vertex = static_cast<std::uint32_t>(
                index < repairedPoints
                    ? (repaired.unchanged ? index : repaired.originalIndexOf[static_cast<std::size_t>(index)])
                    : firstOwnAdded + (index - repairedPoints));
        }
    }
    output.addedPoints.insert(output.addedPoints.begin(), repaired.addedCoordinates.begin(),
                              repaired.addedCoordinates.end());
}

} // namespace Velquin
