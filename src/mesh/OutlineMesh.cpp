#include "mesh/OutlineMesh.h"

#include "mesh/HolePoints.h"
#include "mesh/OutlineCleaning.h"
#include "mesh/PlanarGraphRepair.h"
#include "mesh/TriangleFilters.h"
#include "mesh/TriangleMesher.h"

#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velquin {
namespace {

// The triangles' indices, in the cleaned graph's numbering, as the
// outline's: input point k is the first outline point at its position, and
// the added points follow the outline's points.
void MapToOutlinePoints(const CleanedOutline& cleaned, std::size_t outlinePointCount,
                        std::vector<std::uint32_t>& triangles)
{
    const auto inputPoints = static_cast<std::uint32_t>(cleaned.input.PointCount());
    const auto firstAdded = static_cast<std::uint32_t>(outlinePointCount);
    const std::uint32_t* outlinePointOf = cleaned.outlinePointOf.data();
    // The usual outline has no points at one position and its contours in
    // the order of its edges: then input point k is outline point k, the
    // added points follow at once, and the map is the identity. Checking that
    // reads each point once; mapping reads each triangle's three.
    if (inputPoints == firstAdded) {
        std::uint32_t k = 0;
        while (k < inputPoints && outlinePointOf[k] == k) {
            ++k;
        }
        if (k == inputPoints) {
            return;
        }
    }
    for (std::uint32_t& index : triangles) {
        index = index < inputPoints ? outlinePointOf[index] : firstAdded + (index - inputPoints);
    }
}

// Steps 1 to 3: clean, hole points, repair; false when the graph must not
// reach the triangulator, or, with RepairScope::OnlyIfUnchanged, needs a
// repair.
bool CleanAndRepair(const GlyphOutline& outline, PositionMerging merging, RepairScope scope, CleanedOutline& cleaned,
                    RepairedGraph& repaired)
{
    CleanOutline(outline.edges, outline.contourRanges, cleaned, merging);
    if (!cleaned.triangulable) {
        return false;
    }
    AddHolePoints(outline, cleaned);
    return RepairPlanarGraph(cleaned.input, repaired, scope, &cleaned.facts);
}

} // namespace

OutlineTriangulation TriangulateOutline(const GlyphOutline& outline)
{
    OutlineTriangulation result;
    // Edge k starts at point k; a record whose edges do not match its points
    // has no triangulation that names its points.
    if (outline.edges.size() != outline.points.size()) {
        return result;
    }
    // Nearly every outline has no two points at one position other than a
    // point repeated right after itself, and the repair's check would find
    // any other: the first round cleans without looking for them. Whatever
    // that round does not hand through unchanged goes through the whole
    // cleaning, as if the first round had not run.
    CallMemory memory;
    CleanedOutline cleaned(memory.Resource());
    RepairedGraph repaired(memory.Resource());
    if (!CleanAndRepair(outline, PositionMerging::Repeats, RepairScope::OnlyIfUnchanged, cleaned, repaired) &&
        !CleanAndRepair(outline, PositionMerging::All, RepairScope::Full, cleaned, repaired)) {
        return result;
    }
    TriangulationOutput output;
    // The facts of the cleaning hold for the graph that needed no repair.
    const GraphFacts* facts = repaired.unchanged ? &cleaned.facts : nullptr;
    if (!RunTriangulator(TriangulatorGraphOf(cleaned.input, repaired), repaired.input.holes, output, facts)) {
        return result;
    }
    MapToOriginalGraph(cleaned.input, repaired, output);

    if (!CoversOnlyFilledRegions(outline, cleaned, repaired.unchanged, repaired.input.holes.size() / 2)) {
        RemoveUnfilledTriangles(cleaned, output);
    }
    if (!output.addedPoints.empty()) {
        RemoveTrianglesFlattenedByRounding(cleaned.input, output);
    }

    MapToOutlinePoints(cleaned, outline.points.size(), output.triangles);
    result.indices = std::move(output.triangles);
    result.addedPoints = std::move(output.addedPoints);
    return result;
}

bool VFontFT::CharTo3DMesh(const std::shared_ptr<VFontChar>& character, float divisor,
                           std::vector<vqk::Vector3>& vertices, std::vector<unsigned int>& indices)
{
    if (!character) {
        return false;
    }
    const std::shared_ptr<GlyphOutline>& outline = character->outline;
    if (!outline || outline->points.empty() || divisor == 0.0f || !std::isfinite(divisor)) {
        return false;
    }
    OutlineTriangulation mesh = TriangulateOutline(*outline);

    // Everything that can fail is done; only now do the caller's vectors
    // change. Grow geometrically: callers append many characters to one
    // vector, and an exact reserve per call would copy it every time.
    const std::size_t addedCount = mesh.addedPoints.size() / 2;
    const std::size_t needed = vertices.size() + outline->points.size() + addedCount;
    if (needed > vertices.capacity()) {
        vertices.reserve(std::max(needed, 2 * vertices.capacity()));
    }
    for (const vqk::Vector2& p : outline->points) {
        vertices.emplace_back(p.x / divisor, p.y / divisor, 0.0f);
    }
    for (std::size_t i = 0; i < addedCount; ++i) {
        vertices.emplace_back(static_cast<float>(mesh.addedPoints[2 * i]) / divisor,
                              static_cast<float>(mesh.addedPoints[2 * i + 1]) / divisor, 0.0f);
    }
    static_assert(std::is_same<unsigned int, std::uint32_t>::value,
                  "the index vector holds unsigned 32-bit integers");
    indices.swap(mesh.indices);
    return true;
}

} // namespace Velquin
