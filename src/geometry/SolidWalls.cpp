// The side walls of a solid glyph: one quad per boundary edge, its vertices
// shared with the neighbouring quad where the boundary turns gently.

#include "geometry/SolidWalls.h"

#include <cmath>

namespace Velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Direction {
    double x;
    double y;
};

Direction EdgeVector(const BoundaryEdge& edge, const CapMesh& cap)
{
    return {static_cast<double>(cap.xy[2 * edge.to]) - cap.xy[2 * edge.from],
            static_cast<double>(cap.xy[2 * edge.to + 1]) - cap.xy[2 * edge.from + 1]};
}

// The outward normal of an edge's wall: the filled region is on the edge's
// left, so outside is on its right.
Direction WallNormal(const BoundaryEdge& edge, const CapMesh& cap)
{
    const Direction d = EdgeVector(edge, cap);
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    return {d.y / length, -d.x / length};
}

} // namespace

void PlanWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, float creaseAngle, WallPlan& plan)
{
    const std::size_t count = edges.size();
    plan.startVertex.assign(count, kNoEdge);
    plan.endVertex.assign(count, kNoEdge);
    plan.sharedEnd.assign(count, 0);
    plan.loopOrder.clear();
    plan.loopOrder.reserve(count);

    std::vector<std::uint8_t> visited(count, 0);
    for (std::uint32_t first = 0; first < count; ++first) {
        for (std::uint32_t e = first; e != kNoEdge && visited[e] == 0; e = next[e]) {
            visited[e] = 1;
            plan.loopOrder.push_back(e);
        }
    }

    // A turn below the crease angle is a cosine above the crease angle's.
    const double creaseCosine = std::cos(static_cast<double>(creaseAngle) * kPi / 180.0);
    std::uint32_t vertex = 0;
    for (const std::uint32_t e : plan.loopOrder) {
        const std::uint32_t f = next[e];
        plan.endVertex[e] = vertex;
        vertex += 2;
        if (f == kNoEdge) {
            continue;
        }
        const Direction in = EdgeVector(edges[e], cap);
        const Direction out = EdgeVector(edges[f], cap);
        const double cosine = (in.x * out.x + in.y * out.y) /
                              (std::sqrt(in.x * in.x + in.y * in.y) *
                               std::sqrt(out.x * out.x + out.y * out.y));
        // Near a full reversal the two normals cancel and their average has
        // no direction: such a corner stays split at any crease angle.
        if (cosine > creaseCosine && cosine > -1.0 + 1e-9) {
            plan.sharedEnd[e] = 1;
            plan.startVertex[f] = plan.endVertex[e];
        } else {
            plan.startVertex[f] = vertex;
            vertex += 2;
        }
    }
    for (std::uint32_t& start : plan.startVertex) {
        if (start == kNoEdge) {
            start = vertex;
            vertex += 2;
        }
    }
    plan.vertexCount = vertex;
}

void EmitWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, const WallPlan& plan, float depth, std::uint32_t firstVertex,
               std::vector<vqk::Vector3>& vertices, std::vector<vqk::Vector3>& normals,
               std::vector<unsigned int>& indices)
{
    const std::size_t base = vertices.size();
    const std::size_t normalBase = normals.size();
    vertices.resize(base + plan.vertexCount);
    normals.resize(normalBase + plan.vertexCount);
    auto put = [&](std::uint32_t vertex, std::uint32_t capVertex, const Direction& normal) {
        const float x = cap.xy[2 * capVertex];
        const float y = cap.xy[2 * capVertex + 1];
        const vqk::Vector3 n(static_cast<float>(normal.x), static_cast<float>(normal.y), 0.0f);
        vertices[base + vertex] = vqk::Vector3(x, y, 0.0f);
        vertices[base + vertex + 1] = vqk::Vector3(x, y, -depth);
        normals[normalBase + vertex] = n;
        normals[normalBase + vertex + 1] = n;
    };
    for (const std::uint32_t e : plan.loopOrder) {
        const Direction normal = WallNormal(edges[e], cap);
        put(plan.startVertex[e], edges[e].from, normal);
        put(plan.endVertex[e], edges[e].to, normal);
    }
    // Shared corners take the average of their two quads' normals, written
    // over the one their first quad gave them.
    for (const std::uint32_t e : plan.loopOrder) {
        if (plan.sharedEnd[e] == 0) {
            continue;
        }
        const Direction a = WallNormal(edges[e], cap);
        const Direction b = WallNormal(edges[next[e]], cap);
        const double x = a.x + b.x;
        const double y = a.y + b.y;
        const double length = std::sqrt(x * x + y * y);
        put(plan.endVertex[e], edges[e].to, Direction{x / length, y / length});
    }

    for (const std::uint32_t e : plan.loopOrder) {
        const std::uint32_t startTop = firstVertex + plan.startVertex[e];
        const std::uint32_t endTop = firstVertex + plan.endVertex[e];
        indices.insert(indices.end(), {endTop, startTop, startTop + 1, endTop, startTop + 1, endTop + 1});
    }
}

} // namespace Velquin
