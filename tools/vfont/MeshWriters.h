#ifndef VFONT_MESHWRITERS_H
#define VFONT_MESHWRITERS_H

#include <vqk/Vector2.h>
#include <vqk/Vector3.h>

#include <string>
#include <vector>

namespace vfont {

class OutputFile;

// One character's geometry at its place on the line, in output units
// (pixels times the scale), y up from the baseline, as the library makes it
// with a divisor of 64 / scale.
struct PlacedMesh {
    char32_t character = 0;
    std::vector<vqk::Vector3> vertices;
    // Three per triangle, into vertices, counter-clockwise: a flat mesh's
    // triangles, or a solid's front and back faces.
    std::vector<unsigned int> indices;
    std::vector<unsigned int> sideIndices;  // a solid's walls and bevels, likewise; none for a flat mesh
    std::vector<vqk::Vector3> segments;     // outline edges, two vertices each
    std::vector<vqk::Vector3> normals;      // one per vertex for a solid, else none
    std::vector<vqk::Vector2> texCoords;    // one per vertex for a solid (VSolidMesh's), else none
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
    float depth = 0.0f;         // of the solids, output units; 0 for flat meshes
    double unitsPerPixel = 1.0; // the scale: output units per pixel
    std::string units = "pixels"; // what the output units are, in words
    // OBJ: the file name of the material library beside the OBJ (solids
    // written to a file), else empty.
    std::string materialLibrary;
};

// Wavefront OBJ: one object per character, vertices in output units (z = 0,
// or from 0 down to -depth for solids), faces with 1-based indices; solids
// also have one texture coordinate (vt) and one normal (vn) per vertex, faces
// v/vt/vn, and two groups: "usemtl faces" (front and back) and "usemtl
// sides" (walls and bevels), from source.materialLibrary where named. Only
// triangles go in; the outline segments do not.
void WriteObj(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

// The material library of the solids' OBJ: the materials "faces" and
// "sides" in two colours.
void WriteMtl(OutputFile& file);

// SVG, y turned downwards: the filled triangles with their edges, and the
// outline segments drawn on top, on a white ground.
void WriteSvg(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

// Binary glTF 2.0: one mesh per shape (PlacedMesh::shape) and one node per
// character, the node moved to the character's pen position, so that a
// repeated glyph is stored once and instanced; positions in output units (y
// up, the solids extending to -z), normals ((0, 0, 1) for flat meshes) and
// 32-bit indices, all in the file's one binary buffer. A flat mesh is one
// primitive (material 0); a solid two, sharing their vertices and
// TEXCOORD_0: the faces (material 0, "faces") and the sides (material 1,
// "sides"). Characters without triangles are left out.
void WriteGlb(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

} // namespace vfont

#endif
