#ifndef VELQUIN_SOLID_SOLIDWALLS_H
#define VELQUIN_SOLID_SOLIDWALLS_H

// The steps of CharTo3DSolid after the cap triangulation, apart so that tests
// can run each one on a triangle list of their own: one vertex per position,
// the boundary of the triangles' union, the boundary's loops with their
// corners, and the wall quads.

#include <vqk/Vector3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// A cap with exactly one vertex per position and only the vertices that its
// triangles use.
struct CapMesh {
    std::vector<float> xy;                 // x, y per vertex, in output units
    std::vector<std::uint32_t> triangles;  // three per triangle, counter-clockwise
    // Per vertex, the index of the caller's vertex it stands for (the first of
    // those at its position).
    std::vector<std::uint32_t> sourceVertex;
    // False when a position is not finite (a divisor so small that the
    // outline's coordinates overflow float).
    bool finite = true;
};

// Keeps the vertices that the triangles use, in their order, with the ones at
// one position made one, and renumbers the triangles. The caller promises
// that the triangles never name two of the first distinctUpTo vertices at one
// position (as CharTo3DMesh's outline points, divided by a power of two), so
// that only the vertices after them, or positions rounded below float's
// normal range, have to be sorted out.
void WeldCap(const std::vector<vqk::Vector3>& vertices, const std::vector<unsigned int>& triangles,
             std::size_t distinctUpTo, CapMesh& cap);

// An edge of the boundary, from -> to (cap vertices), with the filled region
// on its left.
struct BoundaryEdge {
    std::uint32_t from;
    std::uint32_t to;
};

// The directed edges of the triangles that no oppositely directed edge of
// another triangle cancels: the boundary of the triangles' union, counted
// with multiplicity, without edges from a vertex to itself. Every vertex then
// has as many boundary edges leaving as arriving.
void FindBoundaryEdges(const std::vector<std::uint32_t>& triangles, std::size_t vertexCount,
                       std::vector<BoundaryEdge>& edges);

// The boundary's loops: per edge, the edge that follows it. At a vertex where
// several edges leave (filled regions that touch at one point), each arriving
// edge is followed by the leaving edge that bounds the same sector of filled
// region: the first one met turning clockwise from the arriving edge. As
// many edges leave each vertex of a boundary as arrive, so every edge gets a
// follower; kNoEdge stands where one could not.
constexpr std::uint32_t kNoEdge = 0xFFFFFFFFu;
void ChainBoundaryEdges(const std::vector<BoundaryEdge>& edges, const CapMesh& cap,
                        std::vector<std::uint32_t>& next);

// Where the wall vertices go. A corner that turns by less than the crease
// angle has one pair of wall vertices (top at z = 0, then bottom), shared by
// the quads on either side; a sharper one has a pair for each. Pairs are
// numbered from 0 in the order EmitWalls appends them: loop after loop, per
// edge the pair at its end, then (at a split corner) the next edge's first.
struct WallPlan {
    std::vector<std::uint32_t> startVertex; // per edge, its first pair's top vertex
    std::vector<std::uint32_t> endVertex;   // per edge, its last pair's top vertex
    std::vector<std::uint32_t> loopOrder;   // every edge once, loop after loop
    // Edges that no edge leads into (none in a sound boundary), in edge
    // order: their first pairs come last.
    std::vector<std::uint32_t> unled;
    std::vector<std::uint8_t> sharedEnd;    // per edge: the corner at its end is shared
    std::vector<double> direction;          // per edge, its unit direction, x, y
    std::size_t vertexCount = 0;
};

void PlanWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, float creaseAngle, WallPlan& plan);

// Writes the wall vertices (plan.vertexCount of them) and their normals from
// the given positions on, and two counter-clockwise triangles per edge (six
// indices, counted from firstVertex) from indices on.
void EmitWalls(const std::vector<BoundaryEdge>& edges, const std::vector<std::uint32_t>& next,
               const CapMesh& cap, const WallPlan& plan, float depth, std::uint32_t firstVertex,
               vqk::Vector3* vertices, vqk::Vector3* normals, unsigned int* indices);

} // namespace Velquin

#endif
