// CharTo3DSolid: the mesh's triangles as front and back caps, joined by walls
// along the boundary of their union. The walls are found from the triangles
// alone, never from the contours: the mesh already covers exactly the
// non-zero fill, so overlapping, crossing, zero-area and one-point contours
// need no case of their own.

#include "solid/Bevel.h"
#include "solid/SolidWalls.h"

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
    std::size_t capIndexCount = 0;
    return BuildPlainSolid(character, divisor, depth, creaseAngle, vertices, normals, indices, capIndexCount);
}

bool BuildPlainSolid(const std::shared_ptr<VFontChar>& character, float divisor, float depth,
                     float creaseAngle, std::vector<vqk::Vector3>& vertices,
                     std::vector<vqk::Vector3>& normals, std::vector<unsigned int>& indices,
                     std::size_t& capIndexCount)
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
    if (!VFontFT::CharTo3DMesh(character, divisor, meshVertices, meshIndices)) {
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
        capIndexCount = 0;
        return true;
    }
    std::vector<BoundaryEdge> boundary;
    FindBoundaryEdges(cap.triangles, cap.sourceVertex.size(), boundary);
    std::vector<std::uint32_t> next;
    ChainBoundaryEdges(boundary, cap, next);
    WallPlan walls;
    PlanWalls(boundary, next, cap, creaseAngle, walls);

    // Everything that can fail is done but the allocations; only after them
    // do the caller's vectors change.
    const std::size_t capVertices = cap.sourceVertex.size();
    const std::size_t capIndices = cap.triangles.size();
    const std::size_t added = 2 * capVertices + walls.vertexCount;
    std::vector<unsigned int> solid(2 * capIndices + 6 * boundary.size());
    ReserveGeometrically(vertices, added);
    ReserveGeometrically(normals, added);
    const std::size_t firstVertex = vertices.size();
    const std::size_t firstNormal = normals.size();
    vertices.resize(firstVertex + added);
    normals.resize(firstNormal + added);

    vqk::Vector3* front = vertices.data() + firstVertex;
    vqk::Vector3* back = front + capVertices;
    vqk::Vector3* frontNormal = normals.data() + firstNormal;
    vqk::Vector3* backNormal = frontNormal + capVertices;
    for (std::size_t v = 0; v < capVertices; ++v) {
        const vqk::Vector3& p = meshVertices[cap.sourceVertex[v]];
        front[v] = p;
        back[v] = vqk::Vector3(p.x, p.y, -depth);
        frontNormal[v] = vqk::Vector3(0.0f, 0.0f, 1.0f);
        backNormal[v] = vqk::Vector3(0.0f, 0.0f, -1.0f);
    }
    const auto backFirst = static_cast<std::uint32_t>(capVertices);
    for (std::size_t i = 0; i + 2 < capIndices; i += 3) {
        solid[i] = cap.triangles[i];
        solid[i + 1] = cap.triangles[i + 1];
        solid[i + 2] = cap.triangles[i + 2];
        solid[capIndices + i] = backFirst + cap.triangles[i];
        solid[capIndices + i + 1] = backFirst + cap.triangles[i + 2];
        solid[capIndices + i + 2] = backFirst + cap.triangles[i + 1];
    }
    EmitWalls(boundary, next, cap, walls, depth, static_cast<std::uint32_t>(2 * capVertices),
              back + capVertices, backNormal + capVertices, solid.data() + 2 * capIndices);
    indices.swap(solid);
    capIndexCount = 2 * capIndices;
    return true;
}

} // namespace Velquin
