#include <velquin/VFontFT.h>

#include "flatten/SmoothOutlineCache.h"
#include "library/VFontFTImpl.h"
#include "solid/Bevel.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Velquin {

namespace {

void CheckDivisor(float divisor)
{
    if (divisor == 0.0f || !std::isfinite(divisor)) {
        throw std::invalid_argument("divisor must be finite and not 0");
    }
}

// The library's messages are ASCII; anything else would be a stray byte.
std::string Narrow(const std::wstring& message)
{
    std::string out;
    out.reserve(message.size());
    for (wchar_t c : message) {
        // Unsigned, so that one test serves a signed and an unsigned wchar_t.
        const auto code = static_cast<unsigned long>(c);
        out.push_back(code < 0x80 ? static_cast<char>(code) : '?');
    }
    return out;
}

// The steps every whole-string operation shares: lay out, decompose each
// glyph, let the sink make its share, move it into place, append it. The
// sink holds the caller's vectors and a glyph's own: Make(record) fills the
// glyph's (false for a glyph it cannot make), Empty() and VertexCount() tell
// of them, Append(dx, dy, entry) moves them onto the caller's and notes
// where they went, Mark() and Restore() keep and bring back the caller's
// sizes.
template <class Sink>
VTextMesh BuildText(VFontFT& font, VFontFTImpl& impl, const std::string& utf8, const VTextStyle& style,
                    float tolerance, float divisor, Sink& sink)
{
    VTextMesh result;
    result.layout = font.LayOutText(utf8, style);

    sink.Mark();
    try {
        for (std::size_t i = 0; i < result.layout.glyphs.size(); ++i) {
            const VLaidOutGlyph& glyph = result.layout.glyphs[i];
            std::shared_ptr<VFontChar> record;
            try {
                record = impl.DecomposeSmoothGlyph(glyph.glyphIndex, tolerance);
            } catch (const std::wstring& message) {
                result.skipped.push_back({i, Narrow(message)});
                continue;
            }
            if (record == nullptr || record->outline == nullptr || record->outline->points.empty()) {
                continue; // blank: nothing to show, nothing lost
            }
            if (!sink.Make(record)) {
                result.skipped.push_back({i, "the outline could not be meshed"});
                continue;
            }
            if (sink.Empty()) {
                result.skipped.push_back({i, "the outline gave no triangles"});
                continue;
            }
            if (sink.VertexCount() > std::numeric_limits<unsigned int>::max() - sink.Base()) {
                throw std::length_error("whole-string mesh has too many vertices for its indices");
            }
            VGlyphMesh entry;
            entry.glyph = i;
            sink.Append(glyph.x / divisor, glyph.y / divisor, entry);
            result.meshes.push_back(entry);
        }
    } catch (...) {
        // Out of memory or out of indices: the caller's vectors as they were.
        sink.Restore();
        throw;
    }
    return result;
}

// Flat meshes and plain solids: vertices, normals (none for a flat mesh)
// and one index list.
template <class GeometryOf>
struct ListSink {
    std::vector<vqk::Vector3>& vertices;
    std::vector<vqk::Vector3>* normals;
    std::vector<unsigned int>& indices;
    GeometryOf geometryOf; // (record, vertices, normals, indices) -> false for a glyph it cannot make
    std::vector<vqk::Vector3> glyphVertices, glyphNormals;
    std::vector<unsigned int> glyphIndices;
    std::size_t vertexStart = 0, normalStart = 0, indexStart = 0;

    void Mark()
    {
        vertexStart = vertices.size();
        normalStart = normals != nullptr ? normals->size() : 0;
        indexStart = indices.size();
    }
    void Restore()
    {
        vertices.resize(vertexStart);
        if (normals != nullptr) normals->resize(normalStart);
        indices.resize(indexStart);
    }
    bool Make(const std::shared_ptr<VFontChar>& record)
    {
        glyphVertices.clear();
        glyphNormals.clear();
        glyphIndices.clear();
        return geometryOf(record, glyphVertices, glyphNormals, glyphIndices);
    }
    bool Empty() const { return glyphIndices.empty(); }
    std::size_t VertexCount() const { return glyphVertices.size(); }
    std::size_t Base() const { return vertices.size(); }
    void Append(float dx, float dy, VGlyphMesh& entry)
    {
        const std::size_t base = vertices.size();
        for (vqk::Vector3 v : glyphVertices) {
            v.x += dx;
            v.y += dy;
            vertices.push_back(v);
        }
        if (normals != nullptr) {
            normals->insert(normals->end(), glyphNormals.begin(), glyphNormals.end());
        }
        entry.firstVertex = base;
        entry.vertexCount = glyphVertices.size();
        entry.firstIndex = indices.size();
        entry.indexCount = glyphIndices.size();
        const auto offset = static_cast<unsigned int>(base);
        for (unsigned int index : glyphIndices) {
            indices.push_back(index + offset);
        }
    }
};

template <class GeometryOf>
ListSink<GeometryOf> MakeListSink(std::vector<vqk::Vector3>& vertices, std::vector<vqk::Vector3>* normals,
                                  std::vector<unsigned int>& indices, GeometryOf geometryOf)
{
    return ListSink<GeometryOf>{vertices, normals, indices, geometryOf, {}, {}, {}};
}

// Bevelled solids: a VSolidMesh, faces and sides apart.
struct SolidMeshSink {
    VSolidMesh& mesh;
    float divisor;
    const VSolidStyle& style;
    VSolidMesh glyph;
    std::size_t positionStart = 0, faceStart = 0, sideStart = 0;

    void Mark()
    {
        positionStart = mesh.positions.size();
        faceStart = mesh.faceIndices.size();
        sideStart = mesh.sideIndices.size();
    }
    void Restore()
    {
        mesh.positions.resize(positionStart);
        mesh.normals.resize(positionStart);
        mesh.texCoords.resize(positionStart);
        mesh.faceIndices.resize(faceStart);
        mesh.sideIndices.resize(sideStart);
    }
    bool Make(const std::shared_ptr<VFontChar>& record)
    {
        glyph = VSolidMesh();
        return VFontFT::CharTo3DSolid(record, divisor, style, glyph);
    }
    bool Empty() const { return glyph.faceIndices.empty() && glyph.sideIndices.empty(); }
    std::size_t VertexCount() const { return glyph.positions.size(); }
    std::size_t Base() const { return mesh.positions.size(); }
    void Append(float dx, float dy, VGlyphMesh& entry)
    {
        const std::size_t base = mesh.positions.size();
        for (vqk::Vector3 v : glyph.positions) {
            v.x += dx;
            v.y += dy;
            mesh.positions.push_back(v);
        }
        mesh.normals.insert(mesh.normals.end(), glyph.normals.begin(), glyph.normals.end());
        // Texture coordinates stay the glyph's own: each letter starts its
        // texture afresh, as its seams do.
        mesh.texCoords.insert(mesh.texCoords.end(), glyph.texCoords.begin(), glyph.texCoords.end());
        entry.firstVertex = base;
        entry.vertexCount = glyph.positions.size();
        const auto offset = static_cast<unsigned int>(base);
        entry.firstIndex = mesh.faceIndices.size();
        entry.indexCount = glyph.faceIndices.size();
        for (unsigned int index : glyph.faceIndices) mesh.faceIndices.push_back(index + offset);
        entry.firstSideIndex = mesh.sideIndices.size();
        entry.sideIndexCount = glyph.sideIndices.size();
        for (unsigned int index : glyph.sideIndices) mesh.sideIndices.push_back(index + offset);
    }
};

} // namespace

VTextMesh VFontFT::TextTo3DMesh(const std::string& utf8, float tolerance, float divisor,
                                std::vector<vqk::Vector3>& vertices,
                                std::vector<unsigned int>& indices)
{
    return TextTo3DMesh(utf8, VTextStyle(), tolerance, divisor, vertices, indices);
}

VTextMesh VFontFT::TextTo3DMesh(const std::string& utf8, const VTextStyle& style,
                                float tolerance, float divisor,
                                std::vector<vqk::Vector3>& vertices,
                                std::vector<unsigned int>& indices)
{
    EffectiveTolerance(tolerance);
    CheckDivisor(divisor);
    auto sink = MakeListSink(vertices, nullptr, indices,
                             [divisor](const std::shared_ptr<VFontChar>& record,
                                       std::vector<vqk::Vector3>& v, std::vector<vqk::Vector3>&,
                                       std::vector<unsigned int>& i) {
                                 return CharTo3DMesh(record, divisor, v, i);
                             });
    return BuildText(*this, *impl, utf8, style, tolerance, divisor, sink);
}

VTextMesh VFontFT::TextTo3DSolid(const std::string& utf8, float tolerance, float divisor,
                                 float depth, float creaseAngle,
                                 std::vector<vqk::Vector3>& vertices,
                                 std::vector<vqk::Vector3>& normals,
                                 std::vector<unsigned int>& indices)
{
    return TextTo3DSolid(utf8, VTextStyle(), tolerance, divisor, depth, creaseAngle, vertices,
                         normals, indices);
}

VTextMesh VFontFT::TextTo3DSolid(const std::string& utf8, const VTextStyle& style,
                                 float tolerance, float divisor, float depth, float creaseAngle,
                                 std::vector<vqk::Vector3>& vertices,
                                 std::vector<vqk::Vector3>& normals,
                                 std::vector<unsigned int>& indices)
{
    EffectiveTolerance(tolerance);
    CheckDivisor(divisor);
    if (!std::isfinite(depth) || !(depth > 0.0f)) {
        throw std::invalid_argument("depth must be finite and above 0");
    }
    if (!(creaseAngle >= 0.0f && creaseAngle <= 180.0f)) {
        throw std::invalid_argument("crease angle must be between 0 and 180 degrees");
    }
    auto sink = MakeListSink(vertices, &normals, indices,
                             [divisor, depth, creaseAngle](const std::shared_ptr<VFontChar>& record,
                                                           std::vector<vqk::Vector3>& v,
                                                           std::vector<vqk::Vector3>& n,
                                                           std::vector<unsigned int>& i) {
                                 return CharTo3DSolid(record, divisor, depth, creaseAngle, v, n, i);
                             });
    return BuildText(*this, *impl, utf8, style, tolerance, divisor, sink);
}

VTextMesh VFontFT::TextTo3DSolid(const std::string& utf8, float tolerance, float divisor,
                                 const VSolidStyle& style, VSolidMesh& mesh)
{
    EffectiveTolerance(tolerance);
    if (const char* problem = SolidStyleProblem(divisor, style)) {
        throw std::invalid_argument(problem);
    }
    SolidMeshSink sink{mesh, divisor, style, {}};
    return BuildText(*this, *impl, utf8, VTextStyle(), tolerance, divisor, sink);
}

} // namespace Velquin
