#include <velquin/VFontFT.h>

#include "bitmap/GlyphImage.h"
#include "library/VFontFTImpl.h"

#include FT_GLYPH_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELQUIN_HAVE_SSE2 1
#else
#define VELQUIN_HAVE_SSE2 0
#endif

namespace Velquin {

namespace {

constexpr wchar_t kSpace = 32;

// Symbol fonts map their characters from 0xF000 up; codes below are moved
// into that range.
constexpr FT_ULong kSymbolRange = 0xF000;

struct GlyphReleaser {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};

// The copy taken out of the glyph slot, released on every way out.
using GlyphHolder = std::unique_ptr<FT_GlyphRec, GlyphReleaser>;

// Row j (0 = top) of a FreeType bitmap. With a negative pitch the rows are
// stored bottom-up from buffer, so the top row is the last one in memory.
const unsigned char* SourceRow(const FT_Bitmap& source, unsigned int j)
{
    const std::ptrdiff_t pitch = source.pitch;
    const std::ptrdiff_t top = pitch < 0 ? -pitch * static_cast<std::ptrdiff_t>(source.rows - 1) : 0;
    return source.buffer + top + pitch * static_cast<std::ptrdiff_t>(j);
}

// Writes the flipped image; coverageOf(row, x) gives pixel x of a source row
// as 0..255. Kept as one template so that each mode gets its own tight loop.
template <typename CoverageOf>
void CopyFlipped(const FT_Bitmap& source, std::uint8_t* pixels, CoverageOf coverageOf)
{
    const unsigned int width = source.width;
    const unsigned int height = source.rows;
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
    for (unsigned int j = 0; j < height; ++j) {
        const unsigned char* row = SourceRow(source, j);
        std::uint8_t* target = pixels + rowBytes * (height - 1 - j);
        for (unsigned int x = 0; x < width; ++x) {
            target[2 * x] = 255;
            target[2 * x + 1] = coverageOf(row, x);
        }
    }
}

bool IsLittleEndian()
{
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// The common case, 8-bit coverage: sixteen pixels at a time where SSE2 is
// there (interleaving the coverage bytes with 255), then four at a time
// (spreading four coverage bytes into the odd bytes of eight).
void CopyGrayRow(const unsigned char* row, std::uint8_t* target, unsigned int width)
{
    unsigned int x = 0;
#if VELQUIN_HAVE_SSE2
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 16 <= width; x += 16) {
        const __m128i coverage = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x),
                         _mm_unpacklo_epi8(full, coverage));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x + 16),
                         _mm_unpackhi_epi8(full, coverage));
    }
#endif
    if (IsLittleEndian()) {
        for (; x + 4 <= width; x += 4) {
            std::uint32_t four = 0;
            std::memcpy(&four, row + x, 4);
            std::uint64_t spread = four;
            spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFull;
            spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFull;
            spread = (spread << 8) | 0x00FF00FF00FF00FFull;
            std::memcpy(target + 2 * x, &spread, 8);
        }
    }
    for (; x < width; ++x) {
        target[2 * x] = 255;
        target[2 * x + 1] = row[x];
    }
}

void CopyFlippedGray(const FT_Bitmap& source, std::uint8_t* pixels)
{
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(source.width);
    for (unsigned int j = 0; j < source.rows; ++j) {
        CopyGrayRow(SourceRow(source, j), pixels + rowBytes * (source.rows - 1 - j), source.width);
    }
}

// Bytes that one row of the given mode needs at least; 0 for a mode that
// cannot be converted.
std::uint64_t MinimumRowBytes(const FT_Bitmap& source)
{
    const std::uint64_t width = source.width;
    switch (source.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (width + 7) / 8;
    case FT_PIXEL_MODE_GRAY2:
        return (width + 3) / 4;
    case FT_PIXEL_MODE_GRAY4:
        return (width + 1) / 2;
    case FT_PIXEL_MODE_GRAY:
        return width;
    case FT_PIXEL_MODE_BGRA:
        return 4 * width;
    default:
        return 0;
    }
}

} // namespace

bool CopyGlyphImage(const FT_Bitmap& source, VFontBitmap& record)
{
    if (source.width > static_cast<unsigned int>(INT_MAX) ||
        source.rows > static_cast<unsigned int>(INT_MAX)) {
        return false;
    }
    const int width = static_cast<int>(source.width);
    const int height = static_cast<int>(source.rows);
    if (width == 0 || height == 0) {
        record.pixels.clear();
        record.width = width;
        record.height = height;
        return true;
    }
    const std::uint64_t minimumRowBytes = MinimumRowBytes(source);
    const std::uint64_t pitchBytes =
        source.pitch < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(source.pitch))
                         : static_cast<std::uint64_t>(source.pitch);
    if (minimumRowBytes == 0 || pitchBytes < minimumRowBytes || source.buffer == nullptr) {
        return false;
    }

    // At most 2 * 0x7FFFFFFF squared, which fits 64 bits; on a 32-bit target
    // it may not fit the address space.
    const std::uint64_t byteCount = 2 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (byteCount > record.pixels.max_size()) {
        throw std::length_error("glyph image too large");
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(byteCount));
    std::uint8_t* out = pixels.data();

    switch (source.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        CopyFlipped(source, out, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return ((row[x >> 3] << (x & 7)) & 0x80) != 0 ? 255 : 0;
        });
        break;
    case FT_PIXEL_MODE_GRAY2:
        CopyFlipped(source, out, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return static_cast<std::uint8_t>(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
        });
        break;
    case FT_PIXEL_MODE_GRAY4:
        CopyFlipped(source, out, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return static_cast<std::uint8_t>(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
        });
        break;
    case FT_PIXEL_MODE_GRAY:
        if (source.num_grays >= 2 && source.num_grays < 256) {
            // Levels 0..num_grays - 1, as FT_Bitmap_Convert leaves them; a
            // byte beyond the top level counts as full coverage.
            std::uint8_t coverage[256];
            const unsigned int top = source.num_grays - 1u;
            for (unsigned int level = 0; level < 256; ++level) {
                coverage[level] = static_cast<std::uint8_t>(level >= top ? 255 : level * 255 / top);
            }
            CopyFlipped(source, out, [&coverage](const unsigned char* row, unsigned int x) {
                return coverage[row[x]];
            });
        } else {
            CopyFlippedGray(source, out);
        }
        break;
    case FT_PIXEL_MODE_BGRA:
        // Premultiplied colour: the alpha is the coverage.
        CopyFlipped(source, out, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return row[4 * x + 3];
        });
        break;
    default:
        return false;
    }

    record.pixels.swap(pixels);
    record.width = width;
    record.height = height;
    return true;
}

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
    FT_ULong code = static_cast<UnsignedChar>(character);
    if (face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL &&
        code < kSymbolRange) {
        code |= kSymbolRange;
    }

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
