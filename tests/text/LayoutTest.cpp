#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Velquin::VFontLibraryFT;
using Velquin::VLaidOutGlyph;
using Velquin::VTextLayout;
using VelquinTest::Fixture;

namespace {

// Opens the font anew for each test, so a test may change its size freely. When SetUp skips or
// fails, GoogleTest does not run the test body, and tests can therefore use font without checking
// it.
class DejaVuLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
        font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 32);
        ASSERT_NE(font, nullptr);
    }
    // Measured at the font's current size, so it has to be asked again after an Update. A layout
    // without glyphs makes at() throw.
    float SpaceAdvance()
    {
        VTextLayout space = font->LayOutText(" ");
        return space.glyphs.at(0).advanceX;
    }
    VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font;
};

TEST_F(DejaVuLayout, SecondLineIsOneLineHeightLower)
{
    const float lineHeight = font->GetFaceMetrics().lineHeight;
    ASSERT_GT(lineHeight, 0.0f);
    VTextLayout one = font->LayOutText("AVo");
    VTextLayout two = font->LayOutText("AVo\nAVo");
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(two.lines[0].baseline, 0.0f);
    EXPECT_EQ(two.lines[1].baseline, -lineHeight);
    ASSERT_EQ(two.glyphs.size(), 2 * one.glyphs.size());
    for (std::size_t i = 0; i < one.glyphs.size(); ++i) {
        const VLaidOutGlyph& first = two.glyphs[i];
        const VLaidOutGlyph& second = two.glyphs[i + one.glyphs.size()];
        EXPECT_EQ(first.line, 0);
        EXPECT_EQ(second.line, 1);
        EXPECT_EQ(second.glyphIndex, first.glyphIndex);
        EXPECT_EQ(second.x, first.x) << "every line starts at the left";
        EXPECT_EQ(second.y, first.y - lineHeight);
        // The first line takes four bytes with its break, so the same letter lies four bytes
        // further on.
        EXPECT_EQ(second.cluster, first.cluster + 4);
    }
    EXPECT_EQ(two.lines[1].firstGlyph, one.glyphs.size());
    EXPECT_EQ(two.lines[1].right, one.lines[0].right);
    // Only the bottom of the box moves down with the second line; the top still belongs to the
    // first.
    EXPECT_EQ(two.box.GetMinimum().y, one.box.GetMinimum().y - lineHeight);
    EXPECT_EQ(two.box.GetMaximum().y, one.box.GetMaximum().y);
}

// There is one count for each expected line, so the length of the list is also the number of
// lines, empty ones included.
struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> glyphsPerLine;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LineBreakTest : public DejaVuLayout, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineBreakTest, SplitsLinesAndDrawsNoBreak)
{
    const LineCase& c = GetParam();
    VTextLayout layout = font->LayOutText(c.text);
    ASSERT_EQ(layout.lines.size(), c.glyphsPerLine.size());
    // Running sum of the counts before the line. For counts 1, 0, 1 the lines must start at glyphs
    // 0, 1 and 1, so an empty line points at the glyph that follows it.
    std::size_t first = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        EXPECT_EQ(layout.lines[i].glyphCount, c.glyphsPerLine[i]) << "line " << i;
        EXPECT_EQ(layout.lines[i].firstGlyph, first) << "line " << i;
        if (c.glyphsPerLine[i] == 0) {
            EXPECT_EQ(layout.lines[i].left, 0.0f);
            EXPECT_EQ(layout.lines[i].right, 0.0f);
        }
        first += c.glyphsPerLine[i];
    }
    // The cluster leads back to the source byte, which shows that no glyph was made for a break
    // character.
    for (const VLaidOutGlyph& glyph : layout.glyphs) {
        EXPECT_NE(c.text[glyph.cluster], '\n');
        EXPECT_NE(c.text[glyph.cluster], '\r');
        EXPECT_NE(glyph.glyphIndex, 0u) << "no missing-glyph box for a break";
    }
}

// Carriage return plus line feed is one break, while the reverse order is two. A break always
// opens another line, even at the end of the text, so n breaks give n + 1 lines.
INSTANTIATE_TEST_SUITE_P(
    Breaks, LineBreakTest,
    ::testing::Values(LineCase{"Empty", "", {0}},
                      LineCase{"NoBreak", "ab", {2}},
                      LineCase{"LineFeed", "ab\ncd", {2, 2}},
                      LineCase{"CarriageReturnLineFeed", "ab\r\ncd", {2, 2}},
                      LineCase{"CarriageReturn", "ab\rcd", {2, 2}},
                      LineCase{"EmptyLineBetween", "a\n\nb", {1, 0, 1}},
                      LineCase{"TwoCarriageReturns", "a\r\rb", {1, 0, 1}},
                      LineCase{"LineFeedCarriageReturnIsTwoBreaks", "a\n\rb", {1, 0, 1}},
                      LineCase{"TrailingBreak", "ab\n", {2, 0}},
                      LineCase{"OnlyBreaks", "\n\n", {0, 0, 0}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The box must be set, not null, even without glyphs, so that callers can read its corners.
TEST_F(DejaVuLayout, EmptyTextIsOneEmptyLineAtTheOrigin)
{
    VTextLayout layout = font->LayOutText("");
    EXPECT_TRUE(layout.glyphs.empty());
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_FALSE(layout.box.IsNull());
    EXPECT_EQ(layout.box.GetMinimum().x, 0.0f);
    EXPECT_EQ(layout.box.GetMinimum().y, 0.0f);
    EXPECT_EQ(layout.box.GetMaximum().x, 0.0f);
    EXPECT_EQ(layout.box.GetMaximum().y, 0.0f);
}

// Each tab is a glyph of its own, which gives "A\tB\t\tC" six glyphs with B at index 2 and C at
// index 5. A tab's advance is what is left up to the next stop. B ends before the second stop, so
// the first of the two tabs reaches 2 * stop and the other 3 * stop.
TEST_F(DejaVuLayout, TabsStopAtMultiplesOfEightSpaces)
{
    const float stop = 8 * SpaceAdvance();
    VTextLayout layout = font->LayOutText("A\tB\t\tC");
    ASSERT_EQ(layout.glyphs.size(), 6u);
    EXPECT_EQ(layout.glyphs[2].x, stop);          // B
    EXPECT_EQ(layout.glyphs[1].advanceX, stop - layout.glyphs[1].x);
    EXPECT_EQ(layout.glyphs[5].x, 3 * stop);      // C after two tabs
    // A line that has passed a stop goes to the next one.
    VTextLayout wide = font->LayOutText("WWWWW\tx");
    ASSERT_EQ(wide.glyphs.size(), 7u);
    // These two make sure that the tab starts between the first and second stops, or the last
    // check would prove nothing.
    ASSERT_GT(wide.glyphs[5].x, stop);
    ASSERT_LT(wide.glyphs[5].x, 2 * stop);
    EXPECT_EQ(wide.glyphs[6].x, 2 * stop);
}

TEST_F(DejaVuLayout, ClustersAreByteOffsets)
{
    // a, e acute (2 bytes), euro sign (3), a character beyond the BMP (4), b.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b";
    VTextLayout layout = font->LayOutText(text);
    ASSERT_EQ(layout.glyphs.size(), 5u);
    // Each entry adds the byte length of the character before it: 0, then 1, 2, 3 and 4 bytes
    // more.
    const std::size_t expected[] = {0, 1, 3, 6, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.glyphs[i].cluster, expected[i]) << "glyph " << i;
    }
}

TEST_F(DejaVuLayout, BoxHoldsThePenTravelAndTheInk)
{
    VTextLayout layout = font->LayOutText("gy Ab");
    const auto& line = layout.lines.at(0);
    EXPECT_EQ(layout.box.GetMinimum().x, 0.0f);
    EXPECT_GE(layout.box.GetMaximum().x, line.right);
    // The bounds are whole pixels times 64, loose enough not to depend on the exact outlines at 32
    // px.
    EXPECT_LT(layout.box.GetMinimum().y, -4 * 64.0f) << "descenders of g and y";
    EXPECT_GT(layout.box.GetMaximum().y, 18 * 64.0f) << "cap height of A";
    EXPECT_LT(layout.box.GetMaximum().y, 32 * 64.0f);
    EXPECT_EQ(layout.box.GetMinimum().z, 0.0f);
    EXPECT_EQ(layout.box.GetMaximum().z, 0.0f);
    // Spaces alone: the pen's travel, no ink.
    VTextLayout spaces = font->LayOutText("   ");
    EXPECT_EQ(spaces.box.GetMinimum().y, 0.0f);
    EXPECT_EQ(spaces.box.GetMaximum().y, 0.0f);
    EXPECT_EQ(spaces.box.GetMaximum().x, 3 * SpaceAdvance());
}

// The text is laid out before Update, so anything kept from the old size would show. The result
// must equal that of a font opened at 64 px from the start.
TEST_F(DejaVuLayout, FollowsTheSizeSetByUpdate)
{
    VTextLayout small = font->LayOutText("Type");
    font->Update(0, 64);
    VTextLayout big = font->LayOutText("Type");
    auto reference = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 64);
    ASSERT_NE(reference, nullptr);
    VTextLayout fresh = reference->LayOutText("Type");
    ASSERT_EQ(big.glyphs.size(), fresh.glyphs.size());
    for (std::size_t i = 0; i < big.glyphs.size(); ++i) {
        EXPECT_EQ(big.glyphs[i].x, fresh.glyphs[i].x);
        EXPECT_EQ(big.glyphs[i].advanceX, fresh.glyphs[i].advanceX);
    }
    EXPECT_EQ(big.box.GetMaximum().y, fresh.box.GetMaximum().y);
    // Not exactly twice, because advances may be rounded separately at each size.
    EXPECT_GT(big.lines[0].right, 1.9f * small.lines[0].right);
}

TEST_F(DejaVuLayout, RightToLeftLineRunsFromTheLeft)
{
    // Hebrew alone: visual order reverses the characters, and the pen
    // still runs from x = 0 to the right.
    const std::string text = "\xD7\x90\xD7\x91\xD7\x92";  // alef bet gimel
    VTextLayout layout = font->LayOutText(text);
    ASSERT_EQ(layout.glyphs.size(), 3u);
    // Each letter takes two bytes, so the last one, drawn leftmost, has cluster 4. Clusters keep
    // counting in the order of the text.
    EXPECT_EQ(layout.glyphs[0].cluster, 4u);
    EXPECT_EQ(layout.glyphs[1].cluster, 2u);
    EXPECT_EQ(layout.glyphs[2].cluster, 0u);
    EXPECT_EQ(layout.glyphs[0].x, 0.0f);
    EXPECT_GT(layout.lines[0].right, 0.0f);
}

struct BadText {
    const char* name;
    std::string bytes;
};

class BadUtf8Test : public DejaVuLayout, public ::testing::WithParamInterface<BadText> {};

// The sequence is tried alone and then inside the second line between valid letters. Alone, a
// truncated sequence meets the end of the text; here it meets an 'o', which is no continuation
// byte.
TEST_P(BadUtf8Test, Throws)
{
    EXPECT_THROW(font->LayOutText(GetParam().bytes), std::invalid_argument);
    EXPECT_THROW(font->LayOutText("ok\n" + GetParam().bytes + "ok"), std::invalid_argument);
}

// The rows sit on the limits of UTF-8: ED A0 80 would be U+D800 and ED BF BF U+DFFF, both
// surrogates, and F4 90 80 80 would be U+110000, one past the last code point. The last literal is
// split because a hex escape would otherwise take the 'A' as another digit.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BadUtf8Test,
    ::testing::Values(BadText{"LoneContinuation", "\x80"},
                      BadText{"OverlongTwoBytes", "\xC0\x80"},
                      BadText{"OverlongSlash", "\xC1\xAF"},
                      BadText{"OverlongThreeBytes", "\xE0\x80\xAF"},
                      BadText{"OverlongFourBytes", "\xF0\x80\x80\xAF"},
                      BadText{"Surrogate", "\xED\xA0\x80"},
                      BadText{"LowSurrogate", "\xED\xBF\xBF"},
                      BadText{"AboveUnicode", "\xF4\x90\x80\x80"},
                      BadText{"LeadF5", "\xF5\x80\x80\x80"},
                      BadText{"LeadFF", "\xFF"},
                      BadText{"TruncatedThree", "\xE2\x82"},
                      BadText{"TruncatedFour", "\xF0\x9F\x98"},
                      BadText{"MissingContinuation", "\xE2" "A" "\xAC"}),
    [](const ::testing::TestParamInfo<BadText>& info) { return info.param.name; });

TEST_F(DejaVuLayout, AcceptsTheEdgesOfUtf8)
{
    // U+007F, U+0080, U+07FF, U+0800, U+FFFD, U+10000, U+10FFFF; NUL too.
    const std::string text = std::string("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD"
                                         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF") + '\0';
    const VTextLayout layout = font->LayOutText(text);
    // One glyph per character, each at the byte where its sequence starts:
    // no sequence was cut short or merged with the next. U+0800 (Samaritan)
    // is the first strong character, so the line runs right to left.
    std::vector<std::size_t> clusters;
    for (const VLaidOutGlyph& glyph : layout.glyphs) {
        clusters.push_back(glyph.cluster);
    }
    EXPECT_EQ(clusters, (std::vector<std::size_t>{19, 15, 11, 8, 5, 3, 1, 0}));
    EXPECT_EQ(layout.lines.size(), 1u);
}

TEST(Layout, FaceOfACollectionLaysOutWithItsOwnGlyphs)
{
    VFontLibraryFT library;
    auto zero = library.CreateFontFT(Fixture("collection.ttc").c_str(), 0, 0, 20);
    auto one = library.CreateFontFT(Fixture("collection.ttc").c_str(), 1, 0, 20);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(one, nullptr);
    VTextLayout a = zero->LayOutText("AB");
    VTextLayout b = one->LayOutText("AB");
    ASSERT_EQ(a.glyphs.size(), 2u);
    ASSERT_EQ(b.glyphs.size(), 2u);
    // Glyph 0 is the missing glyph. The character still takes its place in the layout, which is
    // why both faces give two glyphs.
    EXPECT_EQ(a.glyphs[1].glyphIndex, 0u) << "face 0 has no B";
    EXPECT_NE(b.glyphs[1].glyphIndex, 0u);
}

TEST(Layout, BitmapOnlyFaceLaysOutByItsStrike)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    VTextLayout layout = font->LayOutText("AA");
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_GT(layout.glyphs[0].advanceX, 0.0f);
    // The second glyph starts where the first one's advance ends.
    EXPECT_EQ(layout.glyphs[1].x, layout.glyphs[0].advanceX);
}

} // namespace

namespace {

TEST(Layout, FontWithAShaperMayOutliveItsLibrary)
{
    // The shaper holds the face open on its own; the library's FreeType
    // instance must still be the last thing to go.
    std::shared_ptr<Velquin::VFontFT> font;
    {
        VFontLibraryFT library;
        font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
        ASSERT_NE(font, nullptr);
        // Laying out text inside the block makes sure that the font has been used for shaping
        // before its library object goes.
        EXPECT_EQ(font->LayOutText("AA").glyphs.size(), 2u);
    }
    // The copy is made while the original lives and must still lay out text once both the library
    // object and the original are gone.
    auto copy = std::make_unique<Velquin::VFontFT>(*font);
    font.reset();
    EXPECT_EQ(copy->LayOutText("A").glyphs.size(), 1u);
    copy.reset();
}

} // namespace
