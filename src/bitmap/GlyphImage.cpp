#include "bitmap/GlyphImage.h"

#include "library/Sse2.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Velquin {

namespace {

// Row j (0 = top) of a FreeType bitmap. With a negative pitch the rows are
// stored bottom-up from buffer, so the top row is the last one in memory.
const unsigned char* SourceRow(const FT_Bitmap& source, unsigned int j)
{
    const std::ptrdiff_t pitch = source.pitch;
    const std::ptrdiff_t top = pitch < 0 ? -pitch * static_cast<std::ptrdiff_t>(source.rows - 1) : 0;
    return source.buffer + top + pitch * static_cast<std::ptrdiff_t>(j);
}

// The converted rows go through a buffer on the stack and are appended to
// the record's vector, which is reserved once: sizing the vector up front
// would zero-fill every byte only for the copy to overwrite it. The buffer
// is kept below 2 KiB, from where glibc's memcpy may switch from vector
// moves to string moves (from 2 KiB with SSE2 alone, 4 KiB with AVX).
constexpr std::size_t kChunkBytes = 2000;
constexpr unsigned int kChunkPixels = kChunkBytes / 2;

// Appends the image bottom row first; convert(row, x, count, target) writes
// pixels x .. x + count - 1 of a source row as 2 * count bytes. As many
// whole rows as fit go through the buffer at a time; a row wider than the
// buffer is converted in pieces.
template <typename Convert>
void AppendFlipped(const FT_Bitmap& source, std::vector<std::uint8_t>& pixels, Convert convert)
{
    std::uint8_t chunk[kChunkBytes];
    const unsigned int width = source.width;
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
    // Rows are addressed by their offset from the top row in memory, so that
    // no pointer is formed beyond the buffer after the last row.
    const std::ptrdiff_t up = -static_cast<std::ptrdiff_t>(source.pitch);
    const unsigned char* const top = SourceRow(source, 0);
    std::ptrdiff_t offset = -up * static_cast<std::ptrdiff_t>(source.rows - 1);
    if (rowBytes > kChunkBytes) {
        for (unsigned int j = 0; j < source.rows; ++j, offset += up) {
            for (unsigned int x = 0; x < width; x += kChunkPixels) {
                const unsigned int count = std::min(width - x, kChunkPixels);
                convert(top + offset, x, count, chunk);
                pixels.insert(pixels.end(), chunk, chunk + 2 * static_cast<std::size_t>(count));
            }
        }
        return;
    }
    const unsigned int rowsPerChunk = static_cast<unsigned int>(kChunkBytes / rowBytes);
    for (unsigned int left = source.rows; left > 0;) {
        const unsigned int rows = std::min(left, rowsPerChunk);
        std::uint8_t* target = chunk;
        for (unsigned int j = 0; j < rows; ++j, offset += up, target += rowBytes) {
            convert(top + offset, 0u, width, target);
        }
        pixels.insert(pixels.end(), chunk, target);
        left -= rows;
    }
}

// The modes other than 8-bit coverage: coverageOf(row, x) gives pixel x of
// a source row as 0..255. A template so that each mode gets its own loop.
template <typename CoverageOf>
void AppendFlippedPixelwise(const FT_Bitmap& source, std::vector<std::uint8_t>& pixels,
                            CoverageOf coverageOf)
{
    AppendFlipped(source, pixels,
                  [&coverageOf](const unsigned char* row, unsigned int x, unsigned int count,
                                std::uint8_t* target) {
                      for (unsigned int i = 0; i < count; ++i) {
                          target[2 * i] = 255;
                          target[2 * i + 1] = coverageOf(row, x + i);
                      }
                  });
}

bool IsLittleEndian()
{
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

#if VELQUIN_HAVE_SSE2
// Pixels x .. x + 15 of 8-bit coverage, interleaved with 255.
inline void CopyGraySixteen(const unsigned char* row, std::uint8_t* target, unsigned int x)
{
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i coverage = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x), _mm_unpacklo_epi8(full, coverage));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x + 16),
                     _mm_unpackhi_epi8(full, coverage));
}

// Pixels x .. x + 7.
inline void CopyGrayEight(const unsigned char* row, std::uint8_t* target, unsigned int x)
{
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i coverage = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * x), _mm_unpacklo_epi8(full, coverage));
}
#endif

// Pixels x .. x + 3, spread into the odd bytes of eight.
inline void CopyGrayFour(const unsigned char* row, std::uint8_t* target, unsigned int x)
{
    std::uint32_t four = 0;
    std::memcpy(&four, row + x, 4);
    std::uint64_t spread = four;
    spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFull;
    spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFull;
    spread = (spread << 8) | 0x00FF00FF00FF00FFull;
    std::memcpy(target + 2 * x, &spread, 8);
}

// The common case, 8-bit coverage. Long rows go 32 pixels a step, then at
// most one block of 16; the last block of a row is placed to end at the
// row's end, overlapping the one before, so that no row ends in single
// pixels (at 48 px the rows of DejaVu Sans are 27 pixels wide on average,
// where such a tail cost as much as the blocks).
void CopyGrayRow(const unsigned char* row, std::uint8_t* target, unsigned int width)
{
#if VELQUIN_HAVE_SSE2
    if (width >= 16) {
        const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
        const unsigned char* source = row;
        std::uint8_t* out = target;
        for (const unsigned char* end = row + (width & ~31u); source != end;
             source += 32, out += 64) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(full, first));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(full, first));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi8(full, second));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi8(full, second));
        }
        if ((width & 16u) != 0) {
            CopyGraySixteen(row, target, width & ~31u);
        }
        if ((width & 15u) != 0) {
            CopyGraySixteen(row, target, width - 16);
        }
        return;
    }
    if (width >= 8) {
        CopyGrayEight(row, target, 0);
        CopyGrayEight(row, target, width - 8);
        return;
    }
#endif
    if (IsLittleEndian() && width >= 4) {
        unsigned int x = 0;
        for (; x + 4 <= width; x += 4) {
            CopyGrayFour(row, target, x);
        }
        if (x < width) {
            CopyGrayFour(row, target, width - 4);
        }
        return;
    }
    for (unsigned int x = 0; x < width; ++x) {
        target[2 * x] = 255;
        target[2 * x + 1] = row[x];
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
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(byteCount));

    switch (source.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        AppendFlippedPixelwise(source, pixels, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return ((row[x >> 3] << (x & 7)) & 0x80) != 0 ? 255 : 0;
        });
        break;
    case FT_PIXEL_MODE_GRAY2:
        AppendFlippedPixelwise(source, pixels, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
            return static_cast<std::uint8_t>(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
        });
        break;
    case FT_PIXEL_MODE_GRAY4:
        AppendFlippedPixelwise(source, pixels, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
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
            AppendFlippedPixelwise(source, pixels, [&coverage](const unsigned char* row, unsigned int x) {
                return coverage[row[x]];
            });
        } else {
            AppendFlipped(source, pixels,
                          [](const unsigned char* row, unsigned int x, unsigned int count,
                             std::uint8_t* target) { CopyGrayRow(row + x, target, count); });
        }
        break;
    case FT_PIXEL_MODE_BGRA:
        // Premultiplied colour: the alpha is the coverage.
        AppendFlippedPixelwise(source, pixels, [](const unsigned char* row, unsigned int x) -> std::uint8_t {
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

} // namespace Velquin
