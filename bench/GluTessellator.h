#ifndef VELQUIN_BENCH_GLUTESSELLATOR_H
#define VELQUIN_BENCH_GLUTESSELLATOR_H

#include <velquin/GlyphOutline.h>

#include <memory>
#include <vector>

// GLU's polygon tessellator as a peer of the Triangle mesh step: the same
// contours, filled by the non-zero winding rule instead of hole points. It is
// pure CPU work and needs no GL context.
namespace VelquinBench {

// One glyph's contours as GLU reads them: x, y, z per point, contour by
// contour, kept alive for the whole tessellation.
struct GluPolygon {
    std::vector<double> coordinates;
    std::vector<int> contourEnds; // one past the last point of each contour
};

GluPolygon GluPolygonFromOutline(const Velquin::GlyphOutline& outline);

class GluTessellator {
public:
    GluTessellator();
    ~GluTessellator();
    GluTessellator(const GluTessellator&) = delete;
    GluTessellator& operator=(const GluTessellator&) = delete;

    // Fills indices with three point indices per triangle (indices at or past
    // the polygon's point count name points GLU added where contours cross).
    // Returns false when GLU reported an error.
    bool Tessellate(const GluPolygon& polygon, std::vector<unsigned>& indices);

    struct State; // what GLU's callbacks write to

private:
    std::unique_ptr<State> state;
};

} // namespace VelquinBench

#endif
