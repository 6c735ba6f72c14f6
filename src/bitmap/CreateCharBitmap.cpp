#include <velquin/VFontFT.h>

#include "bitmap/GlyphImage.h"
#include "library/VFontFTImpl.h"

#include FT_GLYPH_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Velquin {

namespace {

constexpr wchar_t kSpace = 32;

struct GlyphReleaser {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};

// The copy taken out of the glyph slot, released on every way out.
using GlyphHolder = std::unique_ptr<FT_GlyphRec, GlyphReleaser>;

} // namespace

std::shared_ptr<VFontBitmap> VFontFTImpl::CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                           int spaceWidth) const
{
    if (character == kSpace) {
        // Sized by the caller; height and offsets stay 0.
        auto bitmap = std::make_shared<VFontBitmap>();
        bitmap->advance = spaceAdvance / 2;
        bitmap->width = spaceWidth / 2;
        return bitmap;
    }

    // Zero-extended: a 16-bit wchar_t is unsigned already; a 32-bit one is
    // signed on some platforms.
    using UnsignedChar = std::make_unsigned<wchar_t>::type;
    const FT_ULong code = CodeInCharacterMap(static_cast<UnsignedChar>(character));

    // As FT_Load_Char: without a character map, codes are glyph indices.
    return CreateGlyphBitmap(face->charmap != nullptr ? FT_Get_Char_Index(face, code)
                                                      : static_cast<FT_UInt>(code));
}

std::shared_ptr<VFontBitmap> VFontFTImpl::CreateGlyphBitmap(unsigned int glyphIndex) const
{
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER) != 0) {
        return nullptr;
    }
    auto bitmap = std::make_shared<VFontBitmap>();
    FT_Glyph copied = nullptr;
    if (FT_Get_Glyph(face->glyph, &copied) != 0) {
        return nullptr;
    }
    GlyphHolder glyph(copied);
    if (glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        // A render that succeeded may still leave an outline, e.g. in a
        // bitmap-only face whose size request failed. On success the call
        // replaces the glyph and releases the old one; on failure it keeps it.
        FT_Glyph converted = glyph.release();
        const FT_Error error = FT_Glyph_To_Bitmap(&converted, FT_RENDER_MODE_NORMAL, nullptr, 1);
        glyph.reset(converted);
        if (error != 0 || glyph->format != FT_GLYPH_FORMAT_BITMAP) {
            return nullptr;
        }
    }

    const auto* image = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph.get());
    if (!CopyGlyphImage(image->bitmap, *bitmap)) {
        return nullptr;
    }
    // 26.6 floored to whole pixels (the shift is arithmetic on every
    // supported compiler). From the slot: a glyph copy's advance is 16.16.
    bitmap->advance = static_cast<int>(face->glyph->advance.x >> 6);
    bitmap->offsetX = static_cast<float>(image->left);
    bitmap->offsetY = static_cast<float>(static_cast<long long>(image->top) - bitmap->height);
    return bitmap;
}

std::shared_ptr<VFontBitmap> VFontFT::CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                       int spaceWidth) const
{
    return impl->CreateCharBitmap(character, spaceAdvance, spaceWidth);
}

std::shared_ptr<VFontBitmap> VFontFT::CreateGlyphBitmap(unsigned int glyphIndex) const
{
    return impl->CreateGlyphBitmap(glyphIndex);
}

} // namespace Velquin
