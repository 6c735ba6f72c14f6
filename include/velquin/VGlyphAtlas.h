#ifndef VELQUIN_VGLYPHATLAS_H
#define VELQUIN_VGLYPHATLAS_H

#include <velquin/Export.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {

class VFontFT;

// What an atlas's pages hold: each glyph's coverage (0 = none, 255 = full, as
// the second byte of VFontBitmap's pixels) or its signed distance field (as
// VDistanceField's bytes).
enum class VGlyphAtlasKind { Coverage, DistanceField };

// One page: width * height bytes, rows bottom-up with no padding (the byte of
// column x, row y from the bottom is at y * width + x), 0 where no glyph is.
struct VGlyphAtlasPage {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// Where one glyph lies in the atlas and how to place its quad.
struct VAtlasGlyph {
    wchar_t character = 0;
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

// A set of pages of fixed size into which glyphs of one font, at one pixel
// size and of one kind, are packed, each at least `padding` pixels from
// every other glyph and from the page's edges. Adding glyphs fills the pages
// in order and opens a new page when none has room; a glyph once placed never
// moves, so pages already uploaded only gain pixels.
//
// The atlas keeps the font and sets its pixel size (VFontFT::Update) before
// it renders glyphs; like every call on the font, Add must not overlap other
// calls on it. Not copyable; movable (a moved-from atlas may only be
// assigned to or destroyed).
class VELQUIN_API VGlyphAtlas {
public:
    // spread: pixels, for VGlyphAtlasKind::DistanceField only (ignored for
    // coverage). Throws std::invalid_argument for a null font, a pixel size
    // below 1, a negative padding, a page without room inside its padding, a
    // page larger than 16384 pixels on a side, and for a distance field a
    // spread that is not in (0, 256].
    VGlyphAtlas(const std::shared_ptr<VFontFT>& font, int pixelSize, VGlyphAtlasKind kind,
                float spread, int pageWidth, int pageHeight, int padding);
    VGlyphAtlas(VGlyphAtlas&& other) noexcept;
    VGlyphAtlas& operator=(VGlyphAtlas&& other) noexcept;
    VGlyphAtlas(const VGlyphAtlas&) = delete;
    VGlyphAtlas& operator=(const VGlyphAtlas&) = delete;
    ~VGlyphAtlas();

    // Renders and places the characters not in the atlas yet (repeats are
    // taken once); packing them together packs tighter than one by one.
    // Returns the characters the font could not render (no glyph image);
    // they are not added. Throws std::invalid_argument, adding none of the
    // characters, when a glyph with its padding is larger than a page.
    std::vector<wchar_t> Add(const std::vector<wchar_t>& characters);

    // The glyph of a character, or null when it is not in the atlas. Valid
    // until the next Add.
    const VAtlasGlyph* Find(wchar_t character) const;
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
