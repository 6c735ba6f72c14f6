// The layout against HarfBuzz's own command-line shaper, run on each
// directional run of a line: the same glyphs in the same visual order, at the
// same positions. Skips where hb-shape (libharfbuzz-bin) or a font is missing.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"
#include "TextFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Velquin::VFontLibraryFT;
using Velquin::VTextLayout;

namespace {

constexpr const char* kHbShape = "/usr/bin/hb-shape";

struct OracleGlyph {
    unsigned int glyph = 0;
    std::size_t cluster = 0;
    float xOffset = 0, yOffset = 0, xAdvance = 0, yAdvance = 0;
};

// One directional run of the line, as FriBiDi should find it: its bytes and
// its direction. Listed in visual order, left to right.
struct ShapedRun {
    std::size_t offset, length;
    const char* direction;
};

struct OracleCase {
    const char* name;
    const char* font;
    int size;
    std::string text;
    std::vector<ShapedRun> runs; // empty: the whole text, left to right
    const char* features = nullptr;
};

// Parses hb-shape's default output without glyph names:
// [gid=cluster@xoff,yoff+xadv,yadv|...], offsets and the y advance omitted
// when zero.
std::vector<OracleGlyph> ParseHbShape(const std::string& out)
{
    std::vector<OracleGlyph> glyphs;
    std::string body = out.substr(out.find('[') + 1);
    body = body.substr(0, body.find(']'));
    std::stringstream items(body);
    std::string item;
    while (std::getline(items, item, '|')) {
        OracleGlyph g;
        unsigned long cluster = 0;
        double xo = 0, yo = 0, xa = 0, ya = 0;
        if (item.find('@') != std::string::npos) {
            std::sscanf(item.c_str(), "%u=%lu@%lf,%lf+%lf,%lf", &g.glyph, &cluster, &xo, &yo, &xa, &ya);
        } else {
            std::sscanf(item.c_str(), "%u=%lu+%lf,%lf", &g.glyph, &cluster, &xa, &ya);
        }
        g.cluster = cluster;
        g.xOffset = static_cast<float>(xo);
        g.yOffset = static_cast<float>(yo);
        g.xAdvance = static_cast<float>(xa);
        g.yAdvance = static_cast<float>(ya);
        glyphs.push_back(g);
    }
    return glyphs;
}

// hb-shape with FreeType's functions at size * 64, so that its units are
// 26.6 at that pixel size and its advances FreeType's unhinted ones.
std::vector<OracleGlyph> RunHbShape(const OracleCase& c, const std::string& text,
                                    const char* direction)
{
    const std::string file = ::testing::TempDir() + "velquin-oracle-" + c.name + ".txt";
    std::ofstream(file, std::ios::binary) << text;
    std::string command = std::string(kHbShape) + " --font-funcs=ft --no-glyph-names" +
                          " --utf8-clusters --font-size=" + std::to_string(c.size * 64) +
                          " --direction=" + direction + " --text-file='" + file + "' '" + c.font +
                          "'";
    if (c.features != nullptr) {
        command += std::string(" --features='") + c.features + "'";
    }
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            out.append(chunk, n);
        }
        pclose(pipe);
    }
    std::remove(file.c_str());
    return ParseHbShape(out);
}

class LayoutOracleTest : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        GTEST_SKIP() << "hb-shape is a program of the build machine, not of Windows";
#endif
        if (!VelquinTest::FileExists(kHbShape)) {
            GTEST_SKIP() << "hb-shape not installed (libharfbuzz-bin, scripts/setup)";
        }
    }
};

TEST_P(LayoutOracleTest, SameGlyphsAndPositionsAsHbShape)
{
    const OracleCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.font);
#if !defined(_WIN32)
    std::vector<OracleGlyph> expected;
    std::vector<ShapedRun> runs = c.runs;
    if (runs.empty()) {
        runs.push_back({0, c.text.size(), "ltr"});
    }
    for (const ShapedRun& run : runs) {
        for (OracleGlyph g : RunHbShape(c, c.text.substr(run.offset, run.length), run.direction)) {
            g.cluster += run.offset;
            expected.push_back(g);
        }
    }
    ASSERT_FALSE(expected.empty()) << "hb-shape gave no glyphs";

    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.font, 0, c.size);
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
#endif
}

const std::string kMixedLtr = "Hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world";  // Hello שלום world
const std::string kMixedRtl = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Hello \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";  // שלום Hello עולם
const std::string kHebrewNumber = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123";  // שלום 123

INSTANTIATE_TEST_SUITE_P(
    Scripts, LayoutOracleTest,
    ::testing::Values(
        OracleCase{"LatinKerning", VelquinTest::kDejaVuSans, 48, "AVATAR To. WAVE Type", {}},
        OracleCase{"LatinLigatures", VelquinTest::kDejaVuSans, 40, "office flow", {}},
        OracleCase{"LatinAccents", VelquinTest::kFreeSerif, 36, "A\xCC\x8A\xC3\x89 E\xCC\x81\xCC\x83", {}},
        OracleCase{"ArabicDejaVu", VelquinTest::kDejaVuSans, 40,
                   "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                   {{0, 25, "rtl"}}},
        OracleCase{"ArabicAmiriMarks", VelquinTest::kAmiri, 40,
                   "\xD8\xA8\xD9\x90\xD8\xB3\xD9\x92\xD9\x85\xD9\x90 \xD8\xA7\xD9\x84\xD9\x84\xD9\x91\xD9\x8E\xD9\x87\xD9\x90",
                   {{0, 27, "rtl"}}},
        OracleCase{"HebrewPointed", VelquinTest::kDejaVuSans, 40,
                   "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D \xD7\xA2\xD7\x95\xD6\xB9\xD7\x9C\xD6\xB8\xD7\x9D",
                   {{0, 27, "rtl"}}},
        OracleCase{"MixedInLeftToRight", VelquinTest::kDejaVuSans, 32, kMixedLtr,
                   {{0, 6, "ltr"}, {6, 8, "rtl"}, {14, 6, "ltr"}}},
        OracleCase{"MixedInRightToLeft", VelquinTest::kDejaVuSans, 32, kMixedRtl,
                   {{14, 9, "rtl"}, {9, 5, "ltr"}, {0, 9, "rtl"}}},
        OracleCase{"HebrewWithNumber", VelquinTest::kDejaVuSans, 32, kHebrewNumber,
                   {{9, 3, "ltr"}, {0, 9, "rtl"}}},
        OracleCase{"Devanagari", VelquinTest::kLohitDevanagari, 40,
                   "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xA4\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAF "
                   "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
                   {}}),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; });

// The Latin case only shows kerning if its pairs are kerned at all.
TEST(LayoutOracle, LatinCaseHasKerningPairs)
{
#if defined(_WIN32)
    GTEST_SKIP() << "hb-shape is a program of the build machine, not of Windows";
#else
    if (!VelquinTest::FileExists(kHbShape)) {
        GTEST_SKIP() << "hb-shape not installed (libharfbuzz-bin, scripts/setup)";
    }
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    OracleCase kerned{"Kerned", VelquinTest::kDejaVuSans, 48, "AVATAR To. WAVE Type", {}};
    OracleCase unkerned = kerned;
    unkerned.name = "Unkerned";
    unkerned.features = "-kern";
    const auto a = RunHbShape(kerned, kerned.text, "ltr");
    const auto b = RunHbShape(unkerned, unkerned.text, "ltr");
    ASSERT_EQ(a.size(), b.size());
    int kernedPairs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        kernedPairs += a[i].xAdvance != b[i].xAdvance;
    }
    EXPECT_GE(kernedPairs, 5);
#endif
}

} // namespace
