// The vfont tool through its process interface: what a person or a script
// sees. Geometry is checked on the blocks fixture, whose glyphs are squares of
// 8 pixels at 64 px, so every expected number can be worked out by hand.

#include "TestFonts.h"
#include "ToolRunner.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using VelquinTest::CheckXml;
using VelquinTest::DecodedPng;
using VelquinTest::DecodePng;
using VelquinTest::IsInk;
using VelquinTest::IsPaper;
using VelquinTest::Fixture;
using VelquinTest::ParsedObj;
using VelquinTest::ParseObj;
using VelquinTest::RunTool;
using VelquinTest::TemporaryFolder;
using VelquinTest::ToolResult;

const std::string kBlocks = Fixture("velquin-blocks.ttf");
// In this font 'A' is good, 'B' encloses no area and 'C' cannot be loaded; the tests of skipped
// characters rest on that.
const std::string kFaults = Fixture("tool-faults.ttf");

// Blocks glyphs at 64 px: 40 x 56 pixels on the baseline, advance 48, cells
// of 8 pixels; the margin is 64 / 8 = 8 pixels.
constexpr int kCell = 8;
constexpr int kAdvance = 48;
constexpr int kMargin = 8;

// Counts line ends, not lines: text after the last newline does not count, so a result of 1 for a
// one-line message also proves that the line is ended.
int LineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Twice the signed area of each triangle, summed; positive for
// counter-clockwise triangles, y up.
struct MeshArea {
    // In square pixels: AreaOf halves each triangle's cross product before adding it.
    double total = 0.0;
    int clockwise = 0;
};

MeshArea AreaOf(const ParsedObj& obj)
{
    MeshArea area;
    for (std::size_t t = 0; t + 2 < obj.faces.size(); t += 3) {
        const std::uint32_t a = obj.faces[t], b = obj.faces[t + 1], c = obj.faces[t + 2];
        // Cross product of the edges a-b and a-c. For (0,0), (8,0), (0,8) it is 8 * 8 - 0 * 0 =
        // 64, an area of 32; with two corners swapped it is -64. Opposite signs would cancel in
        // the total, so clockwise triangles are counted as well.
        const double doubled = (obj.x[b] - obj.x[a]) * (obj.y[c] - obj.y[a]) -
                               (obj.x[c] - obj.x[a]) * (obj.y[b] - obj.y[a]);
        area.total += doubled / 2.0;
        if (doubled < 0.0) ++area.clockwise;
    }
    return area;
}

// Gives each test a working folder of its own. GoogleTest builds a new fixture object per test, so
// files do not carry over from one to the next, and the folder goes when the fixture does.
class ToolTest : public ::testing::Test {
protected:
    // Relative output names such as "ab.png" land in the fixture's folder, where folder / "ab.png"
    // finds them.
    ToolResult Run(const std::vector<std::string>& arguments)
    {
        return RunTool(arguments, folder.Path());
    }

    TemporaryFolder folder;
};

// --- render ---

TEST_F(ToolTest, RenderPlacesEachGlyphAtItsPenPosition)
{
    const ToolResult result =
        Run({"render", "--font", kBlocks, "--size", "64", "--text", "AB", "-o", "ab.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, HasSubstr("ab.png"));

    const DecodedPng png = DecodePng(folder / "ab.png");
    ASSERT_TRUE(png.ok) << png.error;
    // Two advances wide (the pen ends past B's ink), as tall as the glyphs.
    EXPECT_EQ(png.width, 2 * kAdvance + 2 * kMargin);
    // Seven cells and two margins: 56 + 16 = 72 rows. The width is 96 + 16 = 112.
    EXPECT_EQ(png.height, 7 * kCell + 2 * kMargin);
    EXPECT_EQ(png.storedChannels, 2) << "black on white is stored as gray + alpha";

    // Columns run 0 to 4 from the left and rows 0 to 6 from the top. Glyph 1, column 4, row 6
    // gives x = 8 + 48 + 32 + 4 = 92 and y = 8 + 48 + 4 = 60. A centre is 4 pixels from its cell's
    // edges, so a smoothed edge does not upset the check.
    auto cellCentre = [](int glyph, int column, int row) {
        return std::make_pair(kMargin + glyph * kAdvance + column * kCell + kCell / 2,
                              kMargin + row * kCell + kCell / 2);
    };
    // A: full top row, hole in rows 1-2, open bottom between its legs.
    for (auto [x, y] : {cellCentre(0, 0, 0), cellCentre(0, 4, 0), cellCentre(0, 0, 6),
                        cellCentre(0, 2, 3), cellCentre(1, 0, 0), cellCentre(1, 4, 6)}) {
        EXPECT_TRUE(IsInk(png, x, y)) << "expected ink at " << x << "," << y;
    }
    // A's closed hole, the opening between its legs, a hole of B, and B's cut corner at the top
    // right.
    for (auto [x, y] : {cellCentre(0, 2, 1), cellCentre(0, 2, 5), cellCentre(1, 2, 1),
                        cellCentre(1, 4, 0)}) {
        EXPECT_TRUE(IsPaper(png, x, y)) << "expected paper at " << x << "," << y;
    }
    // The margins and the gap between the glyphs hold no ink.
    for (int y = 0; y < png.height; ++y) {
        // Columns 0 and 7 bound the left margin, 49 lies in the gap of 48 to 55 between the
        // glyphs, and 111 is the last column of the image.
        for (int x : {0, kMargin - 1, kMargin + 5 * kCell + 1, png.width - 1}) {
            EXPECT_TRUE(IsPaper(png, x, y)) << x << "," << y;
        }
    }
}

TEST_F(ToolTest, RenderGivesTheSpaceItsAdvance)
{
    const ToolResult result =
        Run({"render", "--font", kBlocks, "--size", "64", "--text", "A A", "-o", "space.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "space.png");
    ASSERT_TRUE(png.ok) << png.error;
    // The font's no-break space is blank with the same advance as its letters.
    EXPECT_EQ(png.width, 3 * kAdvance + 2 * kMargin);
    EXPECT_TRUE(IsInk(png, kMargin + 2 * kAdvance + kCell / 2, kMargin + kCell / 2));
    // The space's own advance, columns 56 to 103, in the row where a letter's top bar would show.
    for (int x = kMargin + kAdvance; x < kMargin + 2 * kAdvance; ++x) {
        EXPECT_TRUE(IsPaper(png, x, kMargin + kCell / 2)) << x;
    }
}

TEST_F(ToolTest, RenderWithColoursWritesRgba)
{
    const ToolResult result = Run({"render", "--font", kBlocks, "--size", "64", "--text", "A",
                                   "--color", "#ff0000", "--background", "#0000ff80", "-o",
                                   "a.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "a.png");
    ASSERT_TRUE(png.ok) << png.error;
    // Red and blue are not gray, so the two channels used for black on white are not enough.
    EXPECT_EQ(png.storedChannels, 4);
    const std::uint8_t* ink = png.At(kMargin + kCell / 2, kMargin + kCell / 2);
    EXPECT_EQ(std::vector<int>(ink, ink + 4), (std::vector<int>{255, 0, 0, 255}));
    // The corner lies in the margin, so it holds the background untouched. 80 in hexadecimal is an
    // alpha of 128, and the blue stays 255: the colour is not multiplied by the alpha.
    const std::uint8_t* paper = png.At(0, 0);
    EXPECT_EQ(std::vector<int>(paper, paper + 4), (std::vector<int>{0, 0, 255, 128}));
}

TEST_F(ToolTest, RenderOnATransparentBackgroundKeepsTheCoverageAsAlpha)
{
    const ToolResult result = Run({"render", "--font", kBlocks, "--size", "64", "--text", "A",
                                   "--background", "transparent", "-o", "a.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "a.png");
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.storedChannels, 2);
    EXPECT_EQ(png.At(kMargin + kCell / 2, kMargin + kCell / 2)[3], 255);
    EXPECT_EQ(png.At(0, 0)[3], 0);
}

TEST_F(ToolTest, RenderMatchesTheLibrarysBitmapOnDejaVuSans)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    // Declared outside the block because the bitmap is still needed after the library and the font
    // are gone.
    std::shared_ptr<Velquin::VFontBitmap> expected;
    {
        Velquin::VFontLibraryFT library;
        // 48 px is also what the tool uses when no --size is given, as in the run below; the two
        // must agree.
        auto font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
        ASSERT_NE(font, nullptr);
        expected = font->CreateCharBitmap(L'g', 0, 0);
        ASSERT_NE(expected, nullptr);
    }
    const ToolResult result =
        Run({"render", "--font", VelquinTest::kDejaVuSans, "--text", "g", "-o", "g.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "g.png");
    ASSERT_TRUE(png.ok) << png.error;

    // 'g' reaches below the baseline: the canvas spans its whole image and
    // the pen's advance, with a margin of 48 / 8 pixels.
    const int margin = 6;
    // The canvas takes in the pen's start at 0 as well as the image, so a glyph that begins right
    // of the pen keeps that distance. The right side does the same with the advance.
    const int left = std::min(0, static_cast<int>(expected->OffsetX()));
    const int right = std::max(expected->advance,
                               static_cast<int>(expected->OffsetX()) + expected->width);
    // y counts up from the baseline. An image with offset -10 and height 36 gives bottom -10 and
    // top 26, so the canvas has 36 + 12 = 48 rows.
    const int bottom = std::min(0, static_cast<int>(expected->OffsetY()));
    const int top = std::max(0, static_cast<int>(expected->OffsetY()) + expected->height);
    EXPECT_EQ(png.width, right - left + 2 * margin);
    EXPECT_EQ(png.height, top - bottom + 2 * margin);

    // Every pixel carries the library's coverage, black on white.
    const int originX = margin - left;
    const int baselineRow = margin + top; // the row just below the baseline
    for (int row = 0; row < expected->height; ++row) {
        for (int column = 0; column < expected->width; ++column) {
            // Two bytes a pixel, the second being the coverage.
            const int coverage = expected->pixels[2 * (row * expected->width + column) + 1];
            const int x = originX + static_cast<int>(expected->OffsetX()) + column;
            // The bitmap's rows go up and the PNG's go down. With the figures above, baselineRow
            // is 6 + 26 = 32 and row 0 lands on 32 - 1 + 10 = 41, the last row above the bottom
            // margin.
            const int y = baselineRow - 1 - (static_cast<int>(expected->OffsetY()) + row);
            // Black on white turns coverage c into gray 255 - c; a difference of 1 is allowed for
            // rounding.
            ASSERT_NEAR(png.At(x, y)[0], 255 - coverage, 1) << column << "," << row;
        }
    }
}

// The image is the library's layout drawn: each glyph's bitmap at its exact
// pen position (the outline moved by the fraction of a pixel, the image put
// at the whole pixel below it), so kerning, joining and right-to-left order
// and the spacing are the layout's own.
TEST_F(ToolTest, RenderDrawsTheLibrarysLayout)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const std::vector<std::pair<std::string, std::string>> texts{
        {"kerning", "AVATAR To."},
        {"arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},            // marhaba
        {"mixed", "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def\nline two"}};  // Hebrew shalom
    // A text gets a fresh library and font, and its name serves as the output file's name and as
    // the label on failures.
    for (const auto& [name, text] : texts) {
        Velquin::VFontLibraryFT library;
        auto font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
        ASSERT_NE(font, nullptr);
        const Velquin::VTextLayout layout = font->LayOutText(text);
        struct Placed {
            std::shared_ptr<Velquin::VFontBitmap> bitmap;
            int left, bottom;
        };
        std::vector<Placed> placed;
        // The bounds start at the origin, not at the first glyph, so the pen's start is inside the
        // canvas even if no ink is near it.
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        // Layout positions are in 64ths of a pixel. The lines' own extents count too, so the
        // canvas can be wider than its ink.
        for (const Velquin::VTextLine& line : layout.lines) {
            minX = std::min(minX, static_cast<int>(std::lround(line.left / 64)));
            maxX = std::max(maxX, static_cast<int>(std::lround(line.right / 64)));
            minY = std::min(minY, static_cast<int>(std::lround(line.baseline / 64)));
            maxY = std::max(maxY, static_cast<int>(std::lround(line.baseline / 64)));
        }
        for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) {
            // Splits the position into whole pixels and a remainder in 64ths: x = 200 gives pixel
            // 3 and 200 - 192 = 8, and the glyph is drawn shifted by that remainder.
            const int x = static_cast<int>(std::floor(glyph.x / 64));
            const int y = static_cast<int>(std::floor(glyph.y / 64));
            auto bitmap = font->CreateGlyphBitmap(glyph.glyphIndex, static_cast<int>(glyph.x) - 64 * x,
                                                  static_cast<int>(glyph.y) - 64 * y);
            ASSERT_NE(bitmap, nullptr);
            // Blank glyphs such as spaces leave no image to place; their room is already in the
            // positions of the glyphs after them.
            if (bitmap->IsBlank()) continue;
            const Placed p{bitmap, x + static_cast<int>(std::lround(bitmap->OffsetX())),
                           y + static_cast<int>(std::lround(bitmap->OffsetY()))};
            minX = std::min(minX, p.left);
            maxX = std::max(maxX, p.left + bitmap->width);
            minY = std::min(minY, p.bottom);
            maxY = std::max(maxY, p.bottom + bitmap->height);
            placed.push_back(p);
        }
        const int margin = 6;
        const int width = maxX - minX + 2 * margin, height = maxY - minY + 2 * margin;
        std::vector<int> coverage(static_cast<std::size_t>(width) * height, 0);
        for (const Placed& p : placed) {
            for (int row = 0; row < p.bitmap->height; ++row) {
                for (int column = 0; column < p.bitmap->width; ++column) {
                    const int value = p.bitmap->pixels[2 * (row * p.bitmap->width + column) + 1];
                    // Flips the rows: a glyph row at y = maxY - 1, the highest, lands on row
                    // margin, just under the top margin.
                    int& target = coverage[static_cast<std::size_t>(maxY + margin - 1 - (p.bottom + row)) * width +
                                           (p.left - minX + margin + column)];
                    // Lays one coverage over another, as when glyphs overlap or join. Two halves
                    // of 128 give 256 - (16384 + 127) / 255 = 256 - 64 = 192, and a target already
                    // at 255 stays there, so the result keeps within 0 to 255.
                    target = target + value - (target * value + 127) / 255;
                }
            }
        }

        const ToolResult result = Run({"render", "--font", VelquinTest::kDejaVuSans, "--text", text,
                                       "-o", name + ".png"});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        const DecodedPng png = DecodePng(folder / (name + ".png"));
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.width, width) << name;
        ASSERT_EQ(png.height, height) << name;
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Adds 1 for a pixel that is off by more than 1. Counting gives one failure per
                // text instead of one per pixel.
                differing += std::abs(png.At(x, y)[0] - (255 - coverage[static_cast<std::size_t>(y) * width + x])) > 1;
            }
        }
        EXPECT_EQ(differing, 0) << name;
    }
}

// Glyphs drawn at fractional pen positions keep the layout's spacing: the
// ink of each of a row of i's (advance 12.84 px at 37 px, never a whole
// number of pixels) is one advance right of the one before, to well within
// the half pixel that rounding the pen to whole pixels would give.
TEST_F(ToolTest, RenderKeepsTheLayoutsFractionalSpacing)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const std::string text = "iiiiiiii";
    float advance = 0;
    {
        Velquin::VFontLibraryFT library;
        auto font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 37);
        ASSERT_NE(font, nullptr);
        advance = font->LayOutText("i").glyphs[0].advanceX / 64.0f;
    }
    // Guards the test's point: with a whole advance, rounded pen positions would pass as well.
    ASSERT_NE(advance, std::floor(advance));
    const ToolResult result = Run({"render", "--font", VelquinTest::kDejaVuSans, "--size", "37", "--text",
                                   text, "-o", "i.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "i.png");
    ASSERT_TRUE(png.ok) << png.error;
    // Ink by column, summed over the rows, then the centre of each stem.
    std::vector<double> column(static_cast<std::size_t>(png.width), 0.0);
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            column[static_cast<std::size_t>(x)] += 255 - png.At(x, y)[0];
        }
    }
    std::vector<double> centres;
    // Running totals for the letter at hand: ink, and ink times column. Their quotient is the
    // centre of mass, finer than a pixel: columns 10 and 11 with ink 100 and 300 give 4300 / 400 =
    // 10.75.
    double sum = 0, moment = 0;
    for (int x = 0; x < png.width; ++x) {
        const double ink = column[static_cast<std::size_t>(x)];
        if (ink > 0) {
            sum += ink;
            moment += ink * x;
        } else if (sum > 0) {
            // A blank column ends a letter. The right margin supplies one after the last i, and
            // the test of sum passes over further blank columns.
            centres.push_back(moment / sum);
            sum = moment = 0;
        }
    }
    // One centre per i: the dot stands over the stem and shares its columns. If two letters
    // touched, the count would be short and the differences below would mean nothing.
    ASSERT_EQ(centres.size(), text.size());
    for (std::size_t i = 1; i < centres.size(); ++i) {
        EXPECT_NEAR(centres[i] - centres[i - 1], advance, 0.1) << i;
    }
}

// A character the font lacks comes from the first --fallback that maps it:
// the blocks font has no ideographs, so 世 is drawn exactly as WenQuanYi
// Micro Hei draws it alone.
TEST_F(ToolTest, RenderTakesWhatTheFontLacksFromAFallback)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kWenQuanYi);
    const std::string ideograph = "\xE4\xB8\x96";
    // DejaVu Sans comes first and must be passed over, since the result has to match WenQuanYi
    // alone.
    const ToolResult with = Run({"render", "--font", kBlocks, "--fallback", VelquinTest::kDejaVuSans,
                                 "--fallback", VelquinTest::kWenQuanYi, "--text", ideograph, "-o", "with.png"});
    ASSERT_EQ(with.exitCode, 0) << with.err;
    const ToolResult alone =
        Run({"render", "--font", VelquinTest::kWenQuanYi, "--text", ideograph, "-o", "alone.png"});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const DecodedPng a = DecodePng(folder / "with.png");
    const DecodedPng b = DecodePng(folder / "alone.png");
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Both runs use the same default size and margins, so the whole images can be compared, not
    // just the glyphs. Width and height are checked first because the pixel list does not record
    // the image's shape.
    EXPECT_EQ(a.rgba, b.rgba);
}

// --fallback auto asks fontconfig for the fonts that map what the font lacks,
// and names them.
TEST_F(ToolTest, FallbackAutoFindsAFontForWhatTheFontLacks)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kWenQuanYi);
    const ToolResult result = Run({"mesh", "--font", VelquinTest::kDejaVuSans, "--fallback", "auto",
                                   "--text", "a\xE4\xB8\x96", "-o", "auto.obj"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 'a' is in DejaVu Sans, so the one font reported was found for the ideograph.
    EXPECT_THAT(result.err, HasSubstr("--fallback auto: 1 font: "));
    EXPECT_THAT(result.err, HasSubstr(".tt"));
    // Nothing to find: no font asked for.
    const ToolResult covered = Run({"mesh", "--font", VelquinTest::kDejaVuSans, "--fallback", "auto",
                                    "--text", "abc", "-o", "covered.obj"});
    ASSERT_EQ(covered.exitCode, 0) << covered.err;
    // Compared whole: the count is reported even when it is 0, and nothing else may be said.
    EXPECT_EQ(covered.err, "vfont: --fallback auto: 0 fonts\n");
}

TEST_F(ToolTest, RenderRunsWithNoOptions)
{
    const ToolResult result = Run({"render"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const DecodedPng png = DecodePng(folder / "vfont.png");
    ASSERT_TRUE(png.ok) << png.error;
    // Loose floors that do not tie the test to one font: 10 * 48 / 2 = 240 columns and 24 rows.
    EXPECT_GT(png.width, 10 * 48 / 2) << "the pangram at 48 px";
    EXPECT_GT(png.height, 48 / 2);
    int inked = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) inked += IsInk(png, x, y) ? 1 : 0;
    }
    EXPECT_GT(inked, 1000);
}

TEST_F(ToolTest, TheFallbackFontCoversTheDefaultText)
{
    for (const char* command : {"render", "mesh"}) {
        // Picks .png for render and .obj for mesh by the command's first letter; a mesh name the
        // tool cannot match to a format is refused.
        const ToolResult result = Run({command, "--font", kBlocks, "-o",
                                       std::string("fallback.") + (command[0] == 'r' ? "png" : "obj")});
        EXPECT_EQ(result.exitCode, 0) << command << ": " << result.err;
        // An empty stderr matters here: a character that could not be drawn would be reported
        // there.
        EXPECT_EQ(result.err, "") << command;
    }
}

// --- mesh ---

TEST_F(ToolTest, MeshObjCoversTheFilledCellsAndLeavesTheHolesOpen)
{
    const ToolResult result =
        Run({"mesh", "--font", kBlocks, "--size", "64", "--text", "AO", "-o", "ao.obj"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ParsedObj obj = ParseObj(folder / "ao.obj");
    ASSERT_TRUE(obj.ok) << obj.error;
    EXPECT_EQ(obj.objects, 2);
    // A has 8 corners outside, counting the notch between its legs, and 4 around its hole; O has 4
    // and 4. A larger count would mean corners repeated per triangle.
    EXPECT_EQ(obj.x.size(), 12u + 8u) << "A has 12 corners, O has 8";
    ASSERT_FALSE(obj.faces.empty());

    // A and O have 20 filled cells each, 64 square pixels a cell.
    const MeshArea area = AreaOf(obj);
    // Either letter fills 35 - 15 = 20 of its 5 by 7 cells, so the total is 2 * 20 * 64 = 2560.
    // Filling A's closed hole of 6 cells would add 384.
    EXPECT_NEAR(area.total, 2 * 20 * 64.0, 1e-3);
    EXPECT_EQ(area.clockwise, 0);

    // O follows A by one advance; everything lies in z = 0 on the baseline.
    EXPECT_FLOAT_EQ(*std::min_element(obj.x.begin() + 12, obj.x.end()), 48.0f);
    // The + 12 skips A's vertices, which come first in the file. O begins at 48 and is 40 wide, so
    // it ends at 88.
    EXPECT_FLOAT_EQ(*std::max_element(obj.x.begin() + 12, obj.x.end()), 88.0f);
    EXPECT_FLOAT_EQ(*std::min_element(obj.y.begin(), obj.y.end()), 0.0f);
    EXPECT_FLOAT_EQ(*std::max_element(obj.y.begin(), obj.y.end()), 56.0f);
    EXPECT_TRUE(std::all_of(obj.z.begin(), obj.z.end(), [](float z) { return z == 0.0f; }));
}

// The layout options on the blocks: each glyph (one object of the OBJ)
// spans 40 x 56 pixels from its pen position, so its smallest x and y are
// where it was placed.
struct StyledMeshCase {
    const char* name;
    std::vector<std::string> options;
    // One entry per glyph with an outline, in text order; the space makes no object. With a width
    // of 150, a line of 96 pixels leaves 54: aligned right it starts at 54, centred at 27.
    // Justified to 250, "AB CD" is 240 wide, so C moves from 144 to 154. With 8 pixels of letter
    // spacing B is at 56, the space at 112 and C at 168.
    std::vector<float> glyphX, glyphY; // pixels
    std::string text = "AB CD";
};

void PrintTo(const StyledMeshCase& c, std::ostream* out)
{
    *out << c.name;
}

class StyledMeshTest : public ToolTest, public ::testing::WithParamInterface<StyledMeshCase> {};

TEST_P(StyledMeshTest, PlacesTheGlyphsWhereTheStyleSays)
{
    const StyledMeshCase& c = GetParam();
    std::vector<std::string> arguments{"mesh", "--font", kBlocks, "--size", "64", "--text", c.text, "-o", "s.obj"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ParsedObj obj = ParseObj(folder / "s.obj");
    ASSERT_TRUE(obj.ok) << obj.error;
    std::vector<float> minX, minY;
    for (std::size_t o = 0; o < obj.objectStarts.size(); ++o) {
        // An object's vertices run from its own start to the next object's, or to the end of the
        // list for the last. An object without vertices would give min_element nothing to point
        // at.
        const auto from = static_cast<std::ptrdiff_t>(obj.objectStarts[o]);
        const auto to = static_cast<std::ptrdiff_t>(o + 1 < obj.objectStarts.size() ? obj.objectStarts[o + 1]
                                                                                    : obj.x.size());
        minX.push_back(*std::min_element(obj.x.begin() + from, obj.x.begin() + to));
        minY.push_back(*std::min_element(obj.y.begin() + from, obj.y.begin() + to));
    }
    // Whole vectors are compared, so a missing or extra glyph fails as well as a misplaced one.
    // The positions are whole pixels, which floats hold exactly.
    EXPECT_EQ(minX, c.glyphX);
    EXPECT_EQ(minY, c.glyphY);
}

// Blocks at 64 px: advance and space 48, line height 72. "AB " is 144
// pixels, "AB" 96 (a space at a wrap hangs), "AB CD" 240.
INSTANTIATE_TEST_SUITE_P(
    Options, StyledMeshTest,
    ::testing::Values(
        StyledMeshCase{"Unstyled", {}, {0, 48, 144, 192}, {0, 0, 0, 0}},
        StyledMeshCase{"WrappedLeft", {"--width", "150"}, {0, 48, 0, 48}, {0, 0, -72, -72}},
        StyledMeshCase{"WrappedRight", {"--width", "150", "--align", "right"}, {54, 102, 54, 102}, {0, 0, -72, -72}},
        StyledMeshCase{"WrappedCentred", {"--width", "150", "--align", "center"}, {27, 75, 27, 75}, {0, 0, -72, -72}},
        StyledMeshCase{"RightToLeftStartsAtTheRight", {"--width", "150", "--direction", "rtl"},
                       {54, 102, 54, 102}, {0, 0, -72, -72}},
        // "AB CD " then "E": the one separator inside the first line takes the 10 pixels left.
        StyledMeshCase{"JustifiedToTheWidth", {"--width", "250", "--align", "justify"},
                       {0, 48, 154, 202, 0}, {0, 0, 0, 0, -72}, "AB CD E"},
        StyledMeshCase{"LineSpacing", {"--width", "150", "--line-spacing", "2"}, {0, 48, 0, 48}, {0, 0, -144, -144}},
        // A gap of 8 after A, B and the space; none after D, the line's last.
        StyledMeshCase{"LetterSpacing", {"--letter-spacing", "8"}, {0, 56, 168, 224}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<StyledMeshCase>& info) { return std::string(info.param.name); });

TEST_F(ToolTest, MeshObjOnDejaVuSansHasEveryFaceInRange)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const ToolResult result = Run({"mesh", "--font", VelquinTest::kDejaVuSans, "-o", "d.obj"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ParsedObj obj = ParseObj(folder / "d.obj");
    ASSERT_TRUE(obj.ok) << obj.error; // ParseObj rejects any index out of range
    EXPECT_GT(obj.faces.size() / 3, 300u);
    EXPECT_GT(AreaOf(obj).total, 1000.0);
    // The default pangram at 48 px runs several hundred pixels to the right.
    EXPECT_GT(*std::max_element(obj.x.begin(), obj.x.end()), 500.0f);
}

TEST_F(ToolTest, MeshSvgIsWellFormed)
{
    // The fixture font is tested on any machine; the installed one joins in when it is there.
    std::vector<std::pair<std::string, std::string>> fonts{{"blocks", kBlocks}};
    if (VelquinTest::FileExists(VelquinTest::kDejaVuSans)) {
        fonts.emplace_back("dejavu", VelquinTest::kDejaVuSans);
    }
    for (const auto& [name, font] : fonts) {
        // Markup characters in the text end up in the title.
        const ToolResult result =
            Run({"mesh", "--font", font, "--text", "A<&>\"'B", "-o", name + ".svg"});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        std::string root;
        int elements = 0;
        // A raw < or & in the title would stop the parser, and the error text would then differ
        // from "".
        EXPECT_EQ(CheckXml(folder / (name + ".svg"), root, elements), "") << name;
        EXPECT_EQ(root, "svg") << name;
        // Rules out a file that is well-formed but holds little more than its root.
        EXPECT_GT(elements, 5) << name;
    }
}

TEST_F(ToolTest, MeshRunsWithNoOptions)
{
    const ToolResult result = Run({"mesh"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string root;
    int elements = 0;
    // A missing file reads as empty text, which is no XML, so this also proves that the default
    // output was written.
    EXPECT_EQ(CheckXml(folder / "vfont-mesh.svg", root, elements), "");
    EXPECT_EQ(root, "svg");
}

// --- list and info ---

// --font takes an installed font's family name or listing key, and says
// which file it chose.
TEST_F(ToolTest, FontByFamilyNameOrListingKey)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    // The family alone, the key in lower case without its format, and the full listing key must
    // lead to the same file.
    for (const char* name : {"DejaVu Sans", "dejavu sans book", "DejaVu Sans Book (TrueType)"}) {
        const ToolResult result = Run({"info", "--font", name});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        // The whole of stderr: a name that was looked up is answered with one note, although the
        // run succeeds.
        EXPECT_EQ(result.err, std::string("vfont: --font ") + name + ": " + VelquinTest::kDejaVuSans +
                                  " (DejaVu Sans Book (TrueType))\n");
        EXPECT_THAT(result.out, HasSubstr(std::string("path:        ") + VelquinTest::kDejaVuSans + "\n"));
    }
    const ToolResult bold = Run({"render", "--font", "DejaVu Sans Bold", "--text", "B", "-o", "b.png"});
    ASSERT_EQ(bold.exitCode, 0) << bold.err;
    EXPECT_THAT(bold.err, HasSubstr("DejaVuSans-Bold.ttf"));
    EXPECT_THAT(bold.out, HasSubstr("DejaVuSans-Bold.ttf at 48 px"));
}

TEST_F(ToolTest, ListShowsKeyAndPathPerLine)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const ToolResult result = Run({"list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr(std::string("\t") + VelquinTest::kDejaVuSans + "\n"));
    std::size_t start = 0;
    while (start < result.out.size()) {
        const std::size_t end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        // One tab a line is what lets a script cut the key from the path; a tab inside either
        // would fail here.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;
        start = end + 1;
    }
}

TEST_F(ToolTest, ListJsonIsAnArrayOfKeysAndPaths)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    const ToolResult result = Run({"list", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compares text, not parsed JSON, so a change of spacing or key order fails too.
    EXPECT_THAT(result.out, StartsWith("[\n  {\"key\": \""));
    EXPECT_THAT(result.out,
                HasSubstr(std::string("\"path\": \"") + VelquinTest::kDejaVuSans + "\"}"));
    EXPECT_THAT(result.out, ::testing::EndsWith("}\n]\n"));
}

struct InfoCase {
    const char* name;
    // The font must be the second argument: the test asks for it with at(1) before it runs the
    // tool.
    std::vector<std::string> arguments; // after "info"
    std::vector<std::string> lines;
};

void PrintTo(const InfoCase& info, std::ostream* out)
{
    *out << info.name;
}

class InfoTest : public ToolTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoTest, DescribesTheFaceFromTheFontWideRecord)
{
    const InfoCase& param = GetParam();
    VELQUIN_REQUIRE_FONT(param.arguments.at(1));
    std::vector<std::string> arguments{"info"};
    arguments.insert(arguments.end(), param.arguments.begin(), param.arguments.end());
    const ToolResult result = Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& line : param.lines) {
        // The newline pins the end of the line: an expected "48 px" does not match "48 px (nearest
        // to ...)", which a plain substring would accept.
        EXPECT_THAT(result.out, HasSubstr(line + "\n"));
    }
}

// The blocks figures scale from font units: the ascent is 8 * 128 = 1024 units, a whole em, so 48
// px at 48 and 64 px at 64; the descent of 128 units is an eighth, 6 px and 8 px; the line height
// is their sum, 48 + 6 = 54. InterAxes asks for slnt=-20, beyond the axis's lowest value, and
// expects -10. Face numbers start at 0, so the third face is --face 2.
INSTANTIATE_TEST_SUITE_P(
    Fonts, InfoTest,
    ::testing::Values(
        // Blocks: ascent 8 cells of 128 units, descent 1, 1024 units per em.
        InfoCase{"Blocks", {"--font", Fixture("velquin-blocks.ttf")},
                 {"family:      Velquin Blocks", "style:       Regular",
                  "faces:       1 (face 0 shown)", "scalable:    yes, 1024 units per em",
                  "fixed sizes: none", "size:        48 px", "ascender:    48 px",
                  "descender:   -6 px", "line height: 54 px"}},
        InfoCase{"BlocksAt64", {"--font", Fixture("velquin-blocks.ttf"), "--size", "64"},
                 {"size:        64 px", "ascender:    64 px", "descender:   -8 px"}},
        InfoCase{"Collection", {"--font", Fixture("collection.ttc")},
                 {"family:      Velquin Face Zero",
                  "faces:       2 (face 0 shown; choose one with --face N)"}},
        InfoCase{"CollectionFaceOne", {"--font", Fixture("collection.ttc"), "--face", "1"},
                 {"family:      Velquin Face One",
                  "faces:       2 (face 1 shown; choose one with --face N)"}},
        InfoCase{"DejaVuSans", {"--font", VelquinTest::kDejaVuSans},
                 {"family:      DejaVu Sans", "style:       Book",
                  "scalable:    yes, 2048 units per em"}},
        InfoCase{"TerminusBitmapOnly",
                 {"--font", "/usr/share/fonts/opentype/terminus/terminus-normal.otb"},
                 {"scalable:    no", "fixed sizes: 12, 14, 16, 18, 20, 22, 24, 28, 32 px",
                  "size:        32 px (nearest to 48 px)"}},
        // A variable font's axes and named instances, at the coordinates asked for.
        InfoCase{"InterAxes", {"--font", VelquinTest::kInterVariable, "--variation", "wght=650,slnt=-20"},
                 {"axes:        wght (Weight) 100 to 900, default 400, now 650",
                  "             slnt (Slant) -10 to 0, default 0, now -10",
                  "instances:   Thin: --variation wght=100,slnt=0",
                  "             Black Italic: --variation wght=900,slnt=-10"}},
        InfoCase{"NotVariable", {"--font", VelquinTest::kDejaVuSans}, {"axes:        none (not a variable font)"}},
        InfoCase{"WindowsFntThirdFace", {"--font", "/usr/share/wine/fonts/sserife.fon", "--face", "2"},
                 {"family:      MS Sans Serif", "faces:       3 (face 2 shown; choose one with --face N)",
                  "fixed sizes: 16 px"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, InfoRunsWithNoOptions)
{
    const ToolResult result = Run({"info"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, StartsWith("path:        "));
}

// --- errors ---

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    // In these cases 1 goes with a file that cannot be opened or written, and 2 with a command
    // line or request that the tool refuses.
    int exitCode;
    std::string message; // part of the one line on stderr
};

void PrintTo(const ErrorCase& error, std::ostream* out)
{
    *out << error.name;
}

class ToolErrorTest : public ToolTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ToolErrorTest, PrintsOneLineAndExitsNonZero)
{
    const ErrorCase& param = GetParam();
    // RenderMissingFont names this file as its output, so it shows whether a failing run touches
    // an earlier image. In the other cases it gives the folder a known content to compare with
    // afterwards.
    VelquinTest::WriteFile(folder / "existing.png", "old contents");
    std::vector<std::string> arguments = param.arguments;
    for (std::string& argument : arguments) {
        // Filled in here, as the folder does not exist when the table is built. Its path begins
        // with "/", which is what FontIsAFolder expects in the message.
        if (argument == "FOLDER") argument = folder.Path();
    }
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, param.exitCode) << result.err;
    // Together with the line count below, this makes the message the whole of stderr, with no
    // usage text or second error around it.
    EXPECT_THAT(result.err, StartsWith("vfont: "));
    EXPECT_THAT(result.err, HasSubstr(param.message));
    EXPECT_EQ(LineCount(result.err), 1) << result.err;
    EXPECT_EQ(result.out, "");
    // Nothing written, nothing half-written, nothing overwritten.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"existing.png"});
    // The listing cannot show a file emptied or rewritten under the same name, so the contents are
    // read too.
    EXPECT_EQ(VelquinTest::ReadFile(folder / "existing.png"), "old contents");
}

using Args = std::vector<std::string>;

// The bad texts break different rules of UTF-8: \xC0\xAF is '/' in two bytes instead of one,
// \xED\xA0\x80 encodes the surrogate U+D800, and \xF4\x90\x80\x80 would be U+110000. Positions in
// the messages count bytes from 0 and name the start of the bad sequence: in "A\x80" that is byte
// 1, in "ab\xE2\x82" byte 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolErrorTest,
    ::testing::Values(
        ErrorCase{"RenderMissingFont", Args{"render", "--font", "/no/such/font.ttf", "-o", "existing.png"},
                  1, "cannot open font: /no/such/font.ttf"},
        ErrorCase{"MeshNotAFont", Args{"mesh", "--font", Fixture("not-a-font.ttf"), "-o", "x.obj"}, 1,
                  "cannot open font: " + Fixture("not-a-font.ttf")},
        ErrorCase{"InfoEmptyFile", Args{"info", "--font", Fixture("empty.ttf")}, 1,
                  "cannot open font: " + Fixture("empty.ttf")},
        ErrorCase{"UnknownOption", Args{"render", "--bogus"}, 2, "--bogus"},
        ErrorCase{"UnknownOptionBeforeSubcommand", Args{"--bogus", "render"}, 2,
                  "unknown option '--bogus'"},
        ErrorCase{"UnknownSubcommand", Args{"draw"}, 2, "unknown subcommand 'draw'"},
        ErrorCase{"NoSubcommand", Args{}, 2, "subcommand"},
        ErrorCase{"SizeZero", Args{"render", "--size", "0"}, 2, "--size"},
        ErrorCase{"SizeNotANumber", Args{"mesh", "--size", "big"}, 2, "--size"},
        ErrorCase{"StrayContinuationByte", Args{"render", "--text", "A\x80"}, 2,
                  "--text is not valid UTF-8: unexpected continuation byte at byte 1"},
        ErrorCase{"OverlongEncoding", Args{"mesh", "--text", "\xC0\xAF", "-o", "x.obj"}, 2,
                  "not valid UTF-8"},
        ErrorCase{"EncodedSurrogate", Args{"render", "--text", "\xED\xA0\x80"}, 2,
                  "encoded surrogate"},
        ErrorCase{"CutOffSequence", Args{"render", "--text", "ab\xE2\x82"}, 2,
                  "cut off at the end of the text at byte 2"},
        ErrorCase{"BeyondUnicode", Args{"render", "--text", "\xF4\x90\x80\x80"}, 2,
                  "above U+10FFFF"},
        ErrorCase{"EmptyFontPath", Args{"info", "--font", ""}, 2, "--font needs a path"},
        ErrorCase{"EmptyOutputPath", Args{"mesh", "-o", ""}, 2, "--output needs a path"},
        ErrorCase{"FontIsAFolder", Args{"render", "--font", "FOLDER"}, 1, "cannot open font: /"},
        ErrorCase{"EmptyText", Args{"render", "--text", ""}, 2, "--text is empty"},
        ErrorCase{"MissingFallback", Args{"render", "--font", kBlocks, "--fallback", "/no/such/font.ttf"}, 1,
                  "cannot open font: /no/such/font.ttf"},
        ErrorCase{"VariationOnAFontWithoutAxes",
                  Args{"render", "--font", kBlocks, "--variation", "wght=700", "-o", "x.png"}, 2,
                  "--variation wght=700: the font has no variation axes"},
        ErrorCase{"VariationNotTagEqualsValue",
                  Args{"mesh", "--font", VelquinTest::kInterVariable, "--variation", "bold", "-o", "x.obj"}, 2,
                  "--variation bold: expected tag=value"},
        ErrorCase{"FontNameNotInstalled", Args{"info", "--font", "No Such Family Anywhere"}, 1,
                  "cannot open font: No Such Family Anywhere: no such file, nor an installed font"},
        ErrorCase{"BadColour", Args{"render", "--color", "#12345"}, 2, "--color #12345"},
        ErrorCase{"MeshUnknownFormat", Args{"mesh", "-o", "mesh.txt"}, 2,
                  "cannot tell the format of mesh.txt"},
        ErrorCase{"ToleranceZero", Args{"mesh", "--tolerance", "0"}, 2,
                  "--tolerance: needs a positive number of pixels, not 0"},
        ErrorCase{"ToleranceNegative", Args{"mesh", "--tolerance", "-0.5"}, 2, "--tolerance"},
        ErrorCase{"ToleranceNotANumber", Args{"mesh", "--tolerance", "fine"}, 2, "--tolerance"},
        ErrorCase{"ToleranceNotFinite", Args{"mesh", "--tolerance", "nan"}, 2, "--tolerance"},
        ErrorCase{"OutputInMissingFolder", Args{"render", "--font", kBlocks, "-o", "no/such/a.png"}, 1,
                  "cannot write no/such/a.png: No such file or directory"},
        ErrorCase{"OutputIsTheWorkingFolder", Args{"mesh", "--font", kBlocks, "-o", "./"}, 2,
                  "cannot tell the format of ./"},
        ErrorCase{"OutputIsAFolderPath", Args{"render", "--font", kBlocks, "-o", "FOLDER/a.png/"}, 1,
                  "cannot write "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, AnOutputFolderIsNotReplaced)
{
    std::filesystem::create_directory(folder / "taken.png");
    // The name ends in .png, so the refusal comes from writing, exit code 1, and not from the
    // format.
    const ToolResult result = Run({"render", "--font", kBlocks, "-o", "taken.png"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, StartsWith("vfont: cannot write taken.png: "));
    EXPECT_EQ(LineCount(result.err), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"taken.png"}) << "no temporary file left";
}

// 'B' of the faults font lies on one line: its outline encloses nothing (and
// has no fill orientation, which Decompose refuses); 'C' cannot be loaded.
struct FaultsCase {
    const char* name;
    std::vector<std::string> options;
    // What is said of 'B' depends on the options; what is said of 'C' does not, so the test itself
    // holds that text.
    std::string messageForB;
};

void PrintTo(const FaultsCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeshFaults : public ToolTest, public ::testing::WithParamInterface<FaultsCase> {};

TEST_P(MeshFaults, ReportsACharacterWithoutOutlineAndKeepsTheOthers)
{
    // The bad characters stand between two good ones, so the second A shows whether their room was
    // kept.
    std::vector<std::string> arguments{"mesh", "--font", kFaults, "--size", "16", "--text", "ABCA",
                                       "-o", "faults.obj"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const ToolResult result = Run(arguments);
    // 3 means that the file was written but lacks something; in the error cases above, 1 and 2
    // leave no output.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.err, HasSubstr("vfont: cannot mesh 'B' (U+0042): " + GetParam().messageForB));
    EXPECT_THAT(result.err, HasSubstr("vfont: cannot mesh 'C' (U+0043): [ERROR] Unable to load glyph"));
    EXPECT_THAT(result.err,
                HasSubstr("vfont: 2 of 4 characters could not be meshed; faults.obj was written "
                          "without them\n"));
    // One line for B, one for C and one that sums up; the good A's are not mentioned.
    EXPECT_EQ(LineCount(result.err), 3);
    const ParsedObj obj = ParseObj(folder / "faults.obj");
    ASSERT_TRUE(obj.ok) << obj.error;
    EXPECT_EQ(obj.objects, 2);
    EXPECT_EQ(obj.x.size(), 8u);
    // The characters left out keep the room the layout gives them, an advance
    // of 16 px each: the second A starts at 48, and it is 8 px wide.
    EXPECT_FLOAT_EQ(*std::max_element(obj.x.begin(), obj.x.end()), 3 * 16.0f + 8.0f);
}

// The same bad outline fails at different points: by default the triangulation comes out empty,
// and with --control-points the fill orientation cannot be told.
INSTANTIATE_TEST_SUITE_P(
    Outlines, MeshFaults,
    ::testing::Values(
        FaultsCase{"Smooth", {}, "its outline gives no triangles: it encloses no area"},
        FaultsCase{"ControlPoints", {"--control-points"}, "[ERROR] The orientation"}),
    [](const ::testing::TestParamInfo<FaultsCase>& info) { return std::string(info.param.name); });

// The ring of the smooth fixture at 16 px (26.6 units are font units): two
// circles of four quadratics each, of second differences 400 sqrt 2 and
// 200 sqrt 2, so ceil(sqrt(|D| / (4 * 64 * tolerance))) chords per quadratic.
TEST_F(ToolTest, MeshFlattensCurvesWithinTheTolerance)
{
    const std::string font = Fixture("smooth.ttf");
    struct Case {
        std::vector<std::string> options;
        // Per quadratic, |D| is 565.7 for the outer circle and 282.8 for the inner. At 0.1 px the
        // divisor is 25.6: sqrt(22.1) = 4.7 gives 5 chords and sqrt(11.05) = 3.3 gives 4. At 0.25
        // px it is 64: sqrt(8.84) = 2.97 and sqrt(4.42) = 2.1 both give 3. A closed circle has as
        // many vertices as chords, so 20 + 16 = 36 and 12 + 12 = 24. With --control-points a
        // circle keeps its four end points and four control points, 8 + 8 = 16 in all.
        std::size_t vertices;
    };
    for (const Case& c : {Case{{}, 4 * 5 + 4 * 4},                        // 0.1 px: 5 and 4 chords
                          Case{{"--tolerance", "0.25"}, 4 * 3 + 4 * 3},  // 3 and 3
                          Case{{"--control-points"}, 8 + 8}}) {         // every point of the font
        std::vector<std::string> arguments{"mesh", "--font", font, "--size", "16", "--text", "o",
                                           "-o", "o.obj"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolResult result = Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const ParsedObj obj = ParseObj(folder / "o.obj");
        ASSERT_TRUE(obj.ok) << obj.error;
        EXPECT_EQ(obj.x.size(), c.vertices) << (c.options.empty() ? "default" : c.options[0]);
        EXPECT_EQ(AreaOf(obj).clockwise, 0);
    }
}

// A character beyond the Basic Multilingual Plane is meshed on every
// platform: DecomposeSmooth takes code points.
TEST_F(ToolTest, MeshSmoothTakesCharactersBeyondTheBasicPlane)
{
    // The text is U+1F535, four bytes in UTF-8 and above U+FFFF, so it would not fit in a 16-bit
    // wchar_t.
    const ToolResult result = Run({"mesh", "--font", Fixture("smooth.ttf"), "--size", "16",
                                   "--text", "\xF0\x9F\x94\xB5", "--tolerance", "0.25", "-o",
                                   "circle.obj"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const ParsedObj obj = ParseObj(folder / "circle.obj");
    ASSERT_TRUE(obj.ok) << obj.error;
    // Four quadratics of three chords, the same count as one circle at this tolerance in the test
    // above.
    EXPECT_EQ(obj.x.size(), 12u);
}

TEST_F(ToolTest, RenderReportsACharacterThatCannotBeRendered)
{
    const ToolResult result =
        Run({"render", "--font", kFaults, "--size", "16", "--text", "ACA", "-o", "faults.png"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_THAT(result.err, HasSubstr("vfont: cannot render 'C' (U+0043)"));
    EXPECT_THAT(result.err, HasSubstr("1 of 3 characters could not be rendered"));
    // The image is still written when a character is left out; decoding it shows that it is a
    // whole PNG.
    const DecodedPng png = DecodePng(folder / "faults.png");
    ASSERT_TRUE(png.ok) << png.error;
}

TEST_F(ToolTest, HelpGoesToStdoutAndSucceeds)
{
    const ToolResult result = Run({"--help"});
    // Help that was asked for is no error: it goes to stdout with code 0, while a run with no
    // subcommand ends with 2 and a line on stderr.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.out, HasSubstr("render"));
    EXPECT_THAT(result.out, HasSubstr("mesh"));
    EXPECT_EQ(result.err, "");
}

} // namespace
