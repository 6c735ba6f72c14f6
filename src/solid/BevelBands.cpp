// A band of a bevel, the region between two rings, triangulated in the plane
// by the mesh's own pipeline: the rings go in as contours (the inner one
// turned over, so that its region is a hole), and the exact arithmetic and
// the filling rule come with it. No point is added where the rings stay
// apart, so neighbouring bands meet along the rings' own edges.

#include "solid/Bevel.h"

#include "mesh/OutlineMesh.h"

namespace Velquin {

namespace {

// The rings as an outline, in outline units; every grid point is a float
// exactly.
class RingOutline : public GlyphOutline {
public:
    void Add(const GridPaths& ring, bool turnedOver, double unitsPerGrid)
    {
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            const std::uint32_t begin = ring.begin[p];
            const std::uint32_t end = ring.begin[p + 1];
            const auto first = static_cast<std::int32_t>(points.size());
            double doubledArea = 0.0;
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::uint32_t source = turnedOver ? begin + (end - 1 - i) : i;
                points.emplace_back(static_cast<float>(ring.xy[2 * source] * unitsPerGrid),
                                    static_cast<float>(ring.xy[2 * source + 1] * unitsPerGrid));
                const std::uint32_t following = i + 1 == end ? begin : i + 1;
                doubledArea += static_cast<double>(ring.xy[2 * i]) * ring.xy[2 * following + 1] -
                               static_cast<double>(ring.xy[2 * following]) * ring.xy[2 * i + 1];
            }
            const auto last = static_cast<std::int32_t>(points.size()) - 1;
            for (std::int32_t i = first; i <= last; ++i) {
                edges.push_back({points[i], points[i == last ? first : i + 1]});
            }
            contourRanges.push_back(first);
            contourRanges.push_back(last);
            // Counter-clockwise as it goes in: filled; clockwise: a hole.
            contourKinds.push_back((doubledArea > 0.0) != turnedOver ? 1 : 0);
        }
    }
};

} // namespace

bool TriangulateBand(const GridPaths& outer, const GridPaths* inner, double gridPerUnit,
                     std::vector<RingPoint>& triangles)
{
    RingOutline outline;
    outline.Add(outer, false, 1.0 / gridPerUnit);
    const std::size_t outerCount = outline.points.size();
    if (inner != nullptr) {
        outline.Add(*inner, true, 1.0 / gridPerUnit);
    }
    if (outline.points.empty()) {
        return true;
    }
    const OutlineTriangulation mesh = TriangulateOutline(outline);
    if (!mesh.addedPoints.empty()) {
        return false;
    }
    // Outline point i: outer's point i, or a point of inner's paths, each
    // path turned over.
    std::vector<RingPoint> pointOf(outline.points.size());
    for (std::uint32_t i = 0; i < outerCount; ++i) {
        pointOf[i] = {0, i};
    }
    if (inner != nullptr) {
        std::size_t at = outerCount;
        for (std::size_t p = 0; p < inner->PathCount(); ++p) {
            for (std::uint32_t i = inner->begin[p + 1]; i-- > inner->begin[p];) {
                pointOf[at++] = {1, i};
            }
        }
    }
    triangles.reserve(triangles.size() + mesh.indices.size());
    for (const std::uint32_t index : mesh.indices) {
        triangles.push_back(pointOf[index]);
    }
    return true;
}

} // namespace Velquin
