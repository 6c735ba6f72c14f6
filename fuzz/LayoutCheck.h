/*
 * Holds the checks that fuzz targets run on a finished text layout or text mesh, and a UTF-8
 * encoder for building input text. Both checks walk the records in order with a running position
 * that each record must start at, so a gap, an overlap or a leftover shows up as a mismatch. The
 * first broken promise ends the process through Require. The checks only read what they are given,
 * and the encoder only appends to its string.
 */
#ifndef VELQUIN_FUZZ_LAYOUTCHECK_H
#define VELQUIN_FUZZ_LAYOUTCHECK_H

#include <velquin/VFontFT.h>

#include "FuzzInput.h"

#include <cmath>
#include <string>
#include <vector>

namespace VelquinFuzz {

// What the layout record promises: lines in order that cover every glyph
// once, each glyph on its line, clusters inside the text, finite numbers,
// and a box around the origin.
inline void CheckLayout(const Velquin::VTextLayout& layout, const std::string& text)
{
    Require(!layout.lines.empty(), "a layout has no line");
    // The first glyph no line has claimed yet. With lines of 3 and 2 glyphs, the second must start
    // at 3, and next ends at 5, which must be the glyph count.
    std::size_t next = 0;
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const Velquin::VTextLine& line = layout.lines[l];
        Require(line.firstGlyph == next, "lines do not follow each other");
        // Compared with what is left, not as a sum that could wrap. It keeps next at or below the
        // glyph count, so the subtraction cannot underflow and the loop below stays inside glyphs.
        Require(line.glyphCount <= layout.glyphs.size() - next, "a line runs past the glyphs");
        Require(std::isfinite(line.baseline) && std::isfinite(line.left) &&
                    std::isfinite(line.right) && line.left <= 0 && line.right >= 0,
                "a line's extent is not finite or leaves out its start");
        for (std::size_t g = next; g < next + line.glyphCount; ++g) {
            const Velquin::VLaidOutGlyph& glyph = layout.glyphs[g];
            Require(glyph.line == static_cast<int>(l), "a glyph is not on its line");
            // An empty text has no valid cluster, so its layout may hold lines but no glyphs.
            Require(glyph.cluster < text.size(), "a cluster lies outside the text");
            Require(std::isfinite(glyph.x) && std::isfinite(glyph.y) &&
                        std::isfinite(glyph.advanceX) && std::isfinite(glyph.advanceY),
                    "a glyph position is not finite");
        }
        next += line.glyphCount;
    }
    Require(next == layout.glyphs.size(), "glyphs outside every line");
    Require(!layout.box.IsNull(), "the layout's box is null");
    const vqk::Vector3& low = layout.box.GetMinimum();
    const vqk::Vector3& high = layout.box.GetMaximum();
    Require(low.x <= 0 && low.y <= 0 && high.x >= 0 && high.y >= 0,
            "the layout's box leaves out the origin");
}

// A whole-string mesh: meshes in the appended range, every index names a
// vertex of its own glyph's share.
inline void CheckTextMesh(const Velquin::VTextMesh& mesh, std::size_t vertexStart,
                          const std::vector<vqk::Vector3>& vertices,
                          const std::vector<unsigned int>& indices, std::size_t indexStart)
{
    std::size_t nextVertex = vertexStart, nextIndex = indexStart;
    for (const Velquin::VGlyphMesh& glyph : mesh.meshes) {
        Require(glyph.glyph < mesh.layout.glyphs.size(), "a mesh names no glyph");
        Require(glyph.firstVertex == nextVertex && glyph.firstIndex == nextIndex,
                "glyph meshes do not follow each other");
        Require(glyph.indexCount % 3 == 0 && glyph.indexCount > 0, "a glyph mesh has no triangles");
        for (std::size_t k = glyph.firstIndex; k < glyph.firstIndex + glyph.indexCount; ++k) {
            // Indices count from the start of the whole vector, not from the glyph: with
            // firstVertex 10 and vertexCount 4, only 10 to 13 pass.
            Require(indices[k] >= glyph.firstVertex &&
                        indices[k] < glyph.firstVertex + glyph.vertexCount,
                    "an index leaves its glyph's vertices");
        }
        nextVertex += glyph.vertexCount;
        nextIndex += glyph.indexCount;
    }
    // With no glyph meshes, both vectors must still end at their start positions.
    Require(nextVertex == vertices.size() && nextIndex == indices.size(),
            "the vectors hold more than the glyph meshes");
    for (const Velquin::VSkippedGlyph& skipped : mesh.skipped) {
        Require(skipped.glyph < mesh.layout.glyphs.size() && !skipped.reason.empty(),
                "a skipped glyph names no glyph or no reason");
    }
}

// Appends the UTF-8 form of a code point; surrogates and codes past U+10FFFF
// are left out.
inline void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            return;
        }
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        // Four bytes carry 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace VelquinFuzz

#endif
