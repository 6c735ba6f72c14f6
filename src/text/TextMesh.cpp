#include <velquin/VFontFT.h>

#include "flatten/SmoothOutlineCache.h"
#include "library/VFontFTImpl.h"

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

// The steps both whole-string operations share: lay out, decompose each
// glyph, let geometryOf make its share, move it into place, append it.
// geometryOf(record, vertices, normals, indices) returns false for a glyph
// it cannot make; normals is left empty by a flat mesh.
template <class GeometryOf>
VTextMesh BuildText(VFontFT& font, VFontFTImpl& impl, const std::string& utf8,
                    const VTextStyle& style, float tolerance, float divisor, std::vector<vqk::Vector3>& vertices,
                    std::vector<vqk::Vector3>* normals, std::vector<unsigned int>& indices,
                    GeometryOf geometryOf)
{
    VTextMesh result;
    result.layout = font.LayOutText(utf8, style);

    const std::size_t vertexStart = vertices.size();
    const std::size_t normalStart = normals != nullptr ? normals->size() : 0;
    const std::size_t indexStart = indices.size();
    std::vector<vqk::Vector3> glyphVertices, glyphNormals;
    std::vector<unsigned int> glyphIndices;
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
            glyphVertices.clear();
            glyphNormals.clear();
            glyphIndices.clear();
            if (!geometryOf(record, glyphVertices, glyphNormals, glyphIndices)) {
                result.skipped.push_back({i, "the outline could not be meshed"});
                continue;
            }
            if (glyphIndices.empty()) {
                result.skipped.push_back({i, "the outline gave no triangles"});
                continue;
            }
            const std::size_t base = vertices.size();
            if (glyphVertices.size() > std::numeric_limits<unsigned int>::max() - base) {
                throw std::length_error("whole-string mesh has too many vertices for its indices");
            }
            const float dx = glyph.x / divisor;
            const float dy = glyph.y / divisor;
            for (vqk::Vector3 v : glyphVertices) {
                v.x += dx;
                v.y += dy;
                vertices.push_back(v);
            }
            if (normals != nullptr) {
                normals->insert(normals->end(), glyphNormals.begin(), glyphNormals.end());
            }
            const std::size_t firstIndex = indices.size();
            const auto offset = static_cast<unsigned int>(base);
            for (unsigned int index : glyphIndices) {
                indices.push_back(index + offset);
            }
            result.meshes.push_back(
                {i, base, glyphVertices.size(), firstIndex, glyphIndices.size()});
        }
    } catch (...) {
        // Out of memory or out of indices: the caller's vectors as they were.
        vertices.resize(vertexStart);
        if (normals != nullptr) {
            normals->resize(normalStart);
        }
        indices.resize(indexStart);
        throw;
    }
    return result;
}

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
    return BuildText(*this, *impl, utf8, style, tolerance, divisor, vertices, nullptr, indices,
                     [divisor](const std::shared_ptr<VFontChar>& record,
                               std::vector<vqk::Vector3>& v, std::vector<vqk::Vector3>&,
                               std::vector<unsigned int>& i) {
                         return CharTo3DMesh(record, divisor, v, i);
                     });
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
    return BuildText(*this, *impl, utf8, style, tolerance, divisor, vertices, &normals, indices,
                     [divisor, depth, creaseAngle](const std::shared_ptr<VFontChar>& record,
                                                   std::vector<vqk::Vector3>& v,
                                                   std::vector<vqk::Vector3>& n,
                                                   std::vector<unsigned int>& i) {
                         return CharTo3DSolid(record, divisor, depth, creaseAngle, v, n, i);
                     });
}

} // namespace Velquin
