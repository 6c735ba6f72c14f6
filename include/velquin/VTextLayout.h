#ifndef VELQUIN_VTEXTLAYOUT_H
#define VELQUIN_VTEXTLAYOUT_H

#include <vqk/AxisAlignedBox.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Velquin {

// One glyph of laid-out text. Units: 26.6 as float (64 = 1 pixel) at the
// font's pixel size when the text was laid out; y up; the first line's
// baseline at y = 0, each later line one line height lower (times the
// style's lineSpacing).
struct VLaidOutGlyph {
    unsigned int glyphIndex = 0;  // in its font (0 is the font's missing glyph)
    int font = 0;                 // 0 the font laid out with, k > 0 its k-th fallback (VTextStyle::fallbacks[k - 1])
    std::size_t cluster = 0;      // byte offset in the UTF-8 text of the first character it shows
    int line = 0;                 // 0-based
    float x = 0, y = 0;           // where to put the glyph's origin: pen position plus shaping offset
    float advanceX = 0, advanceY = 0; // how far the pen moves after it
};

// One line, as laid out: its glyphs are glyphs[firstGlyph, firstGlyph +
// glyphCount). Every line starts at the left, x = 0, unless the style aligns
// it otherwise; left and right are the smallest and largest x of the pen's
// travel along it (left = right = where it stands for an empty line), in
// the units of VLaidOutGlyph.
struct VTextLine {
    float baseline = 0;
    float left = 0, right = 0;
    std::size_t firstGlyph = 0, glyphCount = 0;
    std::size_t textBegin = 0, textEnd = 0; // bytes of the text on it, its line break or wrapped spaces included
    bool wrapped = false;                   // it ends at a wrap, not at a line break or the text's end
};

// Shaped text in lines. Plain value record; holds no reference to the font.
struct VTextLayout {
    std::vector<VLaidOutGlyph> glyphs;   // line by line, visual (left-to-right) order within each
    std::vector<VTextLine> lines;        // at least one, also for empty text
    vqk::AxisAlignedBox box;             // of the pen's travel and the glyphs' ink, 26.6 units, z = 0
    float pixelSize = 0;                 // the font's pixel size (pixels per em) it was laid out at
};

// A glyph of a whole-string mesh or solid: where its share of the caller's
// vectors lies. Indices count from the start of the caller's vertices. For
// a VSolidMesh, firstIndex and indexCount are into its faceIndices and the
// side pair into its sideIndices; other forms leave the side pair 0.
struct VGlyphMesh {
    std::size_t glyph = 0;               // into layout.glyphs
    std::size_t firstVertex = 0, vertexCount = 0;
    std::size_t firstIndex = 0, indexCount = 0;
    std::size_t firstSideIndex = 0, sideIndexCount = 0;
};

// A glyph that has an outline but could not be turned into geometry.
struct VSkippedGlyph {
    std::size_t glyph = 0;               // into layout.glyphs
    std::string reason;                  // one line of text, e.g. the outline's error message
};

// What a whole-string mesh or solid made. Glyphs without an outline (spaces,
// blank glyphs) appear in neither list.
struct VTextMesh {
    VTextLayout layout;
    std::vector<VGlyphMesh> meshes;      // in the order of layout.glyphs
    std::vector<VSkippedGlyph> skipped;  // in the order of layout.glyphs
};

} // namespace Velquin

#endif
