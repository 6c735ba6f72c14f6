#ifndef VELQUIN_VSOLIDMESH_H
#define VELQUIN_VSOLIDMESH_H

#include <vqk/Vector2.h>
#include <vqk/Vector3.h>

#include <vector>

namespace Velquin {

// How a glyph is made solid: its depth and the rounded bevel along the edges
// of its front and back faces. Lengths in output units (outline units /
// divisor); the front face lies at z = 0.
struct VSolidStyle {
    float depth = 1.0f;        // output units (outline units / divisor): the solid spans z = 0 to z = -depth
    float bevelWidth = 0.0f;   // output units: how far the front and back faces are inset from the outline
    float bevelDepth = 0.0f;   // output units: how far each bevel reaches along z from its face
    int bevelSegments = 4;     // steps of the quarter-round profile; 1 gives a flat chamfer
    float creaseAngle = 30.0f; // degrees, as CharTo3DSolid
};

// A solid with its triangles in two groups, for two materials: the front and
// back faces, and the sides (walls and bevels). Plain value record; the
// caller owns it. Positions in output units, y up.
struct VSolidMesh {
    std::vector<vqk::Vector3> positions;
    std::vector<vqk::Vector3> normals;     // one per position, unit length
    std::vector<vqk::Vector2> texCoords;   // one per position
    std::vector<unsigned int> faceIndices; // front and back faces, three per triangle
    std::vector<unsigned int> sideIndices; // walls and bevels, three per triangle
};

} // namespace Velquin

#endif
