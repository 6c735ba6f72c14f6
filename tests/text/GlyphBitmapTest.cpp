/*
 * Compares rendering by glyph index with rendering by character, and checks the edges of the index
 * range. A glyph index is obtained by laying out a one-character string and is then passed to
 * CreateGlyphBitmap on the same font at the same size. Indices belong to one face, so one taken
 * from another font would name a different glyph.
 */
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <string>

using Velquin::VFontLibraryFT;
using VelquinTest::Fixture;

namespace {

struct GlyphBitmapCase {
    const char* name;
    std::string path;
    int size;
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
    // One character must give exactly one glyph, or glyphs[0] might not stand for the whole 'A'.
    ASSERT_EQ(layout.glyphs.size(), 1u);
    auto byGlyph = font->CreateGlyphBitmap(layout.glyphs[0].glyphIndex);
    auto byChar = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(byGlyph, nullptr);
    ASSERT_NE(byChar, nullptr);
    // Pixels must match exactly, and so must the size, advance and offsets: equal pixels placed
    // elsewhere would still draw a different text.
    EXPECT_EQ(byGlyph->pixels, byChar->pixels);
    EXPECT_EQ(byGlyph->width, byChar->width);
    EXPECT_EQ(byGlyph->height, byChar->height);
    EXPECT_EQ(byGlyph->advance, byChar->advance);
    EXPECT_EQ(byGlyph->OffsetX(), byChar->OffsetX());
    EXPECT_EQ(byGlyph->OffsetY(), byChar->OffsetY());
}

// The bitmap-only font is asked for 12 px, one of its strikes, as other sizes would be refused.
INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphBitmapTest,
    ::testing::Values(GlyphBitmapCase{"DejaVuSans", VelquinTest::kDejaVuSans, 40, true},
                      GlyphBitmapCase{"TexGyreHeros", VelquinTest::kTexGyreHeros, 23, true},
                      GlyphBitmapCase{"BitmapStrike", Fixture("bitmap-strikes.ttf"), 12, false},
                      GlyphBitmapCase{"Bdf", Fixture("bitmap-mono.bdf"), 16, false}),
    [](const ::testing::TestParamInfo<GlyphBitmapCase>& info) { return info.param.name; });

// A blank glyph still gives a bitmap object, not null, because its advance has to move the pen.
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
    // The layout's advance is in 26.6 units and the bitmap's in whole pixels, cut off and not
    // rounded: 1302 / 64 gives 20.
    EXPECT_EQ(space->advance, static_cast<int>(layout.glyphs[0].advanceX) / 64);
    EXPECT_GT(space->advance, 0);
}

// Glyph 0, drawn for characters the font lacks, is a valid index. Index 2 is already out of range
// for this font, and the largest unsigned value would turn into -1 if it were handled as a signed
// number.
TEST(GlyphBitmap, IndexPastTheGlyphsGivesNull)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->CreateGlyphBitmap(0), nullptr) << "the missing glyph renders";
    EXPECT_EQ(font->CreateGlyphBitmap(2), nullptr);
    EXPECT_EQ(font->CreateGlyphBitmap(0xFFFFFFFFu), nullptr);
}

} // namespace
