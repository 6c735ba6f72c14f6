#ifndef VELQUIN_MESH_OUTLINECLEANING_H
#define VELQUIN_MESH_OUTLINECLEANING_H

// The first step of the mesh: the outline's contours as the planar
// straight-line graph that the later steps work on.

#include "mesh/PlaneGeometry.h"
#include "mesh/TriangulationRecords.h"

#include <velquin/GlyphOutline.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// The marker of a graph's first contour; contour c carries kFirstMarker + c.
constexpr int kFirstMarker = 2;

// Which points at one position CleanOutline makes one.
enum class PositionMerging {
    // All of them.
    All,
    // Only a point that repeats the one before it on its contour (or, as a
    // contour's last, its first): the common case, found without a position
    // table. Other points at one position stay apart, for the repair's
    // check to find.
    Repeats,
};

// The triangulator's input for one outline, with the way back to its points.
struct CleanedOutline {
    // memory: where the arrays live (CallMemory.h).
    explicit CleanedOutline(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : input(memory), outlinePointOf(memory), contourSegmentBegin(memory), contourDoubledArea(memory),
          workingIndices(memory)
    {
    }

    // Points, segments and (once AddHolePoints has run) hole points, in
    // outline units. Point and segment markers are 2 + the contour's index.
    TriangulationInput input;
    // Per input point, the first outline point (edge index) at its position.
    CallVector<std::uint32_t> outlinePointOf;
    // Per contour, the index of its first segment; one entry more at the end.
    // A contour's segments follow one another in input.segments.
    CallVector<std::size_t> contourSegmentBegin;
    // Per contour, twice its signed area (counter-clockwise positive).
    CallVector<double> contourDoubledArea;
    // Whether a position is shared by two contours, or met twice by one
    // contour other than as a point repeated right after itself: then the
    // contours are not disjoint simple polygons. PositionMerging::Repeats
    // leaves it false: other points at one position are then apart, and the
    // repair's check turns such a graph away.
    bool pointsShared = false;
    // What the cleaning learnt of input on the way (valid when triangulable).
    GraphFacts facts;
    // False when the outline must not reach the triangulator: fewer than
    // three distinct points, or a coordinate that is not finite.
    bool triangulable = false;
    // CleanOutline's working indices (its position table, then the input
    // point of each edge), in one block so that a call allocates them once;
    // empty for an outline small enough for the stack.
    CallVector<int> workingIndices;
};

// Builds the planar straight-line graph of the outline's contours: the start
// of each edge as a point carrying its contour's marker, one segment per edge
// from its start to the start of the contour's next edge. Points at one
// position become one input point, in the order of their first occurrence,
// and segments of zero length are dropped: the triangulator crashes on
// coincident points and ends the process on fewer than three. An outline
// without coincident points gives exactly its own points and edges. Contour
// ranges that do not lie within edges are skipped. With
// PositionMerging::Repeats only repeated points merge; the result is the same
// for an outline whose other points all lie at positions of their own.
void CleanOutline(const std::vector<GlyphEdge>& edges, const std::vector<std::int32_t>& contourRanges,
                  CleanedOutline& cleaned, PositionMerging merging = PositionMerging::All);

// Read access to the segments of a cleaned graph.
class SegmentView {
public:
    explicit SegmentView(const TriangulationInput& input) : input_(input) {}

    std::size_t Count() const { return input_.segmentMarkers.size(); }
    Point From(std::size_t s) const { return PointAt(input_.segments[2 * s]); }
    Point To(std::size_t s) const { return PointAt(input_.segments[2 * s + 1]); }
    std::size_t Contour(std::size_t s) const
    {
        return static_cast<std::size_t>(input_.segmentMarkers[s] - kFirstMarker);
    }

private:
    Point PointAt(int index) const
    {
        const double* xy = &input_.coordinates[2 * static_cast<std::size_t>(index)];
        return {xy[0], xy[1]};
    }

    const TriangulationInput& input_;
};

} // namespace Velquin

#endif
