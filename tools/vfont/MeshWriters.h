#ifndef VFONT_MESHWRITERS_H
#define VFONT_MESHWRITERS_H

#include <vqk/Vector3.h>

#include <string>
#include <vector>

namespace vfont {

class OutputFile;

// One character's geometry at its place on the line, in pixels, y up from
// the baseline, as the library makes it with a divisor of 64.
struct PlacedMesh {
    char32_t character = 0;
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices; // three per triangle, into vertices, counter-clockwise
    std::vector<vqk::Vector3> segments; // outline edges, two vertices each
    std::vector<vqk::Vector3> normals;  // one per vertex for a solid, else none
    float originX = 0.0f;               // the character's pen position: x,
    float originY = 0.0f;               // and y (its line's baseline)
    // Occurrences of one glyph of one font share a number (0, 1, ...), and
    // then have the same geometry about their origins; -1: a shape of its own.
    int shape = -1;
};

// What the files say about where the geometry came from.
struct MeshSource {
    std::u32string text;
    std::string fontPath;
    int sizePx = 0;
    float depth = 0.0f; // of the solids, pixels; 0 for flat meshes
};

// Wavefront OBJ: one object per character, vertices in pixels (z = 0, or
// from 0 down to -depth for solids), faces with 1-based indices; solids also
// have one normal per vertex (vn) and faces v//vn. Only triangles go in; the
// outline segments do not.
void WriteObj(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

// SVG, y turned downwards: the filled triangles with their edges, and the
// outline segments drawn on top, on a white ground.
void WriteSvg(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

// Binary glTF 2.0: one mesh per shape (PlacedMesh::shape) and one node per
// character, the node moved to the character's pen position, so that a
// repeated glyph is stored once and instanced; positions in pixels (y up,
// the solids extending to -z), normals ((0, 0, 1) for flat meshes) and
// 32-bit indices, all in the file's one binary buffer. Characters without
// triangles are left out.
void WriteGlb(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

} // namespace vfont

#endif
