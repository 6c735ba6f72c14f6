// The layout against HarfBuzz's own command-line shaper, run on each
// directional run of each line (wrapped lines too, with the case's features,
// language and direction): the same glyphs in the same visual order, at the
// same positions. The build runs hb-shape (libharfbuzz-bin) on the cases of
// shaping-cases.txt, so that the Windows build is checked against it too;
// a case skips where that output or its font is missing.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "HbShapeOracle.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELQUIN_SHAPING_CASES
#error "VELQUIN_SHAPING_CASES must name the file of shaping cases"
#endif
#ifndef VELQUIN_SHAPING_ORACLE
#error "VELQUIN_SHAPING_ORACLE must name the folder of hb-shape's output"
#endif

using Velquin::VFontLibraryFT;
using Velquin::VTextDirection;
using Velquin::VTextLayout;
using Velquin::VTextStyle;
using namespace VelquinTest::Oracle;

namespace {

// One directional run of the line, as FriBiDi should find it: its bytes and
// its direction. Listed in visual order, left to right.
struct ShapedRun {
    std::size_t offset = 0, length = 0;
};

struct OracleCase {
    std::string name;
    std::string font;
    int size = 0;
    std::vector<std::vector<ShapedRun>> lines; // each line's runs
    std::string text;
    VTextStyle style; // features, language, direction and width of the case
};

// GoogleTest finds this overload by argument type and prints the name in its messages instead of
// the bytes of the struct.
void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<OracleCase> LoadCases()
{
    std::vector<OracleCase> cases;
    std::ifstream file(VELQUIN_SHAPING_CASES, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = Split(line, '|');
        if (fields.size() != 6 && fields.size() != 7) {
            continue;
        }
        OracleCase c;
        c.name = fields[0];
        c.font = fields[1];
        c.size = std::stoi(fields[2]);
        if (fields[3] != "-") {
            c.style.features = fields[3];
        }
        c.text = fields[5];
        if (fields[4] == "-") {
            c.lines.push_back({{0, c.text.size()}});
        } else {
            for (const std::string& line : Split(fields[4], '/')) {
                c.lines.emplace_back();
                for (const std::string& run : Split(line, ',')) {
                    const std::vector<std::string> parts = Split(run, ':');
                    c.lines.back().push_back({std::stoul(parts.at(0)), std::stoul(parts.at(1))});
                }
            }
        }
        if (fields.size() > 6 && fields[6] != "-") {
            for (const std::string& setting : Split(fields[6], ',')) {
                const std::size_t equals = setting.find('=');
                const std::string key = setting.substr(0, equals);
                const std::string value = setting.substr(equals + 1);
                if (key == "width") {
                    c.style.maxWidth = std::stof(value) * 64;
                } else if (key == "language") {
                    c.style.language = value;
                } else if (key == "direction") {
                    c.style.direction = value == "rtl" ? VTextDirection::RightToLeft
                                                       : VTextDirection::LeftToRight;
                }
            }
        }
        cases.push_back(c);
    }
    return cases;
}

// The glyphs hb-shape gives for each line, run after run.
bool ExpectedLines(const OracleCase& c, std::vector<std::vector<OracleGlyph>>& expected)
{
    expected.clear();
    std::size_t index = 0;
    for (const std::vector<ShapedRun>& runs : c.lines) {
        expected.emplace_back();
        for (const ShapedRun& shaped : runs) {
            std::vector<OracleGlyph> run;
            if (!ReadOracle(VELQUIN_SHAPING_ORACLE, c.name, index++, run)) {
                return false;
            }
            for (OracleGlyph g : run) {
                g.cluster += shaped.offset;
                expected.back().push_back(g);
            }
        }
    }
    return true;
}

// The glyphs of a case of one line.
bool ExpectedGlyphs(const OracleCase& c, std::vector<OracleGlyph>& expected)
{
    std::vector<std::vector<OracleGlyph>> lines;
    if (!ExpectedLines(c, lines) || lines.size() != 1) {
        return false;
    }
    expected = lines[0];
    return true;
}

const OracleCase* FindCase(const std::string& name)
{
    // Static, so that the returned pointers stay valid after the call.
    static const std::vector<OracleCase> cases = LoadCases();
    for (const OracleCase& c : cases) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

class LayoutOracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(LayoutOracleTest, SameGlyphsAndPositionsAsHbShape)
{
    const OracleCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.font);
    std::vector<std::vector<OracleGlyph>> expected;
    if (!ExpectedLines(c, expected)) {
        GTEST_SKIP() << "no hb-shape output for " << c.name
                     << " (install libharfbuzz-bin, scripts/setup, and rebuild)";
    }

    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.font.c_str(), 0, c.size);
    ASSERT_NE(font, nullptr);
    const VTextLayout layout = font->LayOutText(c.text, c.style);
    ASSERT_EQ(layout.lines.size(), expected.size());
    for (std::size_t l = 0; l < expected.size(); ++l) {
        SCOPED_TRACE("line " + std::to_string(l));
        const auto& line = layout.lines[l];
        const std::vector<OracleGlyph>& want = expected[l];
        ASSERT_FALSE(want.empty()) << "hb-shape gave no glyphs";
        ASSERT_EQ(line.glyphCount, want.size());
        EXPECT_EQ(line.wrapped, l + 1 < expected.size());
        // Left aligned: the pen starts at the line's left (spaces hanging
        // at the left of a right-to-left line start it below 0).
        float pen = line.left;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const auto& got = layout.glyphs[line.firstGlyph + i];
            SCOPED_TRACE("glyph " + std::to_string(i));
            EXPECT_EQ(got.glyphIndex, want[i].glyph);
            EXPECT_EQ(got.cluster, want[i].cluster);
            EXPECT_EQ(got.x, pen + want[i].xOffset);
            EXPECT_EQ(got.y, line.baseline + want[i].yOffset);
            EXPECT_EQ(got.advanceX, want[i].xAdvance);
            EXPECT_EQ(got.advanceY, want[i].yAdvance);
            EXPECT_EQ(got.line, static_cast<int>(l));
            pen += want[i].xAdvance;
        }
        EXPECT_EQ(line.right, pen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LayoutOracleTest, ::testing::ValuesIn(LoadCases()),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; });

TEST(LayoutOracle, CasesAreThere)
{
    EXPECT_GE(LoadCases().size(), 20u) << VELQUIN_SHAPING_CASES;
}

// The Latin case only shows kerning if its pairs are kerned at all.
TEST(LayoutOracle, LatinCaseHasKerningPairs)
{
    const OracleCase* kerned = FindCase("LatinKerning");
    const OracleCase* unkerned = FindCase("LatinUnkerned");
    ASSERT_NE(kerned, nullptr);
    ASSERT_NE(unkerned, nullptr);
    VELQUIN_REQUIRE_FONT(kerned->font);
    std::vector<OracleGlyph> a, b;
    if (!ExpectedGlyphs(*kerned, a) || !ExpectedGlyphs(*unkerned, b)) {
        GTEST_SKIP() << "no hb-shape output (install libharfbuzz-bin, scripts/setup, and rebuild)";
    }
    ASSERT_EQ(a.size(), b.size());
    int kernedPairs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Counts the glyphs whose advance differs between the two shapings; each comparison adds 0
        // or 1.
        kernedPairs += a[i].xAdvance != b[i].xAdvance;
    }
    EXPECT_GE(kernedPairs, 5);
}

} // namespace
