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

// GoogleTest builds a new fixture object for each test, so every test has a folder object of its
// own and can compare the complete list of files in it.
class AtlasToolTest : public ::testing::Test {
protected:
    // Passes the folder along with the arguments; relative output names such as "atlas.png" are
    // looked up in that folder afterwards.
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
    // The spread counts on both sides of the outline: --sdf 8 gives a range of 2 * 8 = 16 pixels.
    EXPECT_EQ(atlas.at("distanceRange").get<double>(), 16.0);
    EXPECT_EQ(atlas.at("size").get<int>(), 48);
    EXPECT_EQ(atlas.at("yOrigin"), "bottom");
    EXPECT_EQ(description.at("metrics").at("emSize").get<double>(), 1.0);
    EXPECT_GT(description.at("metrics").at("lineHeight").get<double>(), 1.0);

    // Kept in the order of the description's list, because a glyph's page number is used as an
    // index into this vector.
    std::vector<DecodedPng> pages;
    for (const auto& name : description.at("pages")) {
        pages.push_back(DecodePng(folder / name.get<std::string>()));
        ASSERT_TRUE(pages.back().ok) << pages.back().error;
        EXPECT_EQ(pages.back().width, atlas.at("width").get<int>());
        EXPECT_EQ(pages.back().height, atlas.at("height").get<int>());
    }
    // The characters must overflow one page, so that the numbering of further pages is tested.
    // Fatal, as two entries are read next.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(description.at("pages")[0], "atlas.png");
    EXPECT_EQ(description.at("pages")[1], "atlas-1.png");

    std::set<unsigned> codes;
    // One mark per pixel and page, set for pixels inside a glyph's rectangle. Rows count from the
    // bottom, like the bounds.
    std::vector<std::vector<char>> covered(pages.size(), std::vector<char>(512 * 512, 0));
    for (const auto& glyph : description.at("glyphs")) {
        const unsigned code = glyph.at("unicode").get<unsigned>();
        codes.insert(code);
        SCOPED_TRACE("U+" + std::to_string(code));
        EXPECT_GT(glyph.at("advance").get<double>(), 0.0);
        if (!glyph.contains("atlasBounds")) {
            // Only the space, the no-break space and the soft hyphen may come without an image;
            // they still need an advance.
            EXPECT_TRUE(code == 0x20 || code == 0xA0 || code == 0xAD) << "no image";
            continue;
        }
        const auto& a = glyph.at("atlasBounds");
        const auto& p = glyph.at("planeBounds");
        const int page = glyph.at("page").get<int>();
        // The cast turns a negative page number into a huge one, so this single check covers both
        // ends.
        ASSERT_LT(static_cast<std::size_t>(page), pages.size());
        const int left = a.at("left").get<int>(), bottom = a.at("bottom").get<int>();
        const int right = a.at("right").get<int>(), top = a.at("top").get<int>();
        // The bounds must lie within the page before the loops below use them to read pixels and
        // to write to covered.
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
                // Image rows count from the top, so y = 0 at the bottom is row 511.
                const std::uint8_t v = pages[page].At(x, 511 - y)[0];
                covered[page][y * 512 + x] = 1;
                if (v > 128) ++inside;
                // The right and top bounds are exclusive, so the last column is right - 1 and the
                // last row top - 1.
                if (x == left || y == bottom || x == right - 1 || y == top - 1) {
                    ASSERT_LT(v, 128) << "at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_GT(inside, 0);
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Splits k back into the column k % 512 and the row k / 512 from the bottom: k = 1030 is
        // column 6 of row 2, which is image row 509.
        for (int k = 0; k < 512 * 512; ++k) {
            if (!covered[p][k]) {
                ASSERT_EQ(pages[p].At(k % 512, 511 - k / 512)[0], 0) << "page " << p << " outside every glyph";
            }
        }
    }
    // 95 + 96 codes. The 33 control codes 0x7F to 0x9F lie in the requested range but must not be
    // listed.
    EXPECT_EQ(codes.size(), 191u); // 0x20..0x7E and 0xA0..0xFF
    // The set is sorted, so its two ends are the lowest and the highest code.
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
    // Without --sdf or --type the tool makes a coverage atlas, which has no distance range to
    // describe.
    EXPECT_EQ(description.at("atlas").at("type"), "softmask");
    EXPECT_FALSE(description.at("atlas").contains("distanceRange"));
    ASSERT_EQ(description.at("glyphs").size(), 3u); // A, B and the space, once each
    EXPECT_EQ(description.at("pages").size(), 1u);
    // The complete list of files, so a stray second page or a leftover temporary file would fail
    // here.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"blocks.json", "blocks.png"}));
}

TEST_F(AtlasToolTest, DistanceFieldsOfABitmapFontAreReportedMissing)
{
    const ToolResult result = Run({"atlas", "--font", VelquinTest::Fixture("geometry-bitmap-only.otb"), "--size",
                                   "16", "--sdf", "2", "--text", "A", "-o", "bitmap.png"});
    // Differs from the 2 for unusable arguments: the run went through and wrote its description,
    // but a character could not be placed.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.err, HasSubstr("cannot place 'A' (U+0041): the font has no outline for it"));
    const nlohmann::json description = nlohmann::json::parse(VelquinTest::ReadFile(folder / "bitmap.json"));
    EXPECT_TRUE(description.at("glyphs").empty());
}

// The multi-channel kinds: three channels in RGB pages, four in RGBA, the
// type and range as msdf-atlas-gen writes them; --pxrange and --emrange set
// the range, and --sdf SPREAD is --type sdf --pxrange 2*SPREAD, byte for byte.
TEST_F(AtlasToolTest, DistanceFieldKindsAndRanges)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    // The options to add to a common command line, and the type, range and number of channels that
    // must come out.
    struct Case {
        std::vector<std::string> options;
        const char* type;
        double range;
        int storedChannels;
    };
    // The first case sets no range and gets 8 pixels. --emrange is scaled by the size, 0.125 * 48
    // = 6, and --sdf 3 doubles to 6, so the last two cases ask for the same field.
    const Case cases[] = {
        {{"--type", "msdf"}, "msdf", 8.0, 3},
        {{"--type", "mtsdf", "--pxrange", "6"}, "mtsdf", 6.0, 4},
        {{"--type", "msdf", "--emrange", "0.125"}, "msdf", 6.0, 3},
        {{"--type", "sdf", "--pxrange", "6"}, "sdf", 6.0, 2},
        {{"--sdf", "3"}, "sdf", 6.0, 2},
    };
    std::vector<std::string> sdfFiles;
    for (const Case& c : cases) {
        // The position in the array makes the names distinct, from msdf0.png to sdf4.png. It needs
        // c to be a reference into the array; with a copy the subtraction would be meaningless.
        const std::string name = std::string(c.type) + std::to_string(&c - cases) + ".png";
        std::vector<std::string> arguments{"atlas", "--font", VelquinTest::kDejaVuSans, "--size", "48",
                                           "--text", "AVo", "--page-size", "128", "-o", name};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Cuts the four characters of ".png", so sdf3.png leads to sdf3.json.
        const std::string stem = name.substr(0, name.size() - 4);
        const nlohmann::json description = nlohmann::json::parse(VelquinTest::ReadFile(folder / (stem + ".json")));
        EXPECT_EQ(description.at("atlas").at("type"), c.type);
        EXPECT_EQ(description.at("atlas").at("distanceRange").get<double>(), c.range);
        const DecodedPng page = DecodePng(folder / name);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.storedChannels, c.storedChannels) << name;
        if (std::string(c.type) == "sdf") sdfFiles.push_back(stem);
    }
    ASSERT_EQ(sdfFiles.size(), 2u);
    // Compares the files themselves rather than decoded pixels, so the PNG encoding has to be the
    // same from run to run.
    EXPECT_EQ(VelquinTest::ReadFile(folder / (sdfFiles[0] + ".png")), VelquinTest::ReadFile(folder / (sdfFiles[1] + ".png")));
}

// Kerning from shaping each pair of the atlas's characters, metrics in ems
// from the font's units (DejaVu Sans: descender -483 of 2048, not the -12
// pixels of 48 that FreeType rounds it to), and bounds that run down from
// the top with --yorigin top.
TEST_F(AtlasToolTest, KerningMetricsAndYOrigin)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    // Both runs write into the same folder under the name of their origin, and differ in nothing
    // else.
    for (const char* origin : {"bottom", "top"}) {
        const ToolResult result = Run({"atlas", "--font", VelquinTest::kDejaVuSans, "--size", "48", "--page-size",
                                       "512", "--yorigin", origin, "-o", std::string(origin) + ".png"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    const nlohmann::json bottom = nlohmann::json::parse(VelquinTest::ReadFile(folder / "bottom.json"));
    const nlohmann::json top = nlohmann::json::parse(VelquinTest::ReadFile(folder / "top.json"));
    // -483 / 2048 is about -0.2358, while the rounded pixels would give -12 / 48 = -0.25, far
    // outside the tolerance.
    EXPECT_NEAR(bottom.at("metrics").at("descender").get<double>(), -483.0 / 2048.0, 1e-12);
    EXPECT_NEAR(bottom.at("metrics").at("ascender").get<double>(), 1901.0 / 2048.0, 1e-12);
    EXPECT_EQ(top.at("atlas").at("yOrigin"), "top");

    const nlohmann::json& kerning = bottom.at("kerning");
    EXPECT_GT(kerning.size(), 100u);
    // Zero stands for a pair that was not found, and then fails the checks for a negative advance
    // below.
    double av = 0.0, to = 0.0;
    for (const auto& pair : kerning) {
        const unsigned first = pair.at("unicode1"), second = pair.at("unicode2");
        if (first == 'A' && second == 'V') av = pair.at("advance");
        if (first == 'T' && second == 'o') to = pair.at("advance");
        // Pairs without kerning are to be left out of the list, not written with an advance of 0.
        EXPECT_NE(pair.at("advance").get<double>(), 0.0);
    }
    EXPECT_LT(av, -0.01);
    EXPECT_LT(to, -0.01);
    // Kerning is horizontal, so the direction of y must not change it.
    EXPECT_EQ(top.at("kerning"), kerning);

    ASSERT_EQ(top.at("glyphs").size(), bottom.at("glyphs").size());
    // Entries are paired by position, which relies on both runs listing the glyphs in the same
    // order.
    for (std::size_t k = 0; k < bottom.at("glyphs").size(); ++k) {
        const auto& b = bottom.at("glyphs")[k];
        const auto& t = top.at("glyphs")[k];
        if (!b.contains("atlasBounds")) continue;
        // Rectangles are mirrored within the page of 512 pixels: an upper edge 500 above the
        // bottom becomes 12 below the top.
        EXPECT_EQ(t.at("atlasBounds").at("top").get<double>(), 512 - b.at("atlasBounds").at("top").get<double>());
        EXPECT_EQ(t.at("atlasBounds").at("bottom").get<double>(),
                  512 - b.at("atlasBounds").at("bottom").get<double>());
        // Plane bounds change only their sign, with no page height involved: 0.75 becomes -0.75.
        EXPECT_EQ(t.at("planeBounds").at("top").get<double>(), -b.at("planeBounds").at("top").get<double>());
        EXPECT_EQ(t.at("atlasBounds").at("left"), b.at("atlasBounds").at("left"));
    }
}

// Glyphs by index (as shaping gives them) go in without a character; text is
// shaped, so that Arabic's joining forms are in the atlas beside the
// characters' own glyphs.
TEST_F(AtlasToolTest, GlyphIndicesAndShapedText)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    // The list is unsorted and mixes single indices with a range. The result is compared as a set,
    // so the order in the atlas is left open.
    ToolResult result = Run({"atlas", "--font", VelquinTest::kDejaVuSans, "--size", "32", "--type", "msdf",
                             "--glyphs", "36,3,40-41", "-o", "indices.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json indices = nlohmann::json::parse(VelquinTest::ReadFile(folder / "indices.json"));
    std::set<unsigned> found;
    for (const auto& glyph : indices.at("glyphs")) {
        EXPECT_FALSE(glyph.contains("unicode"));
        found.insert(glyph.at("index").get<unsigned>());
    }
    EXPECT_EQ(found, (std::set<unsigned>{3, 36, 40, 41}));

    const std::string amiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
    // Leaves the test here if the font is missing; the checks on glyph indices have already run by
    // then.
    if (!VelquinTest::FileExists(amiri)) GTEST_SKIP() << amiri << " missing (Debian: fonts-hosny-amiri)";
    // Four different Arabic letters in UTF-8: U+0633, U+0644, U+0627 and U+0645. Each must be
    // there under its own code point, hence the 4 below.
    result = Run({"atlas", "--font", amiri, "--size", "32", "--text", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
                  "-o", "arabic.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json arabic = nlohmann::json::parse(VelquinTest::ReadFile(folder / "arabic.json"));
    int byCharacter = 0, shapedOnly = 0;
    // The conditional picks one of the two counters and the ++ applies to that one. A glyph
    // without "unicode" came in through shaping alone.
    for (const auto& glyph : arabic.at("glyphs")) (glyph.contains("unicode") ? byCharacter : shapedOnly)++;
    EXPECT_EQ(byCharacter, 4);
    EXPECT_GT(shapedOnly, 0) << "the joining forms";
}

// With a fallback font, each font the text uses gets an atlas of its own: the
// CJK characters, which DejaVu Sans lacks, and only they, in WenQuanYi's
// atlas with its own metrics, listed in the main description; a fallback the
// text does not use gets no atlas.
TEST_F(AtlasToolTest, FallbackFontGetsAnAtlasOfItsOwn)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VELQUIN_REQUIRE_FONT(VelquinTest::kWenQuanYi);
    const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"; // U+4E2D U+6587 U+5B57
    // Each of these characters takes 3 bytes, so substr(0, 6) is the first two. The third comes
    // after more Latin text: the fallback is needed twice and must still yield one atlas.
    const ToolResult result =
        Run({"atlas", "--font", VelquinTest::kDejaVuSans, "--fallback", VelquinTest::kWenQuanYi, "--size", "32",
             "--text", "Hi " + cjk.substr(0, 6) + " ok" + cjk.substr(6), "--page-size", "256", "-o", "mixed.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("mixed.json (5 glyphs, " + std::string(VelquinTest::kDejaVuSans)));
    EXPECT_THAT(result.out,
                HasSubstr("mixed-fallback-1.json (3 glyphs, " + std::string(VelquinTest::kWenQuanYi)));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"mixed-fallback-1.json", "mixed-fallback-1.png",
                                                          "mixed.json", "mixed.png"}));
    const nlohmann::json main = nlohmann::json::parse(VelquinTest::ReadFile(folder / "mixed.json"));
    const nlohmann::json fallback = nlohmann::json::parse(VelquinTest::ReadFile(folder / "mixed-fallback-1.json"));
    // The font is listed by the path given on the command line, the description by its bare file
    // name.
    EXPECT_EQ(main.at("fallbacks"),
              nlohmann::json::parse(R"([{"font": ")" + std::string(VelquinTest::kWenQuanYi) +
                                    R"(", "json": "mixed-fallback-1.json"}])"));
    // Only the main description has this key. There it is present even when no fallback was used,
    // as an empty list, which the Latin run below checks.
    EXPECT_FALSE(fallback.contains("fallbacks"));
    EXPECT_EQ(fallback.at("pages"), nlohmann::json::array({"mixed-fallback-1.png"}));
    // Different line heights show that the fallback's metrics were not copied from the main font.
    EXPECT_NE(fallback.at("metrics").at("lineHeight"), main.at("metrics").at("lineHeight"));

    // at() throws for a glyph without a code point, so a glyph known only by its index would fail
    // the test instead of being passed over.
    auto codesOf = [](const nlohmann::json& description) {
        std::set<unsigned> codes;
        for (const auto& glyph : description.at("glyphs")) codes.insert(glyph.at("unicode").get<unsigned>());
        return codes;
    };
    EXPECT_EQ(codesOf(main), (std::set<unsigned>{'H', 'i', ' ', 'o', 'k'}));
    EXPECT_EQ(codesOf(fallback), (std::set<unsigned>{0x4E2D, 0x6587, 0x5B57}));
    // The fallback's glyphs are its own, drawn: ink inside each rectangle.
    const DecodedPng page = DecodePng(folder / "mixed-fallback-1.png");
    ASSERT_TRUE(page.ok) << page.error;
    for (const auto& glyph : fallback.at("glyphs")) {
        // Index 0 is the glyph a font shows for characters it lacks, so finding it here would mean
        // that the fallback did not cover the character.
        EXPECT_NE(glyph.at("index").get<unsigned>(), 0u);
        const auto& a = glyph.at("atlasBounds");
        int ink = 0;
        for (int y = a.at("bottom").get<int>(); y < a.at("top").get<int>(); ++y) {
            for (int x = a.at("left").get<int>(); x < a.at("right").get<int>(); ++x) {
                // Bounds count from the bottom and image rows from the top, so the row is mirrored
                // using the height of the decoded page.
                if (page.At(x, page.height - 1 - y)[0] > 128) ++ink;
            }
        }
        EXPECT_GT(ink, 20) << glyph.at("unicode");
    }

    // The fallback is offered again, but the main font has both letters: no file may be written
    // for it.
    const ToolResult latin = Run({"atlas", "--font", VelquinTest::kDejaVuSans, "--fallback",
                                  VelquinTest::kWenQuanYi, "--text", "Hi", "-o", "latin.png"});
    ASSERT_EQ(latin.exitCode, 0) << latin.err;
    EXPECT_TRUE(nlohmann::json::parse(VelquinTest::ReadFile(folder / "latin.json")).at("fallbacks").empty());
    EXPECT_FALSE(VelquinTest::FileExists(folder / "latin-fallback-1.json"));
}

// A coverage atlas of a colour font keeps the colours: RGBA pages.
TEST_F(AtlasToolTest, ColourGlyphsInACoverageAtlasAreInColour)
{
    const std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    if (!VelquinTest::FileExists(emoji)) GTEST_SKIP() << emoji << " missing (Debian: fonts-noto-color-emoji)";
    const ToolResult result =
        Run({"atlas", "--font", emoji, "--size", "109", "--text", "\xF0\x9F\x98\x80", "--page-size", "256",
             "-o", "emoji.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng page = DecodePng(folder / "emoji.png");
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.storedChannels, 4);
    int coloured = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const std::uint8_t* p = page.At(x, y);
            // A grey pixel has three equal channels, so one unequal pair means colour. Fully
            // transparent pixels are passed over, since their colour is not visible.
            if (p[3] > 0 && (p[0] != p[1] || p[1] != p[2])) ++coloured;
        }
    }
    EXPECT_GT(coloured, 1000) << "the smiley in its colours";
}

// Arguments added to a valid start of a command line, and a piece of the error message they must
// cause.
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class AtlasToolBadInputTest : public AtlasToolTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AtlasToolBadInputTest, ExitsWithUsageAndWritesNothing)
{
    std::vector<std::string> arguments{"atlas", "--font", VelquinTest::Fixture("velquin-blocks.ttf")};
    // The case's arguments follow the common ones. Most cases name no output, so the check for an
    // empty folder also covers the default file name.
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolResult result = Run(arguments);
    // Checks the status and the message together, so a case cannot pass by being rejected for some
    // other reason.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr(GetParam().message));
    EXPECT_TRUE(folder.Entries().empty());
}

// Messages are matched as substrings, so a piece such as "the font has" leaves the number after it
// open. Several cases join options that are valid alone, such as --text with --range, and the
// glyph list 1,99999 must be refused as a whole although index 1 is good.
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
                      BadCase{"TextAndRange", {"--text", "A", "--range", "U+41"}, "excludes"},
                      BadCase{"UnknownType", {"--type", "psdf"}, "--type: psdf not in"},
                      BadCase{"SdfBesideMsdf", {"--type", "msdf", "--sdf", "2"}, "--sdf makes a single-channel field"},
                      BadCase{"RangeForCoverage", {"--pxrange", "4"}, "--pxrange and --emrange are for distance fields"},
                      BadCase{"PxAndEmRange", {"--type", "sdf", "--pxrange", "4", "--emrange", "0.1"}, "excludes"},
                      BadCase{"GlyphPastTheFont", {"--glyphs", "1,99999"}, "--glyphs 1,99999: the font has"},
                      BadCase{"GlyphsNotNumbers", {"--glyphs", "a"}, "--glyphs a: expected glyph indices"},
                      BadCase{"FallbackWithoutText", {"--fallback", "other.ttf"}, "--fallback needs --text: "},
                      BadCase{"FallbackBesideGlyphs", {"--fallback", "other.ttf", "--glyphs", "1"},
                              "--fallback needs --text: "},
                      BadCase{"YOriginMiddle", {"--yorigin", "middle"}, "--yorigin: middle not in"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

} // namespace
