// vfont atlas through its process interface: the pages it writes, and a JSON
// description that parses and whose bounds match the pages.

#include "TestFonts.h"
#include "ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using VelquinTest::DecodedPng;
using VelquinTest::DecodePng;
using VelquinTest::RunTool;
using VelquinTest::TemporaryFolder;
using VelquinTest::ToolResult;

class AtlasToolTest : public ::testing::Test {
protected:
    ToolResult Run(const std::vector<std::string>& arguments) { return RunTool(arguments, folder.Path()); }
    TemporaryFolder folder;
};

TEST_F(AtlasToolTest, DistanceFieldPagesAndDescriptionAgree)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const ToolResult result = Run({"atlas", "--font", VelquinTest::kDejaVuSans, "--size", "48", "--sdf", "8",
                                   "--range", "U+0020-U+00FF", "--page-size", "512", "-o", "atlas.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("atlas.png"));
    const nlohmann::json description = nlohmann::json::parse(VelquinTest::ReadFile(folder / "atlas.json"));
    const nlohmann::json& atlas = description.at("atlas");
    EXPECT_EQ(atlas.at("type"), "sdf");
    EXPECT_EQ(atlas.at("distanceRange").get<double>(), 16.0);
    EXPECT_EQ(atlas.at("size").get<int>(), 48);
    EXPECT_EQ(atlas.at("yOrigin"), "bottom");
    EXPECT_EQ(description.at("metrics").at("emSize").get<double>(), 1.0);
    EXPECT_GT(description.at("metrics").at("lineHeight").get<double>(), 1.0);

    std::vector<DecodedPng> pages;
    for (const auto& name : description.at("pages")) {
        pages.push_back(DecodePng(folder / name.get<std::string>()));
        ASSERT_TRUE(pages.back().ok) << pages.back().error;
        EXPECT_EQ(pages.back().width, atlas.at("width").get<int>());
        EXPECT_EQ(pages.back().height, atlas.at("height").get<int>());
    }
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(description.at("pages")[0], "atlas.png");
    EXPECT_EQ(description.at("pages")[1], "atlas-1.png");

    std::set<unsigned> codes;
    std::vector<std::vector<char>> covered(pages.size(), std::vector<char>(512 * 512, 0));
    for (const auto& glyph : description.at("glyphs")) {
        const unsigned code = glyph.at("unicode").get<unsigned>();
        codes.insert(code);
        SCOPED_TRACE("U+" + std::to_string(code));
        EXPECT_GT(glyph.at("advance").get<double>(), 0.0);
        if (!glyph.contains("atlasBounds")) {
            EXPECT_TRUE(code == 0x20 || code == 0xA0 || code == 0xAD) << "no image";
            continue;
        }
        const auto& a = glyph.at("atlasBounds");
        const auto& p = glyph.at("planeBounds");
        const int page = glyph.at("page").get<int>();
        ASSERT_LT(static_cast<std::size_t>(page), pages.size());
        const int left = a.at("left").get<int>(), bottom = a.at("bottom").get<int>();
        const int right = a.at("right").get<int>(), top = a.at("top").get<int>();
        ASSERT_GE(left, 0);
        ASSERT_GE(bottom, 0);
        ASSERT_LE(right, 512);
        ASSERT_LE(top, 512);
        // The quad spans as many ems as the rectangle has pixels at 48 per em.
        EXPECT_NEAR((p.at("right").get<double>() - p.at("left").get<double>()) * 48.0, right - left, 1e-9);
        EXPECT_NEAR((p.at("top").get<double>() - p.at("bottom").get<double>()) * 48.0, top - bottom, 1e-9);
        // The rectangle's border is outside the outline (below 128), its
        // inside reaches above 128; y counts from the bottom of the image.
        int inside = 0;
        for (int y = bottom; y < top; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint8_t v = pages[page].At(x, 511 - y)[0];
                covered[page][y * 512 + x] = 1;
                if (v > 128) ++inside;
                if (x == left || y == bottom || x == right - 1 || y == top - 1) {
                    ASSERT_LT(v, 128) << "at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_GT(inside, 0);
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (int k = 0; k < 512 * 512; ++k) {
            if (!covered[p][k]) {
                ASSERT_EQ(pages[p].At(k % 512, 511 - k / 512)[0], 0) << "page " << p << " outside every glyph";
            }
        }
    }
    EXPECT_EQ(codes.size(), 191u); // 0x20..0x7E and 0xA0..0xFF
    EXPECT_EQ(*codes.begin(), 0x20u);
    EXPECT_EQ(*codes.rbegin(), 0xFFu);
}

TEST_F(AtlasToolTest, CoverageAtlasOfGivenText)
{
    const ToolResult result =
        Run({"atlas", "--font", VelquinTest::Fixture("velquin-blocks.ttf"), "--size", "64", "--text", "AB A",
             "-o", "blocks.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json description = nlohmann::json::parse(VelquinTest::ReadFile(folder / "blocks.json"));
    EXPECT_EQ(description.at("atlas").at("type"), "softmask");
    EXPECT_FALSE(description.at("atlas").contains("distanceRange"));
    ASSERT_EQ(description.at("glyphs").size(), 3u); // A, B and the space, once each
    EXPECT_EQ(description.at("pages").size(), 1u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"blocks.json", "blocks.png"}));
}

TEST_F(AtlasToolTest, DistanceFieldsOfABitmapFontAreReportedMissing)
{
    const ToolResult result = Run({"atlas", "--font", VelquinTest::Fixture("geometry-bitmap-only.otb"), "--size",
                                   "16", "--sdf", "2", "--text", "A", "-o", "bitmap.png"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.err, HasSubstr("cannot place 'A' (U+0041): the font has no outline for it"));
    const nlohmann::json description = nlohmann::json::parse(VelquinTest::ReadFile(folder / "bitmap.json"));
    EXPECT_TRUE(description.at("glyphs").empty());
}

struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class AtlasToolBadInputTest : public AtlasToolTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AtlasToolBadInputTest, ExitsWithUsageAndWritesNothing)
{
    std::vector<std::string> arguments{"atlas", "--font", VelquinTest::Fixture("velquin-blocks.ttf")};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr(GetParam().message));
    EXPECT_TRUE(folder.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    AtlasInputs, AtlasToolBadInputTest,
    ::testing::Values(BadCase{"ZeroSpread", {"--sdf", "0"}, "--sdf: must be more than 0 and at most 256"},
                      BadCase{"NegativeSpread", {"--sdf", "-3"}, "--sdf: must be more than 0 and at most 256"},
                      BadCase{"ReversedRange", {"--range", "U+0050-U+0040"}, "--range U+0050-U+0040: expected"},
                      BadCase{"RangeNotHex", {"--range", "U+00G0"}, "--range U+00G0: expected"},
                      BadCase{"PageTooSmall", {"--size", "64", "--page-size", "30", "--text", "A"},
                              "does not fit a page of 30 x 30"},
                      BadCase{"NotPng", {"-o", "atlas.jpg"}, "name it .png"},
                      // --font and --size come from the font options render has.
                      BadCase{"SizeOutOfRange", {"--size", "0"}, "--size: 0: not in 1 to 1024"},
                      BadCase{"SizeNotANumber", {"--size", "abc"}, "--size: abc: not a number"},
                      BadCase{"EmptyOutput", {"-o", ""}, "--output needs a path"},
                      BadCase{"TextAndRange", {"--text", "A", "--range", "U+41"}, "excludes"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

} // namespace
