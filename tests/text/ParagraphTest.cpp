// Paragraph layout with a VTextStyle: where lines wrap (UAX #14 through
// ICU), how they line up, letter and line spacing, features and language,
// and the arguments refused.
#include <velquin/VFontFT.h>
#include <velquin/VSolidMesh.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using Velquin::VFontLibraryFT;
using Velquin::VLaidOutGlyph;
using Velquin::VTextAlign;
using Velquin::VTextDirection;
using Velquin::VTextLayout;
using Velquin::VTextLine;
using Velquin::VTextStyle;

namespace {

constexpr const char* kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
constexpr const char* kFreeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";
constexpr const char* kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
constexpr float kPixel = 64.0f;

std::vector<std::string> LineTexts(const VTextLayout& layout, const std::string& text)
{
    std::vector<std::string> lines;
    for (const VTextLine& line : layout.lines) {
        lines.push_back(text.substr(line.textBegin, line.textEnd - line.textBegin));
    }
    return lines;
}

class Paragraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
        font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 32);
        ASSERT_NE(font, nullptr);
    }
    // The pen's travel over text laid out alone, unstyled.
    float Width(const std::string& text) { return font->LayOutText(text).lines.at(0).right; }

    VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font;
};

// ---- Where lines break -----------------------------------------------------

struct BreakCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines; // checked by hand against UAX #14
};

void PrintTo(const BreakCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineBreaks : public Paragraph, public ::testing::WithParamInterface<BreakCase> {};

// A width of 1/64 px fits nothing: every segment between two break
// opportunities overflows on a line of its own.
TEST_P(LineBreaks, EverySegmentOnItsOwnLine)
{
    const BreakCase& c = GetParam();
    VTextStyle style;
    style.maxWidth = 1;
    const VTextLayout layout = font->LayOutText(c.text, style);
    EXPECT_EQ(LineTexts(layout, c.text), c.lines);
    ASSERT_EQ(layout.lines.size(), c.lines.size());
    EXPECT_EQ(layout.lines.front().textBegin, 0u);
    EXPECT_EQ(layout.lines.back().textEnd, c.text.size());
    for (std::size_t l = 0; l + 1 < layout.lines.size(); ++l) {
        EXPECT_EQ(layout.lines[l].textEnd, layout.lines[l + 1].textBegin);
        const char last = c.text[layout.lines[l].textEnd - 1];
        EXPECT_EQ(layout.lines[l].wrapped, last != '\n' && last != '\r') << "line " << l;
    }
    EXPECT_FALSE(layout.lines.back().wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Uax14, LineBreaks,
    ::testing::Values(
        BreakCase{"Spaces", "the quick  brown", {"the ", "quick  ", "brown"}},
        BreakCase{"AfterHyphen", "well-known", {"well-", "known"}},
        BreakCase{"HyphenBeforeDigitStays", "3-4 x", {"3-4 ", "x"}},
        BreakCase{"BetweenIdeographs", "漢字仮名", {"漢", "字", "仮", "名"}},
        BreakCase{"NotBeforeIdeographicFullStop", "字。仮", {"字。", "仮"}},
        BreakCase{"NotBeforeClosingPunctuation", "(word) next.", {"(word) ", "next."}},
        BreakCase{"NotInsideEmojiZwjSequence",
                  "a \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 b",
                  {"a ", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 ", "b"}},
        BreakCase{"NumbersWithSeparators", "1,234.56 $100 10%", {"1,234.56 ", "$100 ", "10%"}},
        BreakCase{"NotAtNoBreakSpace",
                  "a\xC2\xA0"
                  "b c",
                  {"a\xC2\xA0"
                   "b ",
                   "c"}},
        BreakCase{"AtLineFeedsToo", "ab cd\nef", {"ab ", "cd\n", "ef"}},
        BreakCase{"CrLfStaysWithItsLine", "ab\r\ncd", {"ab\r\n", "cd"}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST_F(Paragraph, LinesTakeAsManyWordsAsFit)
{
    const float space = Width(" ");
    const float oneTwo = Width("one two");
    VTextStyle style;
    // "one two" fits exactly; the space after it hangs.
    style.maxWidth = oneTwo;
    const std::string text = "one two three";
    VTextLayout layout = font->LayOutText(text, style);
    EXPECT_EQ(LineTexts(layout, text), (std::vector<std::string>{"one two ", "three"}));
    EXPECT_EQ(layout.lines[0].right, oneTwo + space);
    // A hair narrower: "two" goes down.
    style.maxWidth = oneTwo - 1;
    layout = font->LayOutText(text, style);
    EXPECT_EQ(LineTexts(layout, text), (std::vector<std::string>{"one ", "two ", "three"}));
}

// Lines are fitted with the advances they are placed with: a tab moves to
// its stop in both, and the other segment separators (U+000B, U+001F, of
// the tab's bidi class) keep their shaped advance in both, so a line whose
// placed width is the width is not wrapped.
TEST_F(Paragraph, FittingMeasuresSeparatorsAsPlacingDoes)
{
    for (const std::string separator : {"\t", "\x0B", "\x1F"}) {
        SCOPED_TRACE("separator U+" + std::to_string(static_cast<int>(separator[0])));
        const std::string text = "a" + separator + "b cd";
        VTextStyle style;
        style.maxWidth = Width(text);
        EXPECT_EQ(LineTexts(font->LayOutText(text, style), text), (std::vector<std::string>{text}));
    }
    // The tab's stop counts in fitting: a hair too narrow for "a\tb", the
    // line breaks after the tab, and the rest fits the next line.
    const std::string text = "a\tb cd";
    VTextStyle style;
    style.maxWidth = Width("a\tb") - 1;
    EXPECT_EQ(LineTexts(font->LayOutText(text, style), text), (std::vector<std::string>{"a\t", "b cd"}));
}

TEST_F(Paragraph, UnwrappedLayoutIsTheDefaultOne)
{
    const std::string text = "office AVATAR\tT\r\nשלום world\n\nمرحبا";
    const VTextLayout plain = font->LayOutText(text);
    const VTextLayout styled = font->LayOutText(text, VTextStyle());
    ASSERT_EQ(styled.glyphs.size(), plain.glyphs.size());
    for (std::size_t i = 0; i < plain.glyphs.size(); ++i) {
        EXPECT_EQ(styled.glyphs[i].glyphIndex, plain.glyphs[i].glyphIndex);
        EXPECT_EQ(styled.glyphs[i].x, plain.glyphs[i].x);
        EXPECT_EQ(styled.glyphs[i].advanceX, plain.glyphs[i].advanceX);
    }
    ASSERT_EQ(plain.lines.size(), 4u);
    EXPECT_EQ(LineTexts(plain, text),
              (std::vector<std::string>{"office AVATAR\tT\r\n", "שלום world\n", "\n", "مرحبا"}));
    for (const VTextLine& line : plain.lines) {
        EXPECT_FALSE(line.wrapped);
    }
}

// ---- Alignment ---------------------------------------------------------------

struct AlignCase {
    const char* name;
    std::string text;
    float widthPx; // 0: the widest line's
    VTextAlign align;
    VTextDirection direction;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class Alignment : public Paragraph, public ::testing::WithParamInterface<AlignCase> {};

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Each line's content (its text without the line break, and without the
// spaces that hang at a wrap) measured alone, then put where the alignment
// says; the hanging spaces lie beyond it, on the paragraph's end side.
TEST_P(Alignment, LinesStartWhereTheAlignmentPutsThem)
{
    const AlignCase& c = GetParam();
    VTextStyle style;
    style.maxWidth = c.widthPx * kPixel;
    style.align = c.align;
    style.direction = c.direction;
    const VTextLayout layout = font->LayOutText(c.text, style);
    const std::vector<std::string> texts = LineTexts(layout, c.text);

    std::vector<float> content(texts.size()), hanging(texts.size());
    float widest = 0;
    for (std::size_t l = 0; l < texts.size(); ++l) {
        std::string s = texts[l];
        while (!s.empty() && IsLineBreak(s.back())) {
            s.pop_back();
        }
        std::size_t keep = s.size();
        if (layout.lines[l].wrapped) {
            while (keep > 0 && s[keep - 1] == ' ') {
                --keep;
            }
        }
        content[l] = keep > 0 ? Width(s.substr(0, keep)) : 0.0f;
        hanging[l] = keep < s.size() ? Width(s.substr(keep)) : 0.0f;
        widest = std::max(widest, content[l]);
    }
    const float width = c.widthPx > 0 ? c.widthPx * kPixel : widest;
    for (std::size_t l = 0; l < texts.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l) + " \"" + texts[l] + "\"");
        const VTextLine& line = layout.lines[l];
        const bool rightToLeft =
            c.direction == VTextDirection::RightToLeft ||
            (c.direction == VTextDirection::Auto && static_cast<unsigned char>(c.text[0]) == 0xD7); // Hebrew
        VTextAlign align = c.align;
        if (align == VTextAlign::Start || align == VTextAlign::Justify) {
            align = rightToLeft ? VTextAlign::Right : VTextAlign::Left;
        } else if (align == VTextAlign::End) {
            align = rightToLeft ? VTextAlign::Left : VTextAlign::Right;
        }
        float start = 0; // of the content
        if (align == VTextAlign::Right) {
            start = width - content[l];
        } else if (align == VTextAlign::Center) {
            start = (width - content[l]) / 2;
        }
        EXPECT_EQ(line.left, rightToLeft ? start - hanging[l] : start);
        EXPECT_EQ(line.right, rightToLeft ? start + content[l] : start + content[l] + hanging[l]);
        if (line.glyphCount > 0) {
            EXPECT_EQ(layout.glyphs[line.firstGlyph].x, line.left); // no offsets in these texts
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(
        AlignCase{"Left", "one two three four", 120, VTextAlign::Left, VTextDirection::Auto},
        AlignCase{"Right", "one two three four", 120, VTextAlign::Right, VTextDirection::Auto},
        AlignCase{"Center", "one two three four", 120, VTextAlign::Center, VTextDirection::Auto},
        AlignCase{"StartLeftToRight", "one two three four", 120, VTextAlign::Start, VTextDirection::Auto},
        AlignCase{"EndLeftToRight", "one two three four", 120, VTextAlign::End, VTextDirection::Auto},
        AlignCase{"StartRightToLeft", "שלום עולם שלום עולם", 120, VTextAlign::Start, VTextDirection::Auto},
        AlignCase{"EndRightToLeft", "שלום עולם שלום עולם", 120, VTextAlign::End, VTextDirection::Auto},
        AlignCase{"CenterRightToLeft", "שלום עולם שלום עולם", 120, VTextAlign::Center, VTextDirection::Auto},
        AlignCase{"StartOfLatinSetRightToLeft", "one two three four", 120, VTextAlign::Start,
                  VTextDirection::RightToLeft},
        AlignCase{"RightWithoutWidthUsesWidestLine", "a\nlonger line\nmid", 0, VTextAlign::Right,
                  VTextDirection::Auto},
        AlignCase{"CenterWithoutWidth", "a\nlonger line\nmid", 0, VTextAlign::Center, VTextDirection::Auto},
        AlignCase{"SegmentLongerThanWidthOverflows", "incomprehensibilities ok", 60, VTextAlign::Right,
                  VTextDirection::Auto},
        AlignCase{"HangingSpaces", "abc    def", 80, VTextAlign::Right, VTextDirection::Auto},
        AlignCase{"SpacesBeforeLineBreakDoNotHang", "abc  \nx", 100, VTextAlign::Right, VTextDirection::Auto},
        AlignCase{"EmptyLine", "abc\n\ndef", 100, VTextAlign::Center, VTextDirection::Auto},
        AlignCase{"CrLf", "abc\r\ndef", 100, VTextAlign::Right, VTextDirection::Auto},
        AlignCase{"JustifyLineWithoutSeparator", "incomprehensibilities", 60, VTextAlign::Justify,
                  VTextDirection::Auto}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST_F(Paragraph, JustifyWidensSeparatorsOfWrappedLinesToTheWidth)
{
    const std::string text = "one two three four five six seven";
    VTextStyle style;
    style.maxWidth = 200 * kPixel;
    const VTextLayout ragged = font->LayOutText(text, style);
    style.align = VTextAlign::Justify;
    const VTextLayout justified = font->LayOutText(text, style);
    ASSERT_EQ(justified.lines.size(), ragged.lines.size());
    ASSERT_GE(justified.lines.size(), 3u);
    const float space = Width(" ");
    for (std::size_t l = 0; l < justified.lines.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        const VTextLine& line = justified.lines[l];
        const VTextLine& plain = ragged.lines[l];
        ASSERT_EQ(line.glyphCount, plain.glyphCount);
        std::vector<float> widened;
        for (std::size_t g = 0; g < line.glyphCount; ++g) {
            const VLaidOutGlyph& got = justified.glyphs[line.firstGlyph + g];
            const VLaidOutGlyph& was = ragged.glyphs[plain.firstGlyph + g];
            EXPECT_EQ(got.glyphIndex, was.glyphIndex);
            if (got.advanceX != was.advanceX) {
                EXPECT_EQ(text[got.cluster], ' ') << "only separators widen";
                widened.push_back(got.advanceX - was.advanceX);
            }
        }
        EXPECT_EQ(line.left, 0.0f);
        if (!line.wrapped) {
            EXPECT_TRUE(widened.empty()) << "the last line stays at the start";
            continue;
        }
        // Every separator but the hanging one at the end, by the same amount,
        // up to the width.
        ASSERT_FALSE(widened.empty());
        for (float w : widened) {
            EXPECT_FLOAT_EQ(w, widened[0]);
        }
        EXPECT_NEAR(line.right - space, style.maxWidth, 1e-2);
    }
}

TEST_F(Paragraph, JustifiedRightToLeftLinesFillTheWidthFromTheRight)
{
    const std::string text = "שלום עולם שלום עולם שלום";
    VTextStyle style;
    style.maxWidth = 150 * kPixel;
    style.align = VTextAlign::Justify;
    const VTextLayout layout = font->LayOutText(text, style);
    ASSERT_GE(layout.lines.size(), 2u);
    const float space = Width(" ");
    for (const VTextLine& line : layout.lines) {
        EXPECT_EQ(line.right, style.maxWidth) << "start of a right-to-left paragraph";
        if (line.wrapped) {
            EXPECT_NEAR(line.left + space, 0.0f, 1e-2) << "content from 0, the space hanging";
        }
    }
}

// ---- Spacing -------------------------------------------------------------------

TEST_F(Paragraph, LineSpacingScalesTheBaselineStep)
{
    const float lineHeight = font->GetFaceMetrics().lineHeight;
    VTextStyle style;
    style.lineSpacing = 1.5f;
    style.maxWidth = 1;
    const VTextLayout layout = font->LayOutText("a b\nc", style);
    ASSERT_EQ(layout.lines.size(), 3u);
    for (std::size_t l = 0; l < 3; ++l) {
        EXPECT_EQ(layout.lines[l].baseline, -1.5f * lineHeight * static_cast<float>(l));
        const VLaidOutGlyph& glyph = layout.glyphs[layout.lines[l].firstGlyph];
        EXPECT_EQ(glyph.y, layout.lines[l].baseline);
        EXPECT_EQ(glyph.line, static_cast<int>(l));
    }
}

TEST_F(Paragraph, LetterSpacingAfterEveryClusterButTheLast)
{
    const float gap = 3 * kPixel;
    VTextStyle style;
    style.letterSpacing = gap;
    const VTextLayout plain = font->LayOutText("Wave");
    const VTextLayout spaced = font->LayOutText("Wave", style);
    ASSERT_EQ(spaced.glyphs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(spaced.glyphs[i].x, plain.glyphs[i].x + gap * static_cast<float>(i));
        EXPECT_EQ(spaced.glyphs[i].advanceX, plain.glyphs[i].advanceX + (i < 3 ? gap : 0.0f));
    }
    EXPECT_EQ(spaced.lines[0].right, plain.lines[0].right + 3 * gap);
}

TEST_F(Paragraph, LetterSpacingLeavesArabicJoined)
{
    const float gap = 3 * kPixel;
    VTextStyle style;
    style.letterSpacing = gap;
    const std::string arabic = "مرحبا";
    const VTextLayout plain = font->LayOutText(arabic);
    const VTextLayout spaced = font->LayOutText(arabic, style);
    ASSERT_EQ(spaced.glyphs.size(), plain.glyphs.size());
    for (std::size_t i = 0; i < plain.glyphs.size(); ++i) {
        EXPECT_EQ(spaced.glyphs[i].x, plain.glyphs[i].x);
        EXPECT_EQ(spaced.glyphs[i].advanceX, plain.glyphs[i].advanceX);
    }
    // Beside Latin the gaps come between the runs and the Latin letters only:
    // a|b, b|space, space|Arabic, Arabic|space, space|c, c|d.
    const std::string mixed = "ab " + arabic + " cd";
    EXPECT_EQ(font->LayOutText(mixed, style).lines[0].right,
              font->LayOutText(mixed).lines[0].right + 6 * gap);
}

TEST_F(Paragraph, LetterSpacingSpacesTheLettersOfALigature)
{
    VTextStyle style;
    style.letterSpacing = 2 * kPixel;
    const VTextLayout spaced = font->LayOutText("ffi", style);
    ASSERT_EQ(spaced.glyphs.size(), 3u) << "no ligature between spaced letters";
    EXPECT_EQ(spaced.lines[0].right, Width("f") * 2 + Width("i") + 2 * style.letterSpacing);
    // Unless the style asks for it.
    style.features = "liga";
    EXPECT_EQ(font->LayOutText("ffi", style).glyphs.size(), 1u);
}

TEST_F(Paragraph, HangingSpacesGetNoLetterSpacing)
{
    VTextStyle style;
    style.letterSpacing = 2 * kPixel;
    style.maxWidth = 1;
    const VTextLayout layout = font->LayOutText("ab cd", style);
    ASSERT_EQ(layout.lines.size(), 2u);
    // a, gap, b, the hanging space.
    EXPECT_EQ(layout.lines[0].right, Width("ab ") + style.letterSpacing);
    EXPECT_EQ(layout.lines[1].right, Width("cd") + style.letterSpacing);
}

// ---- Features, language and direction ----------------------------------------

std::vector<unsigned int> GlyphsOf(const VTextLayout& layout)
{
    std::vector<unsigned int> glyphs;
    for (const VLaidOutGlyph& glyph : layout.glyphs) {
        glyphs.push_back(glyph.glyphIndex);
    }
    return glyphs;
}

TEST_F(Paragraph, LigaturesOffKeepsTheLettersOfFfi)
{
    VTextStyle style;
    style.features = "liga=0";
    const VTextLayout ligated = font->LayOutText("ffi");
    const VTextLayout apart = font->LayOutText("ffi", style);
    EXPECT_EQ(ligated.glyphs.size(), 1u) << "DejaVu Sans has an ffi ligature";
    ASSERT_EQ(apart.glyphs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(apart.glyphs[i].cluster, i);
    }
    EXPECT_EQ(apart.glyphs[0].glyphIndex, apart.glyphs[1].glyphIndex);
}

TEST(ParagraphFeatures, SmallCapsInTexGyre)
{
    VELQUIN_REQUIRE_FONT(kTexGyreTermes);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(kTexGyreTermes, 0, 40);
    ASSERT_NE(font, nullptr);
    VTextStyle style;
    style.features = "smcp";
    const std::vector<unsigned int> lower = GlyphsOf(font->LayOutText("abc"));
    const std::vector<unsigned int> upper = GlyphsOf(font->LayOutText("ABC"));
    const std::vector<unsigned int> small = GlyphsOf(font->LayOutText("abc", style));
    ASSERT_EQ(small.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(small[i], lower[i]);
        EXPECT_NE(small[i], upper[i]);
    }
    // Capitals stay capitals.
    EXPECT_EQ(GlyphsOf(font->LayOutText("ABC", style)), upper);
}

TEST(ParagraphLanguage, LocalFormsFollowTheLanguage)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VELQUIN_REQUIRE_FONT(kFreeSerif);
    VFontLibraryFT library;
    auto dejaVu = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 40);
    auto freeSerif = library.CreateFontFT(kFreeSerif, 0, 40);
    ASSERT_NE(dejaVu, nullptr);
    ASSERT_NE(freeSerif, nullptr);
    VTextStyle serbian;
    serbian.language = "sr";
    // Serbian italic-style be.
    EXPECT_NE(dejaVu->LayOutText("б", serbian).glyphs.at(0).glyphIndex,
              dejaVu->LayOutText("б").glyphs.at(0).glyphIndex);
    VTextStyle turkish;
    turkish.language = "tr";
    // No fi ligature, which would hide the dot that tells i from ı.
    EXPECT_EQ(freeSerif->LayOutText("fi").glyphs.size(), 1u);
    EXPECT_EQ(freeSerif->LayOutText("fi", turkish).glyphs.size(), 2u);
}

TEST_F(Paragraph, DirectionOverridesTheFirstStrongCharacter)
{
    const std::string text = "abc שלום";
    VTextStyle style;
    const VTextLayout automatic = font->LayOutText(text, style);
    style.direction = VTextDirection::RightToLeft;
    const VTextLayout forced = font->LayOutText(text, style);
    // Left to right: "abc" first from the left; right to left: the Hebrew.
    EXPECT_EQ(automatic.glyphs.front().cluster, 0u);
    EXPECT_EQ(forced.glyphs.back().cluster, 2u);
    style.direction = VTextDirection::LeftToRight;
    EXPECT_EQ(font->LayOutText("שלום abc", style).glyphs.back().cluster, 11u);
}

// ---- Refused arguments --------------------------------------------------------

struct BadStyle {
    const char* name;
    VTextStyle style;
};

void PrintTo(const BadStyle& c, std::ostream* os)
{
    *os << c.name;
}

VTextStyle With(void (*change)(VTextStyle&))
{
    VTextStyle style;
    change(style);
    return style;
}

class RefusedStyles : public Paragraph, public ::testing::WithParamInterface<BadStyle> {};

TEST_P(RefusedStyles, ThrowInvalidArgumentAndLeaveMeshesAlone)
{
    const VTextStyle& style = GetParam().style;
    EXPECT_THROW(font->LayOutText("abc", style), std::invalid_argument);
    std::vector<vqk::Vector3> vertices(2), normals(3);
    std::vector<unsigned int> indices(4);
    EXPECT_THROW(font->TextTo3DMesh("abc", style, 0.25f, 64, vertices, indices), std::invalid_argument);
    EXPECT_THROW(font->TextTo3DSolid("abc", style, 0.25f, 64, 10, 30, vertices, normals, indices),
                 std::invalid_argument);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(normals.size(), 3u);
    EXPECT_EQ(indices.size(), 4u);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedStyles,
    ::testing::Values(
        BadStyle{"MaxWidthNaN", With([](VTextStyle& s) { s.maxWidth = kNaN; })},
        BadStyle{"MaxWidthInfinite", With([](VTextStyle& s) { s.maxWidth = kInf; })},
        BadStyle{"MaxWidthNegative", With([](VTextStyle& s) { s.maxWidth = -1; })},
        BadStyle{"LetterSpacingNaN", With([](VTextStyle& s) { s.letterSpacing = kNaN; })},
        BadStyle{"LetterSpacingInfinite", With([](VTextStyle& s) { s.letterSpacing = -kInf; })},
        BadStyle{"LineSpacingZero", With([](VTextStyle& s) { s.lineSpacing = 0; })},
        BadStyle{"LineSpacingNegative", With([](VTextStyle& s) { s.lineSpacing = -1; })},
        BadStyle{"LineSpacingNaN", With([](VTextStyle& s) { s.lineSpacing = kNaN; })},
        BadStyle{"LineSpacingInfinite", With([](VTextStyle& s) { s.lineSpacing = kInf; })},
        BadStyle{"FeatureWithoutValue", With([](VTextStyle& s) { s.features = "liga="; })},
        BadStyle{"FeatureValueNotANumber", With([](VTextStyle& s) { s.features = "liga=abc"; })},
        BadStyle{"FeatureTagTooLong", With([](VTextStyle& s) { s.features = "ligatures"; })},
        BadStyle{"FeatureListTrailingComma", With([](VTextStyle& s) { s.features = "liga,"; })},
        BadStyle{"FeatureListEmptyItem", With([](VTextStyle& s) { s.features = "liga,,kern"; })},
        BadStyle{"FeatureSignAlone", With([](VTextStyle& s) { s.features = "+"; })}),
    [](const ::testing::TestParamInfo<BadStyle>& info) { return info.param.name; });

TEST_F(Paragraph, AcceptsTheEdgesOfTheStyle)
{
    VTextStyle style;
    style.features = "liga=0,smcp,ss01,-kern";
    style.letterSpacing = -64;
    style.lineSpacing = 0.01f;
    style.language = "zh-Hant";
    style.maxWidth = std::numeric_limits<float>::max();
    const VTextLayout layout = font->LayOutText("ab\ncd", style);
    EXPECT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.glyphs.at(1).advanceX, font->LayOutText("b").glyphs.at(0).advanceX)
        << "no gap after a line's last cluster";
    EXPECT_THROW(font->LayOutText("a\xC3", style), std::invalid_argument);
}

TEST_F(Paragraph, StyledMeshIsTheWrappedLayout)
{
    VTextStyle style;
    style.maxWidth = 1;
    style.align = VTextAlign::Right;
    std::vector<vqk::Vector3> vertices, normals;
    std::vector<unsigned int> indices;
    const auto mesh = font->TextTo3DMesh("ab cd", style, 0.25f, 64, vertices, indices);
    EXPECT_EQ(mesh.layout.lines.size(), 2u);
    const VTextLayout layout = font->LayOutText("ab cd", style);
    ASSERT_EQ(mesh.layout.glyphs.size(), layout.glyphs.size());
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        EXPECT_EQ(mesh.layout.glyphs[i].x, layout.glyphs[i].x);
        EXPECT_EQ(mesh.layout.glyphs[i].y, layout.glyphs[i].y);
    }
    EXPECT_EQ(mesh.meshes.size(), 4u);
    const std::size_t meshVertices = vertices.size();
    const auto solid = font->TextTo3DSolid("ab cd", style, 0.25f, 64, 10, 30, vertices, normals, indices);
    EXPECT_EQ(solid.layout.lines.size(), 2u);
    EXPECT_EQ(solid.meshes.size(), 4u);
    EXPECT_EQ(normals.size(), vertices.size() - meshVertices);
    Velquin::VSolidStyle bevelled;
    bevelled.depth = 10;
    bevelled.bevelWidth = bevelled.bevelDepth = 1;
    Velquin::VSolidMesh bevelledMesh;
    const auto bevel = font->TextTo3DSolid("ab cd", style, 0.25f, 64, bevelled, bevelledMesh);
    EXPECT_EQ(bevel.layout.lines.size(), 2u);
    ASSERT_EQ(bevel.meshes.size(), 4u);
    EXPECT_GT(bevel.meshes[3].sideIndexCount, 0u);
    Velquin::VSolidMesh untouched;
    VTextStyle bad = style;
    bad.lineSpacing = 0;
    EXPECT_THROW(font->TextTo3DSolid("ab cd", bad, 0.25f, 64, bevelled, untouched), std::invalid_argument);
    EXPECT_TRUE(untouched.positions.empty());
}

} // namespace
