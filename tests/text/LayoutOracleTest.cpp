// The layout against HarfBuzz's own command-line shaper, run on each
// directional run of a line: the same glyphs in the same visual order, at the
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
using Velquin::VTextLayout;
using namespace VelquinTest::Oracle;

namespace {

// The glyphs hb-shape gives for the whole line, run after run.
bool ExpectedGlyphs(const OracleCase& c, std::vector<OracleGlyph>& expected)
{
    expected.clear();
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        std::vector<OracleGlyph> run;
        if (!ReadOracle(VELQUIN_SHAPING_ORACLE, c.name, i, run)) {
            return false;
        }
        for (OracleGlyph g : run) {
            g.cluster += c.runs[i].offset;
            expected.push_back(g);
        }
    }
    return true;
}

std::vector<OracleCase> LaidOutCases()
{
    std::vector<OracleCase> cases;
    for (const OracleCase& c : LoadCases(VELQUIN_SHAPING_CASES)) {
        if (c.features == "-") {
            cases.push_back(c);
        }
    }
    return cases;
}

const OracleCase* FindCase(const std::string& name)
{
    static const std::vector<OracleCase> cases = LoadCases(VELQUIN_SHAPING_CASES);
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
    std::vector<OracleGlyph> expected;
    if (!ExpectedGlyphs(c, expected)) {
        GTEST_SKIP() << "no hb-shape output for " << c.name
                     << " (install libharfbuzz-bin, scripts/setup, and rebuild)";
    }
    ASSERT_FALSE(expected.empty()) << "hb-shape gave no glyphs";

    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.font.c_str(), 0, c.size);
    ASSERT_NE(font, nullptr);
    VTextLayout layout = font->LayOutText(c.text);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.glyphs.size(), expected.size());
    float pen = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& got = layout.glyphs[i];
        const OracleGlyph& want = expected[i];
        SCOPED_TRACE("glyph " + std::to_string(i));
        EXPECT_EQ(got.glyphIndex, want.glyph);
        EXPECT_EQ(got.cluster, want.cluster);
        EXPECT_EQ(got.x, pen + want.xOffset);
        EXPECT_EQ(got.y, want.yOffset);
        EXPECT_EQ(got.advanceX, want.xAdvance);
        EXPECT_EQ(got.advanceY, want.yAdvance);
        EXPECT_EQ(got.line, 0);
        pen += want.xAdvance;
    }
    EXPECT_EQ(layout.lines[0].right, pen);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LayoutOracleTest, ::testing::ValuesIn(LaidOutCases()),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; });

TEST(LayoutOracle, CasesAreThere)
{
    EXPECT_GE(LaidOutCases().size(), 10u) << VELQUIN_SHAPING_CASES;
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
        kernedPairs += a[i].xAdvance != b[i].xAdvance;
    }
    EXPECT_GE(kernedPairs, 5);
}

} // namespace
