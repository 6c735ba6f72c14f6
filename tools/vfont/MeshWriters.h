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
};

// What the files say about where the geometry came from.
struct MeshSource {
    std::u32string text;
    std::string fontPath;
    int sizePx = 0;
};

// Wavefront OBJ: one object per character, vertices in pixels (z = 0), faces
// with 1-based indices. Only triangles go in; the outline segments do not.
void WriteObj(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

// SVG, y turned downwards: the filled triangles with their edges, and the
// outline segments drawn on top, on a white ground.
void WriteSvg(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file);

} // namespace vfont

#endif
