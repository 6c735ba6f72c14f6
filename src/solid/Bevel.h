#ifndef VELQUIN_SOLID_BEVEL_H
#define VELQUIN_SOLID_BEVEL_H

// The steps of the bevelled CharTo3DSolid, one file each:
//   1. rings       BevelRings.cpp     the filled region's boundary and its insets
//   2. bands       BevelBands.cpp     each band between two rings, triangulated in the plane
//   3. sides       BevelSides.cpp     normals split at creases, texture coordinates along the rings
//   4. assembly    BevelSolid.cpp     faces, bevels and walls into the caller's record
// The unbevelled solid is CharTo3DSolid's own (SolidGlyph.cpp), split into
// faces and sides.

#include "solid/RegionOffset.h"

#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>
#include <velquin/VSolidMesh.h>
#include <vqk/Vector3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {

// CharTo3DSolid's solid, and how many of its indices (the first ones) are
// the two caps'. Returns false where CharTo3DSolid does.
bool BuildPlainSolid(const std::shared_ptr<VFontChar>& character, float divisor, float depth,
                     float creaseAngle, std::vector<vqk::Vector3>& vertices,
                     std::vector<vqk::Vector3>& normals, std::vector<unsigned int>& indices,
                     std::size_t& capIndexCount);

// What is wrong with a divisor and a style, in words, or null when nothing
// is: the checks of both bevelled solid operations.
const char* SolidStyleProblem(float divisor, const VSolidStyle& style);

// ---- 1. rings

// The rings of a bevel on the grid. Ring k of the profile (k = 0 to its
// segments) is the filled region's boundary inset by inset_k; a ring that
// would lie closer to the ring kept before it than the grid can keep apart
// is left out (the last one stays, and the one before it goes instead).
struct BevelRings {
    double gridPerUnit = 1.0;      // grid units per outline unit, a power of two
    std::vector<GridPaths> rings;  // the kept rings, ring 0 (the region's own boundary) first
    std::vector<int> steps;        // per kept ring, its k
};

// The rings of the outline's filled region (non-zero winding) for insets
// of bevelWidth * (1 - cos(pi k / 2 segments)) outline units. Returns false
// when an outline point is not finite. A region with nothing to fill gives
// no ring 0 paths; a bevel too narrow for the grid keeps ring 0 alone.
bool MakeBevelRings(const GlyphOutline& outline, double bevelWidth, int segments, BevelRings& rings);

// The inset of ring k of a profile with the given segments, as a fraction of
// the bevel's width, and the height of its ring above the bevel's foot, as a
// fraction of the bevel's depth: 1 - cos and sin of pi k / 2 segments, exact
// at both ends.
double ProfileInset(int k, int segments);
double ProfileRise(int k, int segments);

// ---- 2. bands

// A triangle corner in a band: a point of the band's outer ring (ring 0) or
// of its inner ring (ring 1), by its index there.
struct RingPoint {
    std::uint32_t ring;
    std::uint32_t point;
};

// Triangulates, counter-clockwise in the plane, the region inside outer and
// outside inner (inner null: all of outer's region), with no point but the
// rings' own: three corners per triangle appended to triangles. Returns
// false, with triangles as they were, where the rings cross (the
// triangulation would need points of its own).
bool TriangulateBand(const GridPaths& outer, const GridPaths* inner, double gridPerUnit,
                     std::vector<RingPoint>& triangles);

// The band between two neighbouring rings as strips: each path of inner
// paired with the path of outer beside it, and the two walked together, a
// triangle per step. Returns true, with three corners per triangle appended
// (as for TriangulateBand), only where every path of either ring has one
// partner and every triangle turns strictly counter-clockwise: the strips'
// edges are then outer's run forward and inner's run backward, each once,
// so that their triangles cover the band exactly once. Else returns false
// with triangles as they were (a part of the region vanished, split or
// merged between the rings, or a walk went astray).
bool StitchBand(const GridPaths& outer, const GridPaths& inner, std::vector<RingPoint>& triangles);

// Kept rings firstRing to firstRing + ringCount - 1 triangulated at once
// (fewer points to the triangulator than band by band: each ring goes in
// once), every ring's edges kept, and each triangle sorted into its band:
// bands[r] between rings firstRing + r and firstRing + r + 1, face inside
// the last, corners as for TriangulateBand (where paths of a ring share a
// point, its first point there stands for it). Returns false, with bands
// and face unspecified, where the rings cross or meet or a triangle cannot
// be placed; TriangulateBand, band by band, then sorts it out.
bool TriangulateRingRange(const BevelRings& rings, std::size_t firstRing, std::size_t ringCount,
                          std::vector<std::vector<RingPoint>>& bands, std::vector<RingPoint>& face);

// ---- 3. sides

// The bevels and walls as points and triangles before their vertices are
// made: a point per ring point and height, each with its texture u (the
// distance along its ring from its path's first point, output units).
struct SideSurface {
    std::vector<vqk::Vector3> positions;
    std::vector<float> u;
    // Per point: its path's length where the point is a path's first one
    // (the seam, whose u is 0 after it and the length before it), else -1;
    // and there the path's direction through it (x, y).
    std::vector<float> seamLength;
    std::vector<float> seamDirection;
    std::vector<std::uint32_t> triangles; // three points per triangle, counter-clockwise from outside
    // Per triangle, the triangle it mirrors across the plane halfway down
    // the solid (its corners 0, 2, 1 that one's 0, 1, 2), or kNoMirror;
    // empty: none does.
    std::vector<std::uint32_t> mirrorOf;
    static constexpr std::uint32_t kNoMirror = 0xFFFFFFFFu;
};

// Appends the surface's vertices and triangles (to sideIndices) to the
// mesh: the triangles around a point share a vertex, with the average of
// their normals weighted by their areas, as far as the surface turns
// between neighbours by less than creaseAngle degrees and they lie on one
// side of a seam. A point whose triangles all mirror others takes the
// vertices of the point they mirror, mirrored.
void EmitSides(const SideSurface& surface, float creaseAngle, VSolidMesh& mesh);

} // namespace Velquin

#endif
