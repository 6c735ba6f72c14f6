#ifndef VELQUIN_VGLYPHATLAS_H
#define VELQUIN_VGLYPHATLAS_H

#include <velquin/Export.h>

#include <velquin/VTextLayout.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {

class VFontFT;

// What an atlas's pages hold: each glyph's coverage (0 = none, 255 = full, as
// the second byte of VFontBitmap's pixels), its signed distance field (as
// VDistanceField's bytes), or its multi-channel field (VDistanceFieldType's
// Msdf, three bytes a pixel, or Mtsdf, four).
enum class VGlyphAtlasKind { Coverage, DistanceField, Msdf, Mtsdf };

// One page: width * height * channels bytes, interleaved per pixel, rows
// bottom-up with no padding (channel c of column x, row y from the bottom is
// at (y * width + x) * channels + c), 0 where no glyph is.
struct VGlyphAtlasPage {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    int channels = 1; // 1 (Coverage, DistanceField), 3 (Msdf) or 4 (Mtsdf)
};

// Where one glyph lies in the atlas and how to place its quad. One entry per
// glyph of the font: characters that show the same glyph, and the glyph
// added by its index, share it.
struct VAtlasGlyph {
    // The first character added that shows the glyph; 0 when it was added by
    // its index only.
    wchar_t character = 0;
    unsigned int glyphIndex = 0; // in the font (0 is its missing glyph)
    // -1 for a glyph without pixels (the space): it has metrics only.
    int page = -1;
    // The glyph's image in the page, in pixels: left and bottom edges, size.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The same rectangle in texture coordinates 0..1 (u from the left, v from
    // the bottom row of pixels), at the pixel edges.
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    // The quad's left and bottom edges relative to the pen on the baseline,
    // in pixels, y up; the advance in whole pixels (floored) and unrounded
    // (26.6 as float, 64 = 1 pixel). As VFontBitmap or VDistanceField give
    // them; the space of a coverage atlas has the font's own advance.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int advance = 0;
    float preciseAdvance = 0.0f;
};

// One glyph of laid-out text as a textured rectangle. A plain aggregate
// without default values (so that a vector of them is sized at the cost of
// zeroing it): PlaceText fills every field.
struct VGlyphQuad {
    std::size_t glyph;      // into layout.glyphs
    int page;
    float x0, y0, x1, y1;   // pixels, y up, relative to the layout's origin (first baseline at y = 0)
    float u0, v0, u1, v1;   // texture coordinates of the glyph's rectangle, as VAtlasGlyph's
};

// A set of pages of fixed size into which glyphs of one font, at one pixel
// size and of one kind, are packed, each at least `padding` pixels from
// every other glyph and from the page's edges. Adding glyphs fills the pages
// in order and opens a new page when none has room; a glyph once placed never
// moves, so pages already uploaded only gain pixels.
//
// The atlas keeps the font and sets its pixel size (VFontFT::Update) before
// it renders glyphs; like every call on the font, Add, AddGlyphs and
// PlaceText must not overlap other calls on it. Not copyable; movable (a
// moved-from atlas may only be assigned to or destroyed).
class VELQUIN_API VGlyphAtlas {
public:
    // spread: pixels, for the distance-field kinds (ignored for coverage).
    // Throws std::invalid_argument for a null font, a pixel size
    // below 1, a negative padding, a page without room inside its padding, a
    // page larger than 16384 pixels on a side, a kind that is none of the
    // four, and for the distance-field kinds a spread that is not in
    // (0, 256].
    VGlyphAtlas(const std::shared_ptr<VFontFT>& font, int pixelSize, VGlyphAtlasKind kind,
                float spread, int pageWidth, int pageHeight, int padding);
    VGlyphAtlas(VGlyphAtlas&& other) noexcept;
    VGlyphAtlas& operator=(VGlyphAtlas&& other) noexcept;
    VGlyphAtlas(const VGlyphAtlas&) = delete;
    VGlyphAtlas& operator=(const VGlyphAtlas&) = delete;
    ~VGlyphAtlas();

    // Renders and places the characters not in the atlas yet (repeats are
    // taken once, and a character whose glyph is in the atlas already is
    // only linked to it); packing them together packs tighter than one by
    // one. Returns the characters the font could not render (no glyph image:
    // among them every character of a bitmap-only font at a size it has no
    // strike for, and of a font without outlines in a distance-field atlas);
    // they are not added. Throws std::invalid_argument, adding none of the
    // characters, when a glyph with its padding is larger than a page.
    std::vector<wchar_t> Add(const std::vector<wchar_t>& characters);
    // The same for glyphs named by their index in the font, as text layout
    // gives them (shaped forms, ligatures); returns the indices that could
    // not be rendered (an index past the font's glyphs among them). Throws
    // std::invalid_argument as Add does.
    std::vector<unsigned int> AddGlyphs(const std::vector<unsigned int>& glyphIndices);

    // The glyph of a character, or null when it is not in the atlas. Valid
    // until the next Add, AddGlyphs or PlaceText.
    const VAtlasGlyph* Find(wchar_t character) const;
    // The glyph with the index, or null when it is not in the atlas. Valid
    // as Find's.
    const VAtlasGlyph* FindGlyph(unsigned int glyphIndex) const;

    // One quad per glyph of the layout that has pixels, in layout order,
    // adding the glyphs the atlas lacks first (AddGlyphs); blank glyphs and
    // glyphs that cannot be rendered give none. A quad is the glyph's image
    // placed at the glyph's position (26.6 in the layout, pixels here).
    // Only the glyphs of the layout's own font (VLaidOutGlyph::font 0) are
    // placed. Throws std::invalid_argument when the layout was made at
    // another pixel size than the atlas's (layout.pixelSize), or as Add does.
    std::vector<VGlyphQuad> PlaceText(const VTextLayout& layout);
    // The same for the glyphs of one font of a layout made with fallback
    // fonts: font 0 is the layout's own font, k > 0 VTextStyle::fallbacks[k -
    // 1], and the atlas must be one of that font (an atlas holds one font).
    // To draw such a layout, make one atlas per font it uses and call
    // PlaceText(layout, k) on each; together the quads cover every glyph.
    // layout.pixelSize is checked for font 0 only: a fallback keeps its own
    // size. Throws std::invalid_argument for a negative font, or as above.
    std::vector<VGlyphQuad> PlaceText(const VTextLayout& layout, int font);
    // Every glyph, in the order added.
    const std::vector<VAtlasGlyph>& GetGlyphs() const;
    const std::vector<VGlyphAtlasPage>& GetPages() const;

    VGlyphAtlasKind GetKind() const;
    float GetSpread() const; // 0 for coverage
    int GetPixelSize() const;
    int GetPadding() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace Velquin

#endif
