/*
 * Builds one mesh for a whole UTF-8 string, flat or solid, and appends it to vectors the caller
 * owns. The public overloads without a VTextStyle forward with a default one; the others check
 * their arguments, then hand BuildText a TextOutput naming the target vectors and a lambda that
 * meshes a single glyph. BuildText takes pen positions from the layout, meshes each distinct glyph
 * once and copies the result to each place it occurs. The returned VTextMesh records which
 * vertices and indices belong to which laid out glyph, and which glyphs were skipped.
 */
#include <velquin/VFontFT.h>

#include "flatten/SmoothOutlineCache.h"
#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"
#include "solid/Bevel.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace Velquin {

namespace {

// Glyph positions are divided by this value in BuildText, so 0 would give infinite coordinates.
// NaN compares unequal to 0 and is caught by the isfinite test; a negative divisor passes.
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
        // A negative wchar_t turns into a very large unsigned value, fails the test and becomes
        // '?', as do all codes from 0x80 up.
        out.push_back(code < 0x80 ? static_cast<char>(code) : '?');
    }
    return out;
}

// One distinct glyph's geometry, made once per call at the origin and copied,
// moved, for every occurrence.
struct GlyphGeometry {
    // Blank is the starting state and stays for a glyph with no outline points, such as a space.
    // BuildText copies vectors only from a Made entry, so whatever a failed attempt left in them
    // is never appended.
    enum class Kind { Blank, Skipped, Made } kind = Kind::Blank;
    std::string reason; // Skipped: why
    std::vector<vqk::Vector3> vertices, normals;
    std::vector<vqk::Vector2> texCoords;
    // Both lists count from the glyph's own first vertex, 0; AppendOffset rebases them for each
    // occurrence.
    std::vector<unsigned int> indices, sideIndices;
};

// Where a whole-string operation appends: vertices and indices always;
// normals, texture coordinates and a second index list (a VSolidMesh's
// sides) where its form has them, else null.
struct TextOutput {
    // References and pointers into the caller's vectors, which may already hold geometry:
    // BuildText appends after it and leaves the old elements alone.
    std::vector<vqk::Vector3>& vertices;
    std::vector<vqk::Vector3>* normals;
    std::vector<vqk::Vector2>* texCoords;
    std::vector<unsigned int>& indices;
    std::vector<unsigned int>* sideIndices;
};

// Appends the values plus offset.
void AppendOffset(std::vector<unsigned int>& to, const std::vector<unsigned int>& values, unsigned int offset)
{
    // The old size has to be read before the resize, since writing starts there. With offset 120,
    // the values 0, 1, 2 are appended as 120, 121, 122.
    const std::size_t first = to.size();
    to.resize(first + values.size());
    unsigned int* index = to.data() + first;
    for (unsigned int value : values) {
        *index++ = value + offset;
    }
}

// The steps every whole-string operation shares: lay out, decompose each
// distinct glyph, let geometryOf make its share, then move a copy of it into
// place for each occurrence and append it. geometryOf(record, geometry)
// fills the geometry's vectors and returns false for a glyph it cannot make.
template <class GeometryOf>
VTextMesh BuildText(VFontFT& font, VFontFTImpl& impl, const std::string& utf8,
                    const VTextStyle& style, float tolerance, float divisor, const TextOutput& output,
                    GeometryOf geometryOf)
{
    std::vector<vqk::Vector3>& vertices = output.vertices;
    std::vector<vqk::Vector3>* normals = output.normals;
    std::vector<unsigned int>& indices = output.indices;
    VTextMesh result;
    // Done before the try block: if the layout throws, nothing has been appended yet and there is
    // nothing to undo.
    result.layout = font.LayOutText(utf8, style);
    // Each glyph from its font; the layout has checked that none is null.
    std::vector<VFontFTImpl*> fonts(1, &impl);
    // The order matters, because glyph.font indexes this vector: 0 is the font itself and k is
    // style.fallbacks[k - 1].
    for (const std::shared_ptr<VFontFT>& fallback : style.fallbacks) {
        fonts.push_back(VFontFTAccess::Impl(*fallback).get());
    }

    // Sizes on entry, not 0, because the caller's vectors may hold earlier geometry. The catch
    // block cuts back to them.
    const std::size_t vertexStart = vertices.size();
    const std::size_t normalStart = normals != nullptr ? normals->size() : 0;
    const std::size_t indexStart = indices.size();
    const std::size_t texCoordStart = output.texCoords != nullptr ? output.texCoords->size() : 0;
    const std::size_t sideStart = output.sideIndices != nullptr ? output.sideIndices->size() : 0;
    // By font and glyph index: most texts use few glyphs of a face.
    std::unordered_map<std::uint64_t, std::size_t> known;
    // known maps to positions in this vector and not to pointers, since growing it moves its
    // elements.
    std::vector<GlyphGeometry> geometries;
    try {
        for (std::size_t i = 0; i < result.layout.glyphs.size(); ++i) {
            const VLaidOutGlyph& glyph = result.layout.glyphs[i];
            // The font goes in the upper 32 bits and the glyph index in the lower 32, so glyph 36
            // of font 0 and glyph 36 of font 1 (key 4294967332) stay apart. The cast comes before
            // the shift, which would not fit an int.
            const std::uint64_t key =
                static_cast<std::uint64_t>(glyph.font) << 32 | glyph.glyphIndex;
            const auto found = known.find(key);
            std::size_t slot = 0;
            if (found != known.end()) {
                slot = found->second;
            } else {
                // The slot is registered before the glyph is decomposed, so a blank or failed
                // outcome is remembered too and the glyph is not tried again at its next
                // occurrence.
                slot = geometries.size();
                geometries.emplace_back();
                known.emplace(key, slot);
                GlyphGeometry& made = geometries.back();
                std::shared_ptr<VFontChar> record;
                // A std::wstring thrown here costs only this glyph, which is skipped with the
                // message as its reason. Other exceptions, such as std::bad_alloc, go on to the
                // outer handler and end the whole call.
                try {
                    record = fonts[static_cast<std::size_t>(glyph.font)]->DecomposeSmoothGlyph(
                        glyph.glyphIndex, tolerance);
                } catch (const std::wstring& message) {
                    made.kind = GlyphGeometry::Kind::Skipped;
                    made.reason = Narrow(message);
                }
                // kind is still Blank only if nothing was thrown. A null record, a null outline or
                // one without points leaves it Blank.
                if (made.kind == GlyphGeometry::Kind::Blank && record != nullptr &&
                    record->outline != nullptr && !record->outline->points.empty()) {
                    if (!geometryOf(record, made)) {
                        made.kind = GlyphGeometry::Kind::Skipped;
                        // Both index lists must be empty for a glyph to count as having no
                        // triangles, as a solid may put triangles in either one.
                        made.reason = "the outline could not be meshed";
                    } else if (made.indices.empty() && made.sideIndices.empty()) {
                        made.kind = GlyphGeometry::Kind::Skipped;
                        made.reason = "the outline gave no triangles";
                    } else {
                        made.kind = GlyphGeometry::Kind::Made;
                    }
                }
            }
            // Taken after any growth of geometries in this pass, so the reference holds until the
            // pass ends.
            const GlyphGeometry& geometry = geometries[slot];
            if (geometry.kind == GlyphGeometry::Kind::Skipped) {
                // One entry per occurrence, with i indexing layout.glyphs: if the "a" of "naan"
                // cannot be meshed, entries 1 and 2 are added with the same reason.
                result.skipped.push_back({i, geometry.reason});
                continue;
            }
            if (geometry.kind == GlyphGeometry::Kind::Blank) {
                continue; // nothing to show, nothing lost
            }
            const std::size_t base = vertices.size();
            // Indices are unsigned int, so they must be able to reach the new vertices. With 32
            // bits and 4294967000 vertices present, 295 more are accepted. Tested before anything
            // of this glyph is appended.
            if (geometry.vertices.size() > std::numeric_limits<unsigned int>::max() - base) {
                throw std::length_error("whole-string mesh has too many vertices for its indices");
            }
            // Layout positions come undivided, while geometryOf was given the same divisor for the
            // outline, so the two must be brought to one scale here: x = 1280 with divisor 64
            // moves the glyph by 20.
            const float dx = glyph.x / divisor;
            const float dy = glyph.y / divisor;
            vertices.resize(base + geometry.vertices.size());
            vqk::Vector3* out = vertices.data() + base;
            for (const vqk::Vector3& v : geometry.vertices) {
                out->x = v.x + dx;
                out->y = v.y + dy;
                out->z = v.z;
                ++out;
            }
            if (normals != nullptr) {
                // Copied unchanged, because moving a glyph without turning it leaves its normals
                // as they are.
                normals->insert(normals->end(), geometry.normals.begin(), geometry.normals.end());
            }
            // Texture coordinates stay the glyph's own: each letter starts
            // its texture afresh, as its seams do.
            if (output.texCoords != nullptr) {
                output.texCoords->insert(output.texCoords->end(), geometry.texCoords.begin(), geometry.texCoords.end());
            }
            const std::size_t firstIndex = indices.size();
            const auto offset = static_cast<unsigned int>(base);
            AppendOffset(indices, geometry.indices, offset);
            // base and firstIndex are positions in the caller's whole vectors, earlier contents
            // included, so an entry can be used with them directly.
            VGlyphMesh entry{i, base, geometry.vertices.size(), firstIndex, geometry.indices.size()};
            if (output.sideIndices != nullptr) {
                entry.firstSideIndex = output.sideIndices->size();
                entry.sideIndexCount = geometry.sideIndices.size();
                // Sides and faces index the same vertices, so both lists take the same offset.
                AppendOffset(*output.sideIndices, geometry.sideIndices, offset);
            }
            result.meshes.push_back(entry);
        }
    } catch (...) {
        // Out of memory or out of indices: the caller's vectors as they were.
        vertices.resize(vertexStart);
        if (normals != nullptr) {
            normals->resize(normalStart);
        }
        indices.resize(indexStart);
        if (output.texCoords != nullptr) {
            output.texCoords->resize(texCoordStart);
        }
        if (output.sideIndices != nullptr) {
            output.sideIndices->resize(sideStart);
        }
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
    // The null pointers make BuildText leave out normals, texture coordinates and side indices,
    // which this form has no place for.
    return BuildText(*this, *impl, utf8, style, tolerance, divisor,
                     TextOutput{vertices, nullptr, nullptr, indices, nullptr},
                     [divisor](const std::shared_ptr<VFontChar>& record, GlyphGeometry& made) {
                         return CharTo3DMesh(record, divisor, made.vertices, made.indices);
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
    // The unbevelled solid's arguments, checked as the bevelled form checks them.
    VSolidStyle solid;
    solid.depth = depth;
    solid.creaseAngle = creaseAngle;
    // A null result means the arguments are accepted. The divisor is passed along here, so
    // CheckDivisor is not called as well.
    if (const char* problem = SolidStyleProblem(divisor, solid)) {
        throw std::invalid_argument(problem);
    }
    return BuildText(*this, *impl, utf8, style, tolerance, divisor,
                     TextOutput{vertices, &normals, nullptr, indices, nullptr},
                     [divisor, depth, creaseAngle](const std::shared_ptr<VFontChar>& record, GlyphGeometry& made) {
                         return CharTo3DSolid(record, divisor, depth, creaseAngle, made.vertices, made.normals,
                                              made.indices);
                     });
}

VTextMesh VFontFT::TextTo3DSolid(const std::string& utf8, float tolerance, float divisor,
                                 const VSolidStyle& style, VSolidMesh& mesh)
{
    return TextTo3DSolid(utf8, VTextStyle(), tolerance, divisor, style, mesh);
}

VTextMesh VFontFT::TextTo3DSolid(const std::string& utf8, const VTextStyle& textStyle, float tolerance,
                                 float divisor, const VSolidStyle& style, VSolidMesh& mesh)
{
    EffectiveTolerance(tolerance);
    // Checked before BuildText, so a refused style leaves the mesh untouched.
    if (const char* problem = SolidStyleProblem(divisor, style)) {
        throw std::invalid_argument(problem);
    }
    // The lambda may hold style by reference because BuildText calls it only before returning.
    return BuildText(*this, *impl, utf8, textStyle, tolerance, divisor,
                     TextOutput{mesh.positions, &mesh.normals, &mesh.texCoords, mesh.faceIndices, &mesh.sideIndices},
                     [divisor, &style](const std::shared_ptr<VFontChar>& record, GlyphGeometry& made) {
                         // Each glyph is made in a mesh of its own, numbered from 0, and its
                         // vectors are then moved into the cached geometry without copying
                         // elements. On failure the cached geometry is left empty.
                         VSolidMesh glyph;
                         if (!CharTo3DSolid(record, divisor, style, glyph)) {
                             return false;
                         }
                         made.vertices = std::move(glyph.positions);
                         made.normals = std::move(glyph.normals);
                         made.texCoords = std::move(glyph.texCoords);
                         made.indices = std::move(glyph.faceIndices);
                         made.sideIndices = std::move(glyph.sideIndices);
                         return true;
                     });
}

} // namespace Velquin
