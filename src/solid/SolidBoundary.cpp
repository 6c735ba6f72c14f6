// The cap's vertices made one per position, the boundary of its triangles'
// union, and the boundary's loops.

#include "solid/SolidWalls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Velquin {

namespace {

constexpr std::uint32_t kUnused = kNoEdge;

} // namespace

void WeldCap(const std::vector<vqk::Vector3>& vertices, const std::vector<unsigned int>& triangles,
             std::size_t distinctUpTo, CapMesh& cap)
{
    cap.xy.clear();
    cap.triangles.clear();
    cap.sourceVertex.clear();
    cap.finite = true;

    // Vertex k's cap index, once known; kUnused for a vertex no triangle names.
    std::vector<std::uint32_t> capIndex(vertices.size(), kUnused);
    for (const unsigned int index : triangles) {
        if (index >= vertices.size()) {
            cap.finite = false; // not a mesh of these vertices: nothing sound to build
            return;
        }
        capIndex[index] = 0;
    }
    bool mayCoincide = distinctUpTo < vertices.size();
    cap.xy.reserve(2 * vertices.size());
    cap.sourceVertex.reserve(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (capIndex[v] == kUnused) {
            continue;
        }
        const vqk::Vector3& p = vertices[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            cap.finite = false;
            return;
        }
        // Below the normal range, division rounds and may join positions.
        mayCoincide = mayCoincide || (p.x != 0.0f && std::fabs(p.x) < std::numeric_limits<float>::min()) ||
                      (p.y != 0.0f && std::fabs(p.y) < std::numeric_limits<float>::min());
        capIndex[v] = static_cast<std::uint32_t>(cap.sourceVertex.size());
        cap.sourceVertex.push_back(static_cast<std::uint32_t>(v));
        cap.xy.push_back(p.x);
        cap.xy.push_back(p.y);
    }

    if (mayCoincide) {
        // Equal positions sort next to each other; the first vertex of each
        // run stands for the run, and the others drop out.
        const auto count = static_cast<std::uint32_t>(cap.sourceVertex.size());
        std::vector<std::uint32_t> byPosition(count);
        for (std::uint32_t i = 0; i < count; ++i) byPosition[i] = i;
        const std::vector<float>& xy = cap.xy;
        std::sort(byPosition.begin(), byPosition.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (xy[2 * a] != xy[2 * b]) return xy[2 * a] < xy[2 * b];
            if (xy[2 * a + 1] != xy[2 * b + 1]) return xy[2 * a + 1] < xy[2 * b + 1];
            return a < b;
        });
        std::vector<std::uint32_t> representative(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t v = byPosition[i];
            const std::uint32_t before = i > 0 ? byPosition[i - 1] : v;
            const bool samePosition =
                i > 0 && xy[2 * before] == xy[2 * v] && xy[2 * before + 1] == xy[2 * v + 1];
            representative[v] = samePosition ? representative[before] : v;
        }
        std::vector<std::uint32_t> renumbered(count);
        std::uint32_t kept = 0;
        for (std::uint32_t v = 0; v < count; ++v) {
            if (representative[v] == v) {
                renumbered[v] = kept;
                cap.xy[2 * kept] = cap.xy[2 * v];
                cap.xy[2 * kept + 1] = cap.xy[2 * v + 1];
                cap.sourceVertex[kept] = cap.sourceVertex[v];
                ++kept;
            }
        }
        for (std::uint32_t v = 0; v < count; ++v) renumbered[v] = renumbered[representative[v]];
        cap.xy.resize(2 * kept);
        cap.sourceVertex.resize(kept);
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            if (capIndex[v] != kUnused) capIndex[v] = renumbered[capIndex[v]];
        }
    }
    cap.triangles.reserve(triangles.size());
    for (const unsigned int index : triangles) {
        cap.triangles.push_back(capIndex[index]);
    }
}

void FindBoundaryEdges(const std::vector<std::uint32_t>& triangles, std::size_t vertexCount,
                       std::vector<BoundaryEdge>& edges)
{
    edges.clear();
    // Each directed edge is filed under its lower vertex, as its other vertex
    // and one bit for its direction; an edge and its reverse then meet in one
    // short list and cancel in pairs.
    auto forEachEdge = [&](auto&& visit) {
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            if (a != b) visit(a, b);
            if (b != c) visit(b, c);
            if (c != a) visit(c, a);
        }
    };
    // position[v] counts, then ends, then (filled backwards) begins vertex v's
    // list; position[vertexCount] is the total.
    std::vector<std::uint32_t> position(vertexCount + 1, 0);
    forEachEdge([&](std::uint32_t from, std::uint32_t to) { ++position[std::min(from, to)]; });
    for (std::size_t v = 1; v <= vertexCount; ++v) position[v] += position[v - 1];
    std::vector<std::uint32_t> filed(position[vertexCount]);
    forEachEdge([&](std::uint32_t from, std::uint32_t to) {
        filed[--position[std::min(from, to)]] = (std::max(from, to) << 1) | (from > to ? 1u : 0u);
    });
    // A short list (the usual few edges) cancels pair by pair. A long one
    // (a vertex that a fan of many triangles shares) is sorted first, so
    // that it costs no square of its length: then each other vertex's
    // edges lie side by side, and whatever direction has more is boundary.
    constexpr std::uint32_t kShortList = 12;
    constexpr std::uint32_t kCancelled = 0xFFFFFFFFu;
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const std::uint32_t begin = position[v];
        const std::uint32_t end = position[v + 1];
        if (end - begin <= kShortList) {
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::uint32_t entry = filed[i];
                if (entry == kCancelled) continue;
                std::uint32_t j = i + 1;
                while (j < end && filed[j] != (entry ^ 1u)) ++j;
                if (j < end) {
                    filed[j] = kCancelled;
                    continue;
                }
                const std::uint32_t other = entry >> 1;
                edges.push_back((entry & 1u) != 0 ? BoundaryEdge{other, v} : BoundaryEdge{v, other});
            }
            continue;
        }
        std::sort(filed.begin() + begin, filed.begin() + end);
        for (std::uint32_t i = begin; i < end;) {
            const std::uint32_t other = filed[i] >> 1;
            long net = 0;
            for (; i < end && filed[i] >> 1 == other; ++i) {
                net += (filed[i] & 1u) != 0 ? -1 : 1;
            }
            for (; net > 0; --net) edges.push_back({v, other});
            for (; net < 0; ++net) edges.push_back({other, v});
        }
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

    // The edges leaving each vertex, grouped by vertex: leavingBegin counts,
    // then ends, then (filled backwards) begins each group.
    std::vector<std::uint32_t> leavingBegin(vertexCount + 1, 0);
    for (const BoundaryEdge& e : edges) ++leavingBegin[e.from];
    bool touching = false;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        touching = touching || leavingBegin[v] > 1;
        if (v > 0) leavingBegin[v] += leavingBegin[v - 1];
    }
    leavingBegin[vertexCount] = static_cast<std::uint32_t>(edges.size());
    std::vector<std::uint32_t> leaving(edges.size());
    for (std::size_t e = edges.size(); e-- > 0;) {
        leaving[--leavingBegin[edges[e].from]] = static_cast<std::uint32_t>(e);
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
