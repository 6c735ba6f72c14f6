// CharTo3DSolid: the mesh's triangles as front and back caps, joined by walls
// along the boundary of their union. The walls are found from the triangles
// alone, never from the contours: the mesh already covers exactly the
// non-zero fill, so overlapping, crossing, zero-area and one-point contours
// need no case of their own.

#include "geometry/SolidWalls.h"

#include <velquin/VFontFT.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velquin {

namespace {

void ReserveGeometrically(std::vector<vqk::Vector3>& vector, std::size_t added)
{
    const std::size_t needed = vector.size() + added;
    if (needed > vector.capacity()) {
        vector.reserve(std::max(needed, 2 * vector.capacity()));
    }
}

} // namespace

bool VFontFT::CharTo3DSolid(const std::shared_ptr<VFontChar>& character, float divisor,
                            float depth, float creaseAngle, std::vector<vqk::Vector3>& vertices,
                            std::vector<vqk::Vector3>& normals, std::vector<unsigned int>& indices)
{
    if (!character || !character->outline || character->outline->points.empty()) {
        return false;
    }
    if (divisor == 0.0f || !std::isfinite(divisor) || !std::isfinite(depth) || !(depth > 0.0f) ||
        !(creaseAngle >= 0.0f && creaseAngle <= 180.0f)) {
        return false;
    }

    std::vector<vqk::Vector3> meshVertices;
    std::vector<unsigned int> meshIndices;
    if (!CharTo3DMesh(character, divisor, meshVertices, meshIndices)) {
        return false;
    }
    // Outline points at one position are one vertex of the mesh already, and
    // division by a power of two keeps different positions apart.
    int exponent = 0;
    const bool exactDivision = std::fabs(std::frexp(divisor, &exponent)) == 0.5f;
    CapMesh cap;
    WeldCap(meshVertices, meshIndices, exactDivision ? character->outline->points.size() : 0, cap);
    if (!cap.finite) {
        return false;
    }
    if (cap.triangles.empty()) {
        indices.clear();
        return true;
    }
    std::vector<BoundaryEdge> boundary;
    FindBoundaryEdges(cap.triangles, cap.sourceVertex.size(), boundary);
    std::vector<std::uint32_t> next;
    ChainBoundaryEdges(boundary, cap, next);
    WallPlan walls;
    PlanWalls(boundary, next, cap, creaseAngle, walls);

    // Everything that can fail is done but the reservations; only after
    // them do the caller's vectors change.
    const std::size_t capVertices = cap.sourceVertex.size();
    const std::size_t added = 2 * capVertices + walls.vertexCount;
    std::vector<unsigned int> solid;
    solid.reserve(2 * cap.triangles.size() + 6 * boundary.size());
    ReserveGeometrically(vertices, added);
    ReserveGeometrically(normals, added);

    for (std::size_t v = 0; v < capVertices; ++v) {
        vertices.emplace_back(meshVertices[cap.sourceVertex[v]]);
        normals.emplace_back(0.0f, 0.0f, 1.0f);
    }
    for (std::size_t v = 0; v < capVertices; ++v) {
        const vqk::Vector3& p = meshVertices[cap.sourceVertex[v]];
        vertices.emplace_back(p.x, p.y, -depth);
        normals.emplace_back(0.0f, 0.0f, -1.0f);
    }
    solid.insert(solid.end(), cap.triangles.begin(), cap.triangles.end());
    const auto back = static_cast<std::uint32_t>(capVertices);
    for (std::size_t t = 0; t + 2 < cap.triangles.size(); t += 3) {
        solid.insert(solid.end(), {back + cap.triangles[t], back + cap.triangles[t + 2],
                                   back + cap.triangles[t + 1]});
    }
    EmitWalls(boundary, next, cap, walls, depth, static_cast<std::uint32_t>(2 * capVertices),
              vertices, normals, solid);
    indices.swap(solid);
    return true;
}

} // namespace Velquin
