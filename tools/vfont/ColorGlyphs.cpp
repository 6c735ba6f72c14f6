/*
 * Opens a separate FreeType face and copies its colour glyphs out as RGBA. The constructor stores
 * the face only once it is opened, known to have colour and sized, so a null pointer is how the
 * other methods see that there is no colour. Render copies the pixels because the face's one glyph
 * slot is overwritten by the next load.
 */
#include "ColorGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vfont {

// The handles start null so that a half-finished opening can be undone; the face is closed before
// the library that owns it.
struct ColorGlyphs::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

ColorGlyphs::ColorGlyphs(const std::string& path, int faceIndex, int pixelWidth, int pixelHeight)
{
    auto opened = std::make_unique<Face>();
    // Each test needs the one before it to have succeeded; on a failure, returning destroys the
    // partly filled Face.
    if (FT_Init_FreeType(&opened->library) != 0 ||
        FT_New_Face(opened->library, path.c_str(), faceIndex, &opened->face) != 0 ||
        !FT_HAS_COLOR(opened->face) ||
        FT_Set_Pixel_Sizes(opened->face, static_cast<FT_UInt>(pixelWidth),
                           static_cast<FT_UInt>(pixelHeight)) != 0) {
        return;
    }
    face = std::move(opened);
}

// Defined here because unique_ptr needs the complete Face to delete it.
ColorGlyphs::~ColorGlyphs() = default;

bool ColorGlyphs::HasColor() const
{
    return face != nullptr;
}

bool ColorGlyphs::Render(unsigned int glyphIndex, ColorImage& image) const
{
    if (face == nullptr ||
        FT_Load_Glyph(face->face, glyphIndex, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.buffer == nullptr) {
        return false;
    }
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    for (int row = 0; row < image.height; ++row) {
        // A negative pitch stores the bottom row first.
        const long offset = bitmap.pitch >= 0 ? static_cast<long>(row) * bitmap.pitch
                                              : static_cast<long>(image.height - 1 - row) * -bitmap.pitch;
        const unsigned char* source = bitmap.buffer + offset;
        std::uint8_t* target = &image.rgba[static_cast<std::size_t>(row) * image.width * 4];
        for (int column = 0; column < image.width; ++column) {
            // FreeType stores blue first, so red and blue change places; the colours are already
            // premultiplied.
            target[4 * column + 0] = source[4 * column + 2];
            target[4 * column + 1] = source[4 * column + 1];
            target[4 * column + 2] = source[4 * column + 0];
            target[4 * column + 3] = source[4 * column + 3];
        }
    }
    return true;
}

} // namespace vfont
