// The cap's vertices made one per position, the boundary of its triangles'
// union, and the boundary's loops.

#include "geometry/SolidWalls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Velquin {

namespace {

constexpr std::uint32_t kUnused = kNoEdge;

} // namespace

void WeldCap(const std::vector<vqk::Vector3>& vertices, const std::vector<unsigned int>& triangles,
             CapMesh& cap)
{
    cap.xy.clear();
    cap.triangles.clear();
    cap.sourceVertex.clear();
    cap.finite = true;

    // Vertex k's cap index, once known; kUnused for a vertex no triangle names.
    std::vector<std::uint32_t> capIndex(vertices.size(), kUnused);
    std::vector<std::uint32_t> used;
    used.reserve(vertices.size());
    for (const unsigned int index : triangles) {
        if (index >= vertices.size()) {
            cap.finite = false; // not a mesh of these vertices: nothing sound to build
            return;
        }
        if (capIndex[index] == kUnused) {
            capIndex[index] = 0;
            used.push_back(index);
        }
    }
    std::sort(used.begin(), used.end());

    // Equal positions sort next to each other; the lowest vertex of each run
    // stands for the run.
    std::vector<std::uint32_t> byPosition(used);
    std::sort(byPosition.begin(), byPosition.end(), [&](std::uint32_t a, std::uint32_t b) {
        const vqk::Vector3& p = vertices[a];
        const vqk::Vector3& q = vertices[b];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        return a < b;
    });
    std::vector<std::uint32_t> representative(vertices.size(), kUnused);
    for (std::size_t i = 0; i < byPosition.size(); ++i) {
        const std::uint32_t v = byPosition[i];
        const bool samePosition = i > 0 && vertices[byPosition[i - 1]].x == vertices[v].x &&
                                  vertices[byPosition[i - 1]].y == vertices[v].y;
        representative[v] = samePosition ? representative[byPosition[i - 1]] : v;
    }

    cap.xy.reserve(2 * used.size());
    cap.sourceVertex.reserve(used.size());
    for (const std::uint32_t v : used) {
        if (representative[v] != v) {
            continue;
        }
        const vqk::Vector3& p = vertices[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            cap.finite = false;
            return;
        }
        capIndex[v] = static_cast<std::uint32_t>(cap.sourceVertex.size());
        cap.sourceVertex.push_back(v);
        cap.xy.push_back(p.x);
        cap.xy.push_back(p.y);
    }
    cap.triangles.reserve(triangles.size());
    for (const unsigned int index : triangles) {
        cap.triangles.push_back(capIndex[representative[index]]);
    }
}

void FindBoundaryEdges(const std::vector<std::uint32_t>& triangles, std::vector<BoundaryEdge>& edges)
{
    edges.clear();
    // Each directed edge as its undirected key and one bit for its direction;
    // sorted, an edge's two directions lie side by side and cancel.
    std::vector<std::uint64_t> keys;
    keys.reserve(triangles.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t from = triangles[t + corner];
            const std::uint32_t to = triangles[t + (corner == 2 ? 0 : corner + 1)];
            if (from == to) {
                continue;
            }
            const std::uint64_t low = std::min(from, to);
            const std::uint64_t high = std::max(from, to);
            keys.push_back((low << 33) | (high << 1) | (from > to ? 1u : 0u));
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size();) {
        const std::uint64_t edge = keys[i] >> 1;
        long net = 0;
        for (; i < keys.size() && keys[i] >> 1 == edge; ++i) {
            net += (keys[i] & 1u) != 0 ? -1 : 1;
        }
        const auto low = static_cast<std::uint32_t>(edge >> 32);
        const auto high = static_cast<std::uint32_t>(edge & 0xFFFFFFFFu);
        for (; net > 0; --net) edges.push_back({low, high});
        for (; net < 0; ++net) edges.push_back({high, low});
    }
}

namespace {

// Pairs the edges that arrive at a vertex with those that leave it, each
// arriving edge with the first leaving edge clockwise from it: the filled
// sector of an arriving edge lies clockwise of it (the region is on the
// edge's left), up to the leaving edge that bounds it. Walked as brackets,
// twice around, so that any start works and a degenerate fan still pairs
// every edge.
void PairAtVertex(const std::vector<BoundaryEdge>& edges, const CapMesh& cap, std::uint32_t vertex,
                  const std::vector<std::uint32_t>& arriving,
                  const std::vector<std::uint32_t>& leaving, std::vector<std::uint32_t>& next)
{
    struct Ray {
        double angle;
        std::uint32_t edge;
        bool arrives;
    };
    const double px = cap.xy[2 * vertex];
    const double py = cap.xy[2 * vertex + 1];
    std::vector<Ray> rays;
    rays.reserve(arriving.size() + leaving.size());
    for (const std::uint32_t e : arriving) {
        const std::uint32_t other = edges[e].from;
        rays.push_back({std::atan2(cap.xy[2 * other + 1] - py, cap.xy[2 * other] - px), e, true});
    }
    for (const std::uint32_t e : leaving) {
        const std::uint32_t other = edges[e].to;
        rays.push_back({std::atan2(cap.xy[2 * other + 1] - py, cap.xy[2 * other] - px), e, false});
    }
    // Clockwise: decreasing angle.
    std::sort(rays.begin(), rays.end(), [](const Ray& a, const Ray& b) {
        if (a.angle != b.angle) return a.angle > b.angle;
        return a.edge < b.edge;
    });
    std::vector<std::uint8_t> paired(rays.size(), 0);
    std::vector<std::size_t> open;
    for (std::size_t lap = 0; lap < 2; ++lap) {
        for (std::size_t i = 0; i < rays.size(); ++i) {
            if (paired[i] != 0) {
                continue;
            }
            if (rays[i].arrives) {
                if (lap == 0) open.push_back(i);
            } else if (!open.empty()) {
                const std::size_t from = open.back();
                open.pop_back();
                next[rays[from].edge] = rays[i].edge;
                paired[from] = paired[i] = 1;
            }
        }
    }
    // Only rays at one angle (edges folded onto each other) can leave some
    // unpaired; they pair in order, so that every edge still has a neighbour.
    std::size_t a = 0;
    std::size_t l = 0;
    for (;;) {
        while (a < rays.size() && (paired[a] != 0 || !rays[a].arrives)) ++a;
        while (l < rays.size() && (paired[l] != 0 || rays[l].arrives)) ++l;
        if (a == rays.size() || l == rays.size()) break;
        next[rays[a].edge] = rays[l].edge;
        paired[a] = paired[l] = 1;
    }
}

} // namespace

void ChainBoundaryEdges(const std::vector<BoundaryEdge>& edges, const CapMesh& cap,
                        std::vector<std::uint32_t>& next)
{
    const std::size_t vertexCount = cap.xy.size() / 2;
    next.assign(edges.size(), kUnused);

    // The edges leaving each vertex, grouped by vertex.
    std::vector<std::uint32_t> leavingBegin(vertexCount + 1, 0);
    for (const BoundaryEdge& e : edges) ++leavingBegin[e.from + 1];
    bool touching = false;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        touching = touching || leavingBegin[v + 1] > 1;
        leavingBegin[v + 1] += leavingBegin[v];
    }
    std::vector<std::uint32_t> leaving(edges.size());
    {
        std::vector<std::uint32_t> fill(leavingBegin.begin(), leavingBegin.end() - 1);
        for (std::size_t e = 0; e < edges.size(); ++e) {
            leaving[fill[edges[e].from]++] = static_cast<std::uint32_t>(e);
        }
    }

    for (std::size_t e = 0; e < edges.size(); ++e) {
        const std::uint32_t v = edges[e].to;
        if (leavingBegin[v + 1] - leavingBegin[v] == 1) {
            next[e] = leaving[leavingBegin[v]];
        }
    }
    if (!touching) {
        return;
    }

    std::vector<std::vector<std::uint32_t>> arriving(vertexCount);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const std::uint32_t v = edges[e].to;
        if (leavingBegin[v + 1] - leavingBegin[v] > 1) {
            arriving[v].push_back(static_cast<std::uint32_t>(e));
        }
    }
    std::vector<std::uint32_t> leavingHere;
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        if (arriving[v].empty()) {
            continue;
        }
        leavingHere.assign(leaving.begin() + leavingBegin[v], leaving.begin() + leavingBegin[v + 1]);
        PairAtVertex(edges, cap, v, arriving[v], leavingHere, next);
    }
}

} // namespace Velquin
