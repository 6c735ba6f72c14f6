// Splitting text into runs by font: the first font that maps a cluster's
// first character takes the whole cluster.
#include "text/FontRuns.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Velquin::FontRun;

namespace {

// Three fonts with small, known maps.
class TableCoverage {
public:
    std::vector<std::set<std::uint32_t>> maps;
    int asked = 0;

    int FontCount() const { return static_cast<int>(maps.size()); }
    bool Maps(int font, std::uint32_t c)
    {
        ++asked;
        return maps[static_cast<std::size_t>(font)].count(c) != 0;
    }
};

TableCoverage ThreeFonts()
{
    TableCoverage fonts;
    std::set<std::uint32_t> latin = {' ', 0x0301, 0x200D, 0xFE0F};
    for (std::uint32_t c = 'a'; c <= 'z'; ++c) {
        latin.insert(c);
    }
    fonts.maps.push_back(latin);
    // Han, Hangul's leading jamo and one regional indicator (U), and 'b'.
    fonts.maps.push_back({0x4E16, 0x754C, 0x0301, 0x1112, 0x1F1FA, 'b'});
    // Emoji: faces, a skin tone, every regional indicator, and 'b'.
    std::set<std::uint32_t> emoji = {0x1F600, 0x1F3FB, 0x1F468, 0x1F469, 'b'};
    for (std::uint32_t c = 0x1F1E6; c <= 0x1F1FF; ++c) {
        emoji.insert(c);
    }
    fonts.maps.push_back(emoji);
    return fonts;
}

struct RunsCase {
    const char* name;
    std::u32string text;
    // Expected runs as (first character, font), each to the next's start.
    std::vector<std::pair<std::size_t, int>> runs;
};

std::string Utf8Of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class FontRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(FontRunsTest, ClustersGoToTheFirstFontThatMapsTheirFirstCharacter)
{
    const RunsCase& c = GetParam();
    const std::string utf8 = Utf8Of(c.text);
    std::vector<std::uint32_t> text;
    std::vector<std::size_t> offsets;
    Velquin::DecodeUtf8(utf8, text, offsets);
    TableCoverage fonts = ThreeFonts();
    std::vector<FontRun> runs(3); // replaced, not appended to
    Velquin::SplitFontRuns(text.data(), offsets.data(), text.size(), fonts, runs);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        const std::size_t end = r + 1 < c.runs.size() ? c.runs[r + 1].first : text.size();
        EXPECT_EQ(runs[r].begin, c.runs[r].first);
        EXPECT_EQ(runs[r].end, end);
        EXPECT_EQ(runs[r].byteBegin, offsets[c.runs[r].first]);
        EXPECT_EQ(runs[r].byteEnd, offsets[end]);
        EXPECT_EQ(runs[r].font, c.runs[r].second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontRunsTest,
    ::testing::Values(RunsCase{"Empty", U"", {}}, RunsCase{"OneFont", U"abc d", {{0, 0}}},
                      RunsCase{"HanBetweenLatin", U"a\u4E16\u754Cz", {{0, 0}, {1, 1}, {3, 0}}},
                      RunsCase{"EmojiAfterSpace", U"a \U0001F600", {{0, 0}, {2, 2}}},
                      // 'b' is in all three: the first font that has it wins.
                      RunsCase{"FirstFontWins", U"\u4E16b", {{0, 1}, {1, 0}}},
                      // The accent is in font 0 too, but goes with its base.
                      RunsCase{"AccentStaysWithHan", U"\u4E16\u0301a", {{0, 1}, {2, 0}}},
                      RunsCase{"AccentOnLatin", U"a\u0301", {{0, 0}}},
                      // No font maps U+100000: it stays with font 0, and so does its mark.
                      RunsCase{"UnmappedStaysWithFontZero", U"\u4E16\U00100000\u0301", {{0, 1}, {1, 0}}},
                      RunsCase{"SkinTone", U"a\U0001F600\U0001F3FBa", {{0, 0}, {1, 2}, {3, 0}}},
                      RunsCase{"ZwjSequence", U"\U0001F468\u200D\U0001F469a", {{0, 2}, {3, 0}}},
                      RunsCase{"VariationSelector", U"\U0001F600\uFE0Fa", {{0, 2}, {2, 0}}},
                      // Regional indicators pair up: JP from font 2, US from font 1, which
                      // maps U; one stray indicator starts a cluster of its own.
                      RunsCase{"FlagsPairUp",
                               U"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8\U0001F1EF",
                               {{0, 2}, {2, 1}, {4, 2}}},
                      RunsCase{"HangulJamo", U"\u1112\u1161\u11ABa", {{0, 1}, {3, 0}}}),
    [](const ::testing::TestParamInfo<RunsCase>& info) { return std::string(info.param.name); });

TEST(FontRuns, AsksOnlyUntilAFontMapsTheCharacter)
{
    TableCoverage fonts = ThreeFonts();
    const std::vector<std::uint32_t> text = {'a', 'b', 'c'};
    const std::vector<std::size_t> offsets = {0, 1, 2, 3};
    std::vector<FontRun> runs;
    Velquin::SplitFontRuns(text.data(), offsets.data(), text.size(), fonts, runs);
    EXPECT_EQ(fonts.asked, 3);
    ASSERT_EQ(runs.size(), 1u);
}

} // namespace
