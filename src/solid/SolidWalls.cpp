// The side walls of a solid glyph: one quad per boundary edge, its vertices
// shared with the neighbouring quad where the boundary turns gently.

#include "solid/SolidWalls.h"

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

void PlanWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, float creaseAngle, WallPlan& plan)
{
    const std::size_t count = edges.size();
    plan.startVertex.assign(count, kNoEdge);
    plan.endVertex.assign(count, kNoEdge);
    plan.sharedEnd.assign(count, 0);
    plan.direction.resize(2 * count);
    plan.loopOrder.clear();
    plan.loopOrder.reserve(count);
    plan.unled.clear();

    for (std::size_t e = 0; e < count; ++e) {
        const double x = static_cast<double>(cap.xy[2 * edges[e].to]) - cap.xy[2 * edges[e].from];
        const double y = static_cast<double>(cap.xy[2 * edges[e].to + 1]) - cap.xy[2 * edges[e].from + 1];
        const double length = std::sqrt(x * x + y * y);
        plan.direction[2 * e] = x / length;
        plan.direction[2 * e + 1] = y / length;
    }
    std::vector<std::uint8_t> visited(count, 0);
    for (std::uint32_t first = 0; first < count; ++first) {
        for (std::uint32_t e = first; e != kNoEdge && visited[e] == 0; e = next[e]) {
            visited[e] = 1;
            plan.loopOrder.push_back(e);
        }
    }

    // A turn below the crease angle is a cosine above the crease angle's.
    // Near a full reversal the two normals cancel and their average has no
    // direction: such a corner stays split at any crease angle.
    const double creaseCosine =
        std::max(std::cos(static_cast<double>(creaseAngle) * kPi / 180.0), -1.0 + 1e-9);
    std::uint32_t vertex = 0;
    for (const std::uint32_t e : plan.loopOrder) {
        const std::uint32_t f = next[e];
        plan.endVertex[e] = vertex;
        vertex += 2;
        if (f == kNoEdge) {
            continue;
        }
        const double cosine = plan.direction[2 * e] * plan.direction[2 * f] +
                              plan.direction[2 * e + 1] * plan.direction[2 * f + 1];
        if (cosine > creaseCosine) {
            plan.sharedEnd[e] = 1;
            plan.startVertex[f] = plan.endVertex[e];
        } else {
            plan.startVertex[f] = vertex;
            vertex += 2;
        }
    }
    for (std::uint32_t e = 0; e < count; ++e) {
        if (plan.startVertex[e] == kNoEdge) {
            plan.unled.push_back(e);
            plan.startVertex[e] = vertex;
            vertex += 2;
        }
    }
    plan.vertexCount = vertex;
}

void EmitWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, const WallPlan& plan, float depth, std::uint32_t firstVertex,
               vqk::Vector3* vertices, vqk::Vector3* normals, unsigned int* indices)
{
    // The outward normal of an edge's wall: the filled region is on the
    // edge's left, so outside is on its right.
    auto put = [&](std::uint32_t capVertex, double normalX, double normalY) {
        const float x = cap.xy[2 * capVertex];
        const float y = cap.xy[2 * capVertex + 1];
        const vqk::Vector3 normal(static_cast<float>(normalX), static_cast<float>(normalY), 0.0f);
        *vertices++ = vqk::Vector3(x, y, 0.0f);
        *vertices++ = vqk::Vector3(x, y, -depth);
        *normals++ = normal;
        *normals++ = normal;
    };
    const double* direction = plan.direction.data();
    for (const std::uint32_t e : plan.loopOrder) {
        const std::uint32_t f = next[e];
        const double ex = direction[2 * e + 1], ey = -direction[2 * e];
        if (plan.sharedEnd[e] != 0) {
            const double x = ex + direction[2 * f + 1];
            const double y = ey - direction[2 * f];
            const double length = std::sqrt(x * x + y * y);
            put(edges[e].to, x / length, y / length);
            continue;
        }
        put(edges[e].to, ex, ey);
        if (f != kNoEdge) {
            put(edges[f].from, direction[2 * f + 1], -direction[2 * f]);
        }
    }
    // Edges that no loop leads into (none in a sound boundary) start with a
    // pair of their own, numbered last.
    for (const std::uint32_t e : plan.unled) {
        put(edges[e].from, direction[2 * e + 1], -direction[2 * e]);
    }
    for (const std::uint32_t e : plan.loopOrder) {
        const std::uint32_t startTop = firstVertex + plan.startVertex[e];
        const std::uint32_t endTop = firstVertex + plan.endVertex[e];
        indices[0] = endTop;
        indices[1] = startTop;
        indices[2] = startTop + 1;
        indices[3] = endTop;
        indices[4] = startTop + 1;
        indices[5] = endTop + 1;
        indices += 6;
    }
}

} // namespace Velquin
