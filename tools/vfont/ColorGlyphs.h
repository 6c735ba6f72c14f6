#ifndef VFONT_COLORGLYPHS_H
#define VFONT_COLORGLYPHS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vfont {

// A glyph in colour: premultiplied RGBA, top row first, rows packed; left and
// top place its top-left corner against the pen position, in pixels, y up.
struct ColorImage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> rgba;
};

// The colour images of a colour font's glyphs (colour bitmap strikes such as
// Noto Color Emoji's, colour layers). The library's bitmaps are coverage
// only, so these come from FreeType itself, with FT_LOAD_COLOR, on a face of
// their own opened like the library's. (The atlas command, too, asks FreeType
// directly, for which characters a font maps.)
class ColorGlyphs {
public:
    // Nothing in colour when the face has no colour tables or cannot be
    // opened or sized.
    ColorGlyphs(const std::string& path, int faceIndex, int pixelWidth, int pixelHeight);
    ~ColorGlyphs();
    ColorGlyphs(const ColorGlyphs&) = delete;
    ColorGlyphs& operator=(const ColorGlyphs&) = delete;

    bool HasColor() const;
    // False, with image untouched, for a glyph FreeType gives no colour for.
    bool Render(unsigned int glyphIndex, ColorImage& image) const;

private:
    struct Face;
    std::unique_ptr<Face> face;
};

} // namespace vfont

#endif
