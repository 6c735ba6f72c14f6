/*
 * Renders glyphs by index and checks the bitmaps against those of characters, against the layout's
 * advances and against themselves after shifts of a fraction of a pixel. Each test opens its own
 * library and font, and where the glyph matters it takes the index from LayOutText, since an index
 * means something only within its font. InkOf reduces a bitmap to an amount of ink and its centre,
 * so that shifted renderings can be compared although their pixels differ. The last tests fix what
 * bad input does: an offset out of range throws, an index past the glyphs gives null.
 */
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

using Velquin::VFontLibraryFT;
using VelquinTest::Fixture;

namespace {

struct GlyphBitmapCase {
    const char* name;
    std::string path;
    int size;
    // True for fonts that must be on the machine, which the test asks for with
    // VELQUIN_REQUIRE_FONT; false for fixtures, opened without that check.
    bool installed;
};

class GlyphBitmapTest : public ::testing::TestWithParam<GlyphBitmapCase> {};

// A glyph named by index renders exactly as its character does.
TEST_P(GlyphBitmapTest, EqualsTheCharactersBitmap)
{
    const GlyphBitmapCase& c = GetParam();
    if (c.installed) {
        VELQUIN_REQUIRE_FONT(c.path);
    }
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path.c_str(), 0, c.size);
    ASSERT_NE(font, nullptr);
    auto layout = font->LayOutText("A");
    ASSERT_EQ(layout.glyphs.size(), 1u);
    auto byGlyph = font->CreateGlyphBitmap(layout.glyphs[0].glyphIndex);
    auto byChar = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(byGlyph, nullptr);
    ASSERT_NE(byChar, nullptr);
    EXPECT_EQ(byGlyph->pixels, byChar->pixels);
    EXPECT_EQ(byGlyph->width, byChar->width);
    EXPECT_EQ(byGlyph->height, byChar->height);
    EXPECT_EQ(byGlyph->advance, byChar->advance);
    EXPECT_EQ(byGlyph->OffsetX(), byChar->OffsetX());
    EXPECT_EQ(byGlyph->OffsetY(), byChar->OffsetY());
    // No fraction of a pixel: the same image.
    auto unmoved = font->CreateGlyphBitmap(layout.glyphs[0].glyphIndex, 0, 0);
    ASSERT_NE(unmoved, nullptr);
    EXPECT_EQ(unmoved->pixels, byGlyph->pixels);
    EXPECT_EQ(unmoved->OffsetX(), byGlyph->OffsetX());
    EXPECT_EQ(unmoved->OffsetY(), byGlyph->OffsetY());
}

// The case's name becomes part of the test's name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphBitmapTest,
    ::testing::Values(GlyphBitmapCase{"DejaVuSans", VelquinTest::kDejaVuSans, 40, true},
                      GlyphBitmapCase{"TexGyreHeros", VelquinTest::kTexGyreHeros, 23, true},
                      GlyphBitmapCase{"BitmapStrike", Fixture("bitmap-strikes.ttf"), 12, false},
                      GlyphBitmapCase{"Bdf", Fixture("bitmap-mono.bdf"), 16, false}),
    [](const ::testing::TestParamInfo<GlyphBitmapCase>& info) { return info.param.name; });

TEST(GlyphBitmap, SpaceGlyphIsBlankWithItsOwnAdvance)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 64);
    ASSERT_NE(font, nullptr);
    auto layout = font->LayOutText(" ");
    ASSERT_EQ(layout.glyphs.size(), 1u);
    auto space = font->CreateGlyphBitmap(layout.glyphs[0].glyphIndex);
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->IsBlank());
    // The layout's advance is in 64ths of a pixel and the bitmap's in whole pixels, so the
    // fraction is dropped: 1302 would give 20.
    EXPECT_EQ(space->advance, static_cast<int>(layout.glyphs[0].advanceX) / 64);
    EXPECT_GT(space->advance, 0);
}

struct Ink {
    double sum = 0, x = 0, y = 0; // total coverage and its centre, in pixels from the pen
};

// Weighs each pixel's position by its coverage. The bitmap must have some ink, as the sum is the
// divisor at the end.
Ink InkOf(const Velquin::VFontBitmap& bitmap)
{
    Ink ink;
    for (int row = 0; row < bitmap.height; ++row) {
        for (int column = 0; column < bitmap.width; ++column) {
            // Pixels hold two values each, the second being the coverage: at width 10, row 1 and
            // column 2 read element 2 * 12 + 1 = 25.
            const double value =
                bitmap.pixels[2 * (static_cast<std::size_t>(row) * bitmap.width + column) + 1];
            ink.sum += value;
            // The half takes the pixel's centre, not its edge. Row 0 lies at OffsetY and later
            // rows higher, so y grows upwards as in the layout.
            ink.x += value * (bitmap.OffsetX() + column + 0.5);
            ink.y += value * (bitmap.OffsetY() + row + 0.5);
        }
    }
    ink.x /= ink.sum;
    ink.y /= ink.sum;
    return ink;
}

// An outline moved by a fraction of a pixel before rendering: the ink moves
// by that fraction and keeps its amount.
TEST(GlyphBitmap, FractionalOffsetsMoveTheInk)
{
    for (const char* path : {VelquinTest::kDejaVuSans, VelquinTest::kTexGyreHeros}) {
        VELQUIN_REQUIRE_FONT(path);
        SCOPED_TRACE(path);
        VFontLibraryFT library;
        auto font = library.CreateFontFT(path, 0, 40);
        ASSERT_NE(font, nullptr);
        const unsigned int glyph = font->LayOutText("o").glyphs[0].glyphIndex;
        const Ink base = InkOf(*font->CreateGlyphBitmap(glyph));
        // Offsets are in 64ths of a pixel, x then y: 32 is half a pixel, 63 the largest accepted,
        // and (19, 7) moves the ink by about 0.297 and 0.109.
        for (const auto& offset : {std::make_pair(1, 0), std::make_pair(32, 0),
                                   std::make_pair(63, 0), std::make_pair(0, 40),
                                   std::make_pair(19, 7)}) {
            SCOPED_TRACE(std::to_string(offset.first) + "," + std::to_string(offset.second));
            auto moved = font->CreateGlyphBitmap(glyph, offset.first, offset.second);
            ASSERT_NE(moved, nullptr);
            const Ink ink = InkOf(*moved);
            EXPECT_NEAR(ink.x - base.x, offset.first / 64.0, 0.02);
            EXPECT_NEAR(ink.y - base.y, offset.second / 64.0, 0.02);
            // A shifted edge spreads its coverage over other pixels, so the amount of ink is
            // compared within 1%, not exactly.
            EXPECT_NEAR(ink.sum, base.sum, base.sum * 0.01);
        }
    }
}

// A strike is a ready-made image without an outline to shift: a valid offset of half a pixel is
// accepted and changes nothing.
TEST(GlyphBitmap, StrikesAreNotMoved)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 12);
    ASSERT_NE(font, nullptr);
    const unsigned int glyph = font->LayOutText("A").glyphs[0].glyphIndex;
    auto still = font->CreateGlyphBitmap(glyph);
    auto moved = font->CreateGlyphBitmap(glyph, 32, 32);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->pixels, still->pixels);
    EXPECT_EQ(moved->OffsetX(), still->OffsetX());
}

// Each offset must lie in 0 to 63; -1 and 64 are the nearest values outside, tried on one axis at
// a time.
TEST(GlyphBitmap, OffsetsOfAPixelOrMoreAreBadArguments)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    for (const auto& offset : {std::make_pair(-1, 0), std::make_pair(64, 0),
                               std::make_pair(0, -1), std::make_pair(0, 64)}) {
        EXPECT_THROW(font->CreateGlyphBitmap(0, offset.first, offset.second), std::invalid_argument);
    }
    // With valid offsets, an index past the glyphs is still answered with null, not an exception.
    EXPECT_EQ(font->CreateGlyphBitmap(2, 5, 5), nullptr);
}

TEST(GlyphBitmap, IndexPastTheGlyphsGivesNull)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->CreateGlyphBitmap(0), nullptr) << "the missing glyph renders";
    EXPECT_EQ(font->CreateGlyphBitmap(2), nullptr);
    // The largest index would be -1 if taken as a signed int, and so pass a signed comparison with
    // the glyph count.
    EXPECT_EQ(font->CreateGlyphBitmap(0xFFFFFFFFu), nullptr);
}

} // namespace
