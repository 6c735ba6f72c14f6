/*
 * Turns glyph contours into triangles with GLU, naming each corner by point index instead of
 * coordinates. An outline is first copied into a GluPolygon, which Tessellate then feeds to GLU
 * contour by contour. GLU answers through callbacks, which find the shared State by the data
 * pointer given to gluTessBeginPolygon and append to the caller's index vector. State is reset at
 * the start of each call, so one tessellator can serve many polygons in turn, but not two at once.
 */
#include "GluTessellator.h"

#include <GL/glu.h>

#include <cstdint>
#include <stdexcept>

namespace VelquinBench {

GluPolygon GluPolygonFromOutline(const Velquin::GlyphOutline& outline)
{
    GluPolygon polygon;
    polygon.coordinates.reserve(3 * outline.points.size());
    for (const vqk::Vector2& point : outline.points) {
        polygon.coordinates.insert(polygon.coordinates.end(),
                                   {static_cast<double>(point.x), static_cast<double>(point.y), 0.0});
    }
    // contourRanges holds a first and a last point per contour, both inclusive, so the odd entries
    // plus one are the ends: {0, 3, 4, 7} gives {4, 8}.
    for (std::size_t c = 1; c < outline.contourRanges.size(); c += 2) {
        polygon.contourEnds.push_back(outline.contourRanges[c] + 1);
    }
    return polygon;
}

struct GluTessellator::State {
    GLUtesselator* tessellator = nullptr;
    // The caller's vector, borrowed by Tessellate and meaningful only while that call runs.
    std::vector<unsigned>* indices = nullptr;
    unsigned nextAddedPoint = 0; // index given to the next point GLU adds
    bool failed = false;
};

namespace {

// Point indices travel through GLU as its per-vertex pointers.
void* IndexAsData(std::uintptr_t index)
{
    return reinterpret_cast<void*>(index);
}

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
// Registering an edge-flag callback makes GLU emit independent triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    auto* state = static_cast<GluTessellator::State*>(data);
    state->indices->push_back(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(vertex)));
}

// GLU needs this callback to go on where contours cross. The new point's position is dropped and
// only a fresh index is returned: with 8 input points, the first added point becomes 8.
void GLAPIENTRY OnCombine(GLdouble[3], void*[4], GLfloat[4], void** out, void* data)
{
    auto* state = static_cast<GluTessellator::State*>(data);
    *out = IndexAsData(state->nextAddedPoint++);
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    // Only records the error, since an exception must not pass through GLU's C code; Tessellate
    // reports it afterwards.
    static_cast<GluTessellator::State*>(data)->failed = true;
}

// GLU takes every callback as a function of no arguments.
template <class Function>
_GLUfuncptr AsGluCallback(Function function)
{
    return reinterpret_cast<_GLUfuncptr>(function);
}

} // namespace

GluTessellator::GluTessellator() : state(std::make_unique<State>())
{
    state->tessellator = gluNewTess();
    if (state->tessellator == nullptr) {
        throw std::runtime_error("gluNewTess failed");
    }
    GLUtesselator* tess = state->tessellator;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Glyphs lie in z = 0; naming the normal spares GLU from computing it.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, AsGluCallback(OnBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, AsGluCallback(OnEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, AsGluCallback(OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, AsGluCallback(OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, AsGluCallback(OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, AsGluCallback(OnError));
}

GluTessellator::~GluTessellator()
{
    gluDeleteTess(state->tessellator);
}

bool GluTessellator::Tessellate(const GluPolygon& polygon, std::vector<unsigned>& indices)
{
    indices.clear();
    state->indices = &indices;
    state->nextAddedPoint = static_cast<unsigned>(polygon.coordinates.size() / 3);
    state->failed = false;
    GLUtesselator* tess = state->tessellator;
    // GLU reads the coordinates through non-const pointers but never writes them.
    auto* coordinates = const_cast<GLdouble*>(polygon.coordinates.data());
    gluTessBeginPolygon(tess, state.get());
    // Runs on across contours without a reset: ends {4, 8} send points 0 to 3, then 4 to 7.
    std::uintptr_t point = 0;
    for (int end : polygon.contourEnds) {
        gluTessBeginContour(tess);
        for (; point < static_cast<std::uintptr_t>(end); ++point) {
            gluTessVertex(tess, coordinates + 3 * point, IndexAsData(point));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // After an error, indices may hold part of a result, so callers must check this before using
    // it.
    return !state->failed;
}

} // namespace VelquinBench
