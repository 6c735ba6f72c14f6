// CreateCharBitmap against FreeType's own bitmaps, and the pixel conversion
// on bitmaps built by hand in layouts that no installed font delivers.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "bitmap/GlyphImage.h"
#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#include "BitmapTestSupport.h"
#include "CharacterMap.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::AsciiArt;
using VelquinTest::CoverageAt;
using VelquinTest::Fixture;
using VelquinTest::ReferenceFace;
using VelquinTest::IsWellFormed;
using VelquinTest::TopDownCoverage;

namespace {

FT_Face FaceOf(const VFontFT& font)
{
    return VFontFTAccess::Impl(font)->face;
}

// The codes that the test renders: the selected map's characters within
// 16 bits, or every glyph index when no map is selected. The space is
// left out: it never reaches FreeType.
std::vector<FT_ULong> CodesOf(FT_Face face)
{
    std::vector<FT_ULong> codes;
    if (face->charmap == nullptr) {
        for (FT_Long index = 0; index < face->num_glyphs && index <= 0xFFFF; ++index) {
            codes.push_back(static_cast<FT_ULong>(index));
        }
    } else {
        for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(face)) {
            if (mapped.code <= 0xFFFF) {
                codes.push_back(mapped.code);
            }
        }
    }
    codes.erase(std::remove(codes.begin(), codes.end(), FT_ULong{32}), codes.end());
    return codes;
}



// Pixel x of row j (0 = top) of a FreeType bitmap with a positive pitch.
int ReferenceCoverage(const FT_Bitmap& bitmap, unsigned int x, unsigned int j)
{
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.pitch) * j;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        return (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
    }
    return row[x];
}

// Renders every code of a font both ways and compares: geometry, advance,
// and each pixel of FreeType's top-down rows against the mirrored row of the
// record.
void ExpectMatchesFreeType(const char* path, int pixelHeight, FT_Pixel_Mode expectedMode)
{
    ReferenceFace reference(path, 0, pixelHeight);
    ASSERT_NE(reference.face, nullptr) << path;
    VFontLibraryFT library;
    auto font = library.CreateFontFT(path, 0, pixelHeight);
    ASSERT_NE(font, nullptr) << path;
    if (reference.face->charmap != nullptr) {
        ASSERT_NE(FaceOf(*font)->charmap, nullptr);
        ASSERT_EQ(FaceOf(*font)->charmap->encoding, reference.face->charmap->encoding);
    }

    const std::vector<FT_ULong> codes = CodesOf(reference.face);
    ASSERT_FALSE(codes.empty());
    int mismatches = 0;
    for (FT_ULong code : codes) {
        SCOPED_TRACE(testing::Message() << path << " code 0x" << std::hex << code);
        ASSERT_EQ(FT_Load_Char(reference.face, code, FT_LOAD_RENDER), 0);
        const FT_GlyphSlot slot = reference.face->glyph;
        const FT_Bitmap& source = slot->bitmap;
        auto bitmap = font->CreateCharBitmap(static_cast<wchar_t>(code), 0, 0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_TRUE(IsWellFormed(*bitmap));
        ASSERT_EQ(bitmap->width, static_cast<int>(source.width));
        ASSERT_EQ(bitmap->height, static_cast<int>(source.rows));
        EXPECT_EQ(bitmap->advance, static_cast<int>(slot->advance.x >> 6));
        EXPECT_EQ(bitmap->OffsetX(), static_cast<float>(slot->bitmap_left));
        EXPECT_EQ(bitmap->OffsetY(),
                  static_cast<float>(slot->bitmap_top - static_cast<int>(source.rows)));
        if (source.width == 0 || source.rows == 0) {
            continue;
        }
        ASSERT_EQ(source.pixel_mode, expectedMode);
        ASSERT_GT(source.pitch, 0);
        bool same = true;
        for (unsigned int j = 0; j < source.rows && same; ++j) {
            for (unsigned int x = 0; x < source.width && same; ++x) {
                same = CoverageAt(*bitmap, static_cast<int>(x),
                                  static_cast<int>(source.rows - 1 - j)) ==
                       ReferenceCoverage(source, x, j);
            }
        }
        EXPECT_TRUE(same) << AsciiArt(*bitmap);
        if (!same && ++mismatches > 5) {
            FAIL() << "more than 5 images differ";
        }
    }
}

// --- Whole fonts against FreeType ----------------------------------------

struct FontCase {
    const char* name;
    const char* path;
    int pixelHeight;
    FT_Pixel_Mode mode;
};

void PrintTo(const FontCase& c, std::ostream* out)
{
    *out << c.name;
}

class MatchesFreeTypeTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(MatchesFreeTypeTest, EveryCharacterOfTheFont)
{
    const FontCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.path);
    ExpectMatchesFreeType(c.path, c.pixelHeight, c.mode);
}

constexpr const char* kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";

// Gray outlines at several sizes (hinting differs; from 48 px on most rows
// are 16 pixels or wider, which the conversion takes in blocks), TrueType
// and CFF, and mono bitmaps whose rows are padded: PCF to 4 bytes, EBDT
// strikes to whole bytes, FNT to bytes.
INSTANTIATE_TEST_SUITE_P(
    InstalledFonts, MatchesFreeTypeTest,
    ::testing::Values(
        FontCase{"DejaVuSans13", VelquinTest::kDejaVuSans, 13, FT_PIXEL_MODE_GRAY},
        FontCase{"DejaVuSans24", VelquinTest::kDejaVuSans, 24, FT_PIXEL_MODE_GRAY},
        FontCase{"DejaVuSans48", VelquinTest::kDejaVuSans, 48, FT_PIXEL_MODE_GRAY},
        FontCase{"DejaVuSans150", VelquinTest::kDejaVuSans, 150, FT_PIXEL_MODE_GRAY},
        FontCase{"TeXGyreTermes48", kTexGyreTermes, 48, FT_PIXEL_MODE_GRAY},
        FontCase{"TeXGyreHeros48", VelquinTest::kTexGyreHeros, 48, FT_PIXEL_MODE_GRAY},
        FontCase{"TeXGyreHeros200", VelquinTest::kTexGyreHeros, 200, FT_PIXEL_MODE_GRAY},
        FontCase{"Misc10x20", "/usr/share/fonts/X11/misc/10x20.pcf.gz", 20, FT_PIXEL_MODE_MONO},
        FontCase{"TerminusKoi8NoMap", "/usr/share/fonts/X11/misc/ter-u24n_koi8-r.pcf.gz", 24,
                 FT_PIXEL_MODE_MONO},
        FontCase{"TerminusOtb", "/usr/share/fonts/opentype/terminus/terminus-normal.otb", 24,
                 FT_PIXEL_MODE_MONO},
        FontCase{"WineSansSerif13", "/usr/share/wine/fonts/ms_sans_serif.ttf", 13,
                 FT_PIXEL_MODE_MONO},
        FontCase{"WineFnt", "/usr/share/wine/fonts/sserife.fon", 11, FT_PIXEL_MODE_MONO}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

// --- Character maps and the fallback --------------------------------------

TEST(CreateCharBitmapInternal, SymbolMapIsSelectedWhenFreeTypeSelectedNone)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-symbol.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(FaceOf(*font)->charmap, nullptr);
    EXPECT_EQ(FaceOf(*font)->charmap->encoding, FT_ENCODING_MS_SYMBOL);
}

TEST(CreateCharBitmapInternal, FaceWithoutAnyMapKeepsNone)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-nocmap.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FaceOf(*font)->charmap, nullptr);
}

// The public tests see a blank record; here the slot shows that the load
// really left an outline, so the conversion fallback is what produced it.
TEST(CreateCharBitmapInternal, FallbackConvertsAnOutlineLeftInTheSlot)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 24);
    ASSERT_NE(font, nullptr);
    auto bitmap = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FaceOf(*font)->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
    EXPECT_TRUE(bitmap->IsBlank());
    EXPECT_EQ(bitmap->advance, static_cast<int>(FaceOf(*font)->glyph->advance.x >> 6));
}

// --- The conversion on hand-built bitmaps ------------------------------

struct LayoutCase {
    const char* name;
    unsigned char mode;
    unsigned int width;
    unsigned int rows;
    int pitch;
    unsigned short numGrays;
    std::vector<unsigned char> memory; // the buffer as stored, first byte first
    std::vector<int> expected;         // coverage, top row first
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

FT_Bitmap MakeBitmap(const LayoutCase& c, std::vector<unsigned char>& memory)
{
    FT_Bitmap bitmap{};
    bitmap.width = c.width;
    bitmap.rows = c.rows;
    bitmap.pitch = c.pitch;
    bitmap.pixel_mode = c.mode;
    bitmap.num_grays = c.numGrays;
    bitmap.buffer = memory.empty() ? nullptr : memory.data();
    return bitmap;
}

TEST_P(LayoutTest, IsConvertedToTwoBytesPerPixelBottomUp)
{
    const LayoutCase& c = GetParam();
    std::vector<unsigned char> memory = c.memory;
    const FT_Bitmap source = MakeBitmap(c, memory);
    VFontBitmap record;
    ASSERT_TRUE(CopyGlyphImage(source, record));
    EXPECT_TRUE(IsWellFormed(record));
    EXPECT_EQ(record.width, static_cast<int>(c.width));
    EXPECT_EQ(record.height, static_cast<int>(c.rows));
    EXPECT_EQ(TopDownCoverage(record), c.expected) << AsciiArt(record);
}

// Row padding is filled with 0xEE, which must never show.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        LayoutCase{"GrayPadded", FT_PIXEL_MODE_GRAY, 3, 2, 4, 256,
                   {10, 20, 30, 0xEE, 40, 50, 60, 0xEE}, {10, 20, 30, 40, 50, 60}},
        // A negative pitch stores the bottom row first.
        LayoutCase{"GrayBottomUp", FT_PIXEL_MODE_GRAY, 3, 2, -4, 256,
                   {40, 50, 60, 0xEE, 10, 20, 30, 0xEE}, {10, 20, 30, 40, 50, 60}},
        LayoutCase{"GrayLevels", FT_PIXEL_MODE_GRAY, 4, 1, 4, 4, {0, 1, 2, 3}, {0, 85, 170, 255}},
        LayoutCase{"MonoBottomUp", FT_PIXEL_MODE_MONO, 10, 2, -2, 0,
                   {0x01, 0x40, 0x80, 0xFF},
                   {255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255}},
        LayoutCase{"Gray2", FT_PIXEL_MODE_GRAY2, 5, 1, 2, 4, {0x1B, 0xFF}, {0, 85, 170, 255, 255}},
        LayoutCase{"Gray4", FT_PIXEL_MODE_GRAY4, 3, 1, 2, 16, {0x0F, 0x8E}, {0, 255, 136}},
        LayoutCase{"BgraAlpha", FT_PIXEL_MODE_BGRA, 2, 1, 8, 0, {9, 9, 9, 200, 1, 2, 3, 0},
                   {200, 0}},
        // Nothing to misread in an image without pixels, whatever its mode.
        LayoutCase{"EmptyLcd", FT_PIXEL_MODE_LCD, 6, 0, 0, 0, {}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// 8-bit coverage rows of every width class the conversion treats apart:
// single pixels, blocks of 4, 8, 16 and 32 with overlapping last blocks, and
// rows wider than its stack buffer (1000 pixels), stored top-down with
// padding and bottom-up. Each byte differs from its neighbours, so a pixel
// taken from the wrong place shows.
struct GrayRowCase {
    unsigned int width;
    bool bottomUp;
};

void PrintTo(const GrayRowCase& c, std::ostream* out)
{
    *out << c.width << " pixels, " << (c.bottomUp ? "bottom-up" : "top-down");
}

class GrayRowTest : public ::testing::TestWithParam<GrayRowCase> {};

TEST_P(GrayRowTest, EveryPixelLandsInItsPlace)
{
    const GrayRowCase& c = GetParam();
    const unsigned int rows = 3;
    const unsigned int pitch = c.width + 5;
    std::vector<unsigned char> memory(static_cast<std::size_t>(pitch) * rows, 0xEE);
    std::vector<int> expected;
    for (unsigned int j = 0; j < rows; ++j) {
        const unsigned int stored = c.bottomUp ? rows - 1 - j : j;
        for (unsigned int x = 0; x < c.width; ++x) {
            const int value = static_cast<int>((x * 7 + j * 101 + 1) % 251);
            memory[static_cast<std::size_t>(stored) * pitch + x] = static_cast<unsigned char>(value);
            expected.push_back(value);
        }
    }
    FT_Bitmap source{};
    source.width = c.width;
    source.rows = rows;
    source.pitch = c.bottomUp ? -static_cast<int>(pitch) : static_cast<int>(pitch);
    source.pixel_mode = FT_PIXEL_MODE_GRAY;
    source.num_grays = 256;
    source.buffer = memory.data();
    VFontBitmap record;
    ASSERT_TRUE(CopyGlyphImage(source, record));
    ASSERT_TRUE(IsWellFormed(record));
    EXPECT_EQ(TopDownCoverage(record), expected);
}

std::vector<GrayRowCase> GrayRowCases()
{
    std::vector<GrayRowCase> cases;
    for (unsigned int width : {1u,  2u,  3u,  4u,  5u,  7u,  8u,  9u,  15u,  16u,  17u,
                               20u, 31u, 32u, 33u, 40u, 47u, 48u, 49u, 63u, 64u,  65u,
                               999u, 1000u, 1001u, 2100u}) {
        cases.push_back({width, false});
        cases.push_back({width, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Widths, GrayRowTest, ::testing::ValuesIn(GrayRowCases()),
                         [](const ::testing::TestParamInfo<GrayRowCase>& info) {
                             return "Width" + std::to_string(info.param.width) +
                                    (info.param.bottomUp ? "BottomUp" : "TopDown");
                         });

class RejectedLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RejectedLayoutTest, LeavesTheRecordUnchanged)
{
    const LayoutCase& c = GetParam();
    std::vector<unsigned char> memory = c.memory;
    const FT_Bitmap source = MakeBitmap(c, memory);
    VFontBitmap record;
    record.pixels.assign(2, 255);
    record.width = 1;
    record.height = 1;
    EXPECT_FALSE(CopyGlyphImage(source, record));
    EXPECT_EQ(record.pixels.size(), 2u);
    EXPECT_EQ(record.width, 1);
    EXPECT_EQ(record.height, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RejectedLayoutTest,
    ::testing::Values(
        LayoutCase{"Lcd", FT_PIXEL_MODE_LCD, 3, 1, 3, 256, {1, 2, 3}, {}},
        LayoutCase{"LcdVertical", FT_PIXEL_MODE_LCD_V, 1, 3, 1, 256, {1, 2, 3}, {}},
        LayoutCase{"NoMode", FT_PIXEL_MODE_NONE, 1, 1, 1, 0, {1}, {}},
        LayoutCase{"PitchShorterThanARow", FT_PIXEL_MODE_GRAY, 4, 2, 2, 256, {1, 2, 3, 4}, {}},
        LayoutCase{"MonoPitchTooShort", FT_PIXEL_MODE_MONO, 9, 1, 1, 0, {0xFF}, {}},
        LayoutCase{"NoBuffer", FT_PIXEL_MODE_GRAY, 2, 2, 2, 256, {}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

} // namespace
