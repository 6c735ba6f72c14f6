// The tool as a new user meets it: one table of runs, each with its command,
// exit code and message, and the image it writes decoded and looked at.
// Geometry is worked out on the blocks font at 64 px: glyphs 40 x 56 pixels
// in cells of 8, advance 48, line height 72, margin 8; its missing glyph is a
// box with walls of 4 pixels.

#include "TestFonts.h"
#include "ToolRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using VelquinTest::DecodedPng;
using VelquinTest::DecodePng;
using VelquinTest::IsInk;
using VelquinTest::IsPaper;
using VelquinTest::Fixture;
using VelquinTest::RunTool;
using VelquinTest::TemporaryFolder;
using VelquinTest::ToolResult;
namespace fs = std::filesystem;

const std::string kBlocks = Fixture("velquin-blocks.ttf");
// Installed fonts at fixed system paths: a run that opens one of these three also names it in
// needsFont.
const std::string kTerminus = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string kFixed10x20 = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";
const std::string kColorEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// These three hold at --size 64. A run without --size draws at 48 px, so it can use HasInk but
// none of the checks that count pixels from the margin.
constexpr int kAdvance = 48;
constexpr int kMargin = 8;
constexpr int kLineHeight = 72;

// Counts by IsInk, so the lighter pixels of a smoothed edge and ink of another colour, such as
// navy, are left out.
int InkedPixels(const DecodedPng& png)
{
    int inked = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) inked += IsInk(png, x, y) ? 1 : 0;
    }
    return inked;
}

// The standard output of a run, when the image goes there.
const char* const kStandardOutput = "-";

// One row of the table below. Rows fill the fields by position, so a row that needs a late field
// writes "" or nullptr for the ones before it, and a new field belongs at the end with a default.
struct ToolRun {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::vector<std::string> arguments; // FOLDER stands for the run's folder
    // In the table, 1 goes with a font that cannot be opened, 2 with a request the tool refuses,
    // and 3 with an output written although some character was left out.
    int exitCode;
    std::string err;                     // part of stderr; empty: stderr must be empty
    std::string out;                     // part of stdout
    std::string needsFont = "";          // an installed font the run needs
    std::string image = "";              // the PNG written, or kStandardOutput
    std::function<void(const DecodedPng&)> checkImage = nullptr;
    // Runs before the tool. Having one also switches off the check that a failed run leaves the
    // folder empty.
    std::function<void(const TemporaryFolder&)> prepare = nullptr;
    std::function<void(const TemporaryFolder&)> checkFolder = nullptr;
};

// GoogleTest finds this by overload and prints the row's name instead of its bytes.
void PrintTo(const ToolRun& run, std::ostream* out)
{
    *out << run.name;
}

class ToolRunTest : public ::testing::TestWithParam<ToolRun> {};

// Checks one row in a fixed order: font, preparation, run, exit code, messages, then the image and
// the folder. The EXPECTs let the later checks go on, so one wrong run can show several
// differences at once.
TEST_P(ToolRunTest, ExitsWithItsCodeAndMessage)
{
    const ToolRun& run = GetParam();
    if (!run.needsFont.empty()) {
        VELQUIN_REQUIRE_FONT(run.needsFont);
    }
    TemporaryFolder folder;
    if (run.prepare) run.prepare(folder);
    std::vector<std::string> arguments = run.arguments;
    for (std::string& argument : arguments) {
        // The folder's path is not known when the table is built, hence the placeholder. It is
        // replaced only where it is the whole argument.
        if (argument == "FOLDER") argument = folder.Path();
    }
    const ToolResult result = RunTool(arguments, folder.Path());
    EXPECT_EQ(result.exitCode, run.exitCode) << result.err;
    // HasSubstr("") matches any text, so an empty expectation needs its own exact comparison;
    // otherwise an unexpected warning would pass.
    if (run.err.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_THAT(result.err, HasSubstr(run.err));
    }
    EXPECT_THAT(result.out, HasSubstr(run.out));
    // Exit code 0 may come with a silent stderr or a note, and 3 with lines about characters left
    // out, so the rule of one line is kept for the other codes. The newline count also demands
    // that the line is ended.
    if (run.exitCode != 0 && run.exitCode != 3) {
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line";
        if (!run.prepare) {
            EXPECT_TRUE(folder.Entries().empty()) << "a failed run writes nothing";
        }
    }
    if (!run.image.empty()) {
        std::string path = folder / run.image;
        // RunTool hands the image back as a string. Saving it in the run's folder lets DecodePng
        // read it like any other output, and makes stdout.png an entry that checkFolder will see.
        if (run.image == kStandardOutput) {
            path = folder / "stdout.png";
            VelquinTest::WriteFile(path, result.out);
        }
        const DecodedPng png = DecodePng(path);
        // Stops here on a bad file: the checks below index into the pixels, which may be empty
        // when decoding failed.
        ASSERT_TRUE(png.ok) << png.error;
        if (run.checkImage) run.checkImage(png);
    }
    if (run.checkFolder) run.checkFolder(folder);
}

using Args = std::vector<std::string>;

void TwoLines(const DecodedPng& png)
{
    // A on the first line, B one line height lower, left-aligned.
    EXPECT_EQ(png.width, kAdvance + 2 * kMargin);
    // 56 rows of A, 72 more down to B's last row, and both margins: 56 + 72 + 16 = 144.
    EXPECT_EQ(png.height, 56 + kLineHeight + 2 * kMargin);
    EXPECT_TRUE(IsInk(png, kMargin + 4, kMargin + 4));
    // Row 144 - 8 - 4 = 132, in the middle of B's lowest cell.
    EXPECT_TRUE(IsInk(png, kMargin + 4, png.height - kMargin - 4));
    // A ends above row 64 and B starts at row 80, so the 16 rows from 64 to 79 must be blank.
    for (int y = kMargin + 56; y < kMargin + kLineHeight; ++y) {
        EXPECT_TRUE(IsPaper(png, kMargin + 4, y)) << "between the lines, row " << y;
    }
}

void TabStop(const DecodedPng& png)
{
    // The tab moves the pen to eight space advances (the space is 48 wide).
    EXPECT_EQ(png.width, 8 * kAdvance + kAdvance + 2 * kMargin);
    EXPECT_EQ(png.height, 56 + 2 * kMargin);
    // x = 8 + 384 + 4 = 396, in the first cell of B.
    EXPECT_TRUE(IsInk(png, kMargin + 8 * kAdvance + 4, kMargin + 4));
    // Column 104 is where B would begin if the tab were only as wide as one space.
    EXPECT_TRUE(IsPaper(png, kMargin + 2 * kAdvance, kMargin + 4));
}

void ControlLeftOut(const DecodedPng& png)
{
    // 2 * 48 + 16 = 112 pixels; a bell drawn as a third glyph would make it 160.
    EXPECT_EQ(png.width, 2 * kAdvance + 2 * kMargin) << "the bell takes no room";
}

void MissingGlyphBox(const DecodedPng& png)
{
    EXPECT_EQ(png.width, 2 * kAdvance + 2 * kMargin);
    // The second glyph starts at x = 56, and row 36 crosses the middle of its height.
    const int left = kMargin + kAdvance, middle = kMargin + 28;
    EXPECT_TRUE(IsInk(png, left + 1, middle)) << "the box's left wall";
    EXPECT_TRUE(IsInk(png, left + 38, middle)) << "the box's right wall";
    EXPECT_TRUE(IsInk(png, left + 20, kMargin + 1)) << "the box's top";
    // Six pixels in, x = 62 is past the box's wall of 4 pixels but still inside a wall of 8 like
    // O's, so this tells the two shapes apart.
    EXPECT_TRUE(IsPaper(png, left + 6, middle)) << "thinner walls than O's";
    EXPECT_TRUE(IsPaper(png, left + 20, middle)) << "the box is open inside";
}

void HasInk(const DecodedPng& png)
{
    // Not an expected count, just a floor that a blank or nearly blank image misses.
    EXPECT_GT(InkedPixels(png), 20);
}

// For the run that asks for "Navy": the capital must not keep the name from being found, and the
// colour is #000080.
void NavyInk(const DecodedPng& png)
{
    // Gray and alpha cannot hold a blue, so the file needs four channels.
    EXPECT_EQ(png.storedChannels, 4);
    const std::uint8_t* ink = png.At(kMargin + 4, kMargin + 4);
    EXPECT_EQ(std::vector<int>(ink, ink + 4), (std::vector<int>{0, 0, 128, 255}));
}

void InColour(const DecodedPng& png)
{
    // The grinning face is yellow: some pixel is far from any gray.
    EXPECT_EQ(png.storedChannels, 4);
    int yellow = 0;
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const std::uint8_t* p = png.At(x, y);
            // A gray has equal channels and cannot have red above 200 with blue below 100. The
            // whole && chain is the condition of ?:, so a pixel adds 1 or 0.
            yellow += p[3] == 255 && p[0] > 200 && p[1] > 150 && p[2] < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 1000);
}

// 20 / 8 is 2 in whole pixels, so the height is 20 + 4 = 24. Both the run that asks for 20 px and
// the one that takes the nearest size to 48 px come here.
void StrikeOf20(const DecodedPng& png)
{
    // 10 x 20 glyphs with a margin of 20 / 8 pixels.
    EXPECT_EQ(png.height, 20 + 2 * 2);
    HasInk(png);
}

// Some rows rest on details of their strings. "A\x1b" "B" is split because a hex escape takes
// every hex digit that follows, and B is one. ControlCharacterBeforeAnError expects a single line,
// so the bell in its text must not add a message of its own to the font's. DashIsStandardOutput
// reports 64 x 72 pixels: one advance of 48 and 56 rows, plus 16 of margin each way. The runs that
// write to standard output expect their report on stderr, since stdout carries the image or mesh.
INSTANTIATE_TEST_SUITE_P(
    Runs, ToolRunTest,
    ::testing::Values(
        // Bitmap fonts at a size they lack: refused with the sizes they have.
        ToolRun{"BitmapFontWithoutTheSize", Args{"render", "--font", kTerminus, "--text", "Terminus", "-o", "t.png"},
                2, "vfont: the font has no 48 px size; its sizes are 12, 14, 16, 18, 20, 22, 24, 28, 32", "",
                kTerminus},
        ToolRun{"MeshBitmapFontWithoutTheSize", Args{"mesh", "--font", kTerminus, "-o", "t.obj"}, 2,
                "the font has no 48 px size", "", kTerminus},
        ToolRun{"ColourEmojiWithoutTheSize", Args{"render", "--font", kColorEmoji, "--size", "64", "--text", "\xF0\x9F\x98\x80", "-o", "e.png"},
                2, "the font has no 64 px size; its sizes are 109", "", kColorEmoji},
        ToolRun{"ColourEmojiInColour", Args{"render", "--font", kColorEmoji, "--size", "109", "--text", "\xF0\x9F\x98\x80", "-o", "e.png"},
                0, "", "at 109 px, in colour)", kColorEmoji, "e.png", InColour},
        ToolRun{"NearestSize", Args{"render", "--font", kTerminus, "--text", "Terminus", "--nearest-size", "-o", "t.png"},
                0, "", "at 32 px (nearest to 48 px)", kTerminus, "t.png", HasInk},
        // At a size the font has, a font without outlines is refused in one
        // line that names no internal method, and nothing is written.
        ToolRun{"MeshBitmapFontAtItsSize", Args{"mesh", "--font", kTerminus, "--size", "24", "--text", "Te", "-o", "t.obj"},
                2, "has no outlines (bitmap strikes only): mesh needs a font with outlines", "", kTerminus},
        ToolRun{"MeshBitmapSfnt", Args{"mesh", "--font", "/usr/share/wine/fonts/courier.ttf", "--size", "13", "--text", "A",
                                       "-o", "c.obj"},
                2, "courier.ttf has no outlines (bitmap strikes only)", "", "/usr/share/wine/fonts/courier.ttf"},
        // The atlas refuses a bitmap font at a size it lacks as render does,
        // and takes its nearest strike when asked.
        ToolRun{"AtlasBitmapFontWithoutTheSize", Args{"atlas", "--font", kTerminus, "--size", "25", "-o", "t.png"},
                2, "the font has no 25 px size; its sizes are", "", kTerminus},
        ToolRun{"AtlasColourFontAsDistanceField",
                Args{"atlas", "--font", "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", "--size", "109", "--type",
                     "msdf", "--text", "\xF0\x9F\x98\x80", "-o", "e.png"},
                2, "has colour glyphs, which a distance field cannot hold", "",
                "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"},
        ToolRun{"AtlasNearestStrike", Args{"atlas", "--font", kTerminus, "--size", "25", "--nearest-size", "-o", "t.png"},
                0, "", "(nearest to 25 px)", kTerminus},
        // The size reported is the one drawn.
        ToolRun{"StrikeSizeReported", Args{"render", "--font", kFixed10x20, "--size", "20", "--text", "Ab", "-o", "f.png"},
                0, "", "at 20 px)", kFixed10x20, "f.png", StrikeOf20},
        ToolRun{"NearestStrikeReported", Args{"render", "--font", kFixed10x20, "--nearest-size", "--text", "Ab", "-o", "f.png"},
                0, "", "at 20 px (nearest to 48 px)", kFixed10x20, "f.png", StrikeOf20},
        // Line breaks, tabs and other control characters.
        ToolRun{"LineFeedStartsALine", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A\nB", "-o", "l.png"},
                0, "", "wrote l.png", "", "l.png", TwoLines},
        ToolRun{"CarriageReturnLineFeedIsOneBreak", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A\r\nB", "-o", "l.png"},
                0, "", "wrote l.png", "", "l.png", TwoLines},
        ToolRun{"TabAdvances", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A\tB", "-o", "t.png"},
                0, "", "wrote t.png", "", "t.png", TabStop},
        ToolRun{"ControlCharacterReported", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A\aB", "-o", "c.png"},
                3, "vfont: cannot render U+0007: a control character", "", "", "c.png", ControlLeftOut},
        ToolRun{"MeshControlCharacterReported", Args{"mesh", "--font", kBlocks, "--text", "A\x1b" "B", "-o", "c.obj"},
                3, "vfont: cannot mesh U+001B: a control character", ""},
        ToolRun{"ControlCharacterBeforeAnError", Args{"render", "--font", "/no/such/font.ttf", "--text", "\a"}, 1,
                "vfont: cannot open font: /no/such/font.ttf: no such file\n", ""},
        // An unmapped character shows the fallback font's missing glyph.
        ToolRun{"UnmappedCharacterShowsABox", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A\xE2\x82\xAC", "-o", "b.png"},
                0, "", "wrote b.png", "", "b.png", MissingGlyphBox},
        // Why a font does not open.
        ToolRun{"MissingFont", Args{"render", "--font", "/no/such/font.ttf"}, 1,
                "vfont: cannot open font: /no/such/font.ttf: no such file\n", ""},
        ToolRun{"FontIsAFolder", Args{"mesh", "--font", "FOLDER"}, 1, ": is a directory\n", ""},
        ToolRun{"EmptyFontFile", Args{"info", "--font", Fixture("empty.ttf")}, 1,
                "cannot open font: " + Fixture("empty.ttf") + ": not a font file FreeType can read (the file is empty)\n", ""},
        ToolRun{"NotAFont", Args{"render", "--font", Fixture("not-a-font.ttf")}, 1,
                "cannot open font: " + Fixture("not-a-font.ttf") + ": not a font file FreeType can read\n", ""},
        ToolRun{"FaceOutOfRange", Args{"render", "--font", Fixture("collection.ttc"), "--face", "2"}, 2,
                "vfont: --face 2: " + Fixture("collection.ttc") + " has 2 faces (0 to 1)\n", ""},
        // Small ones.
        ToolRun{"SizeNotANumber", Args{"render", "--size", "abc"}, 2, "--size: abc: not a number", ""},
        ToolRun{"SizeOutOfRange", Args{"render", "--size", "0"}, 2, "--size: 0: not in 1 to 1024", ""},
        ToolRun{"CssColourName", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A", "--color", "Navy", "-o", "n.png"},
                0, "", "wrote n.png", "", "n.png", NavyInk},
        ToolRun{"UnknownColourName", Args{"render", "--color", "reddish"}, 2,
                "--color reddish: expected #RRGGBB, #RRGGBBAA, a CSS colour name", ""},
        ToolRun{"RenderRefusesJpegName", Args{"render", "--font", kBlocks, "-o", "x.jpg"}, 2,
                "render writes PNG only: name the output .png, not x.jpg", ""},
        ToolRun{"DashIsStandardOutput", Args{"render", "--font", kBlocks, "--size", "64", "--text", "A", "-o", "-"},
                0, "vfont: wrote standard output (64 x 72 pixels", "", "", kStandardOutput, HasInk, nullptr,
                [](const TemporaryFolder& folder) {
                    // stdout.png was written by the test itself, from the captured output; the
                    // tool must add nothing.
                    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"stdout.png"}) << "no file named -";
                }},
        ToolRun{"WritesThroughASymbolicLink", Args{"render", "--font", kBlocks, "--text", "A", "-o", "link.png"},
                0, "", "wrote link.png", "", "link.png", HasInk,
                [](const TemporaryFolder& folder) {
                    // The target's folder exists but the target does not: the link dangles until
                    // the tool writes through it. Its path is relative, so it is resolved from the
                    // link's own folder.
                    fs::create_directory(folder / "images");
                    fs::create_symlink("images/real.png", folder / "link.png");
                },
                [](const TemporaryFolder& folder) {
                    // symlink_status looks at the link itself, so this fails if the link was
                    // replaced by a plain file.
                    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.png")));
                    EXPECT_TRUE(DecodePng(folder / "images/real.png").ok);
                    // Entries lists the top folder without going into images, so a leftover
                    // temporary file beside the link would show here.
                    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"images", "link.png"}));
                }},
        ToolRun{"MeshToStandardOutputIsObj", Args{"mesh", "--font", kBlocks, "--text", "A", "-o", "-"},
                0, "vfont: wrote standard output (", "\no U+0041\nv 0 0 0\n"},
        ToolRun{"FaceOfACollection", Args{"render", "--font", Fixture("collection.ttc"), "--face", "1", "-o", "f.png"},
                0, "", " face 1 at 48 px)", "", "f.png"},
        // The listing's keys read as Windows's value names.
        ToolRun{"AlignNotAChoice", Args{"render", "--font", kBlocks, "--align", "middle"}, 2, "--align", ""},
        ToolRun{"WidthNegative", Args{"render", "--font", kBlocks, "--width", "-1"}, 2, "--width", ""},
        ToolRun{"LineSpacingZero", Args{"mesh", "--font", kBlocks, "--line-spacing", "0"}, 2,
                "--line-spacing", ""},
        ToolRun{"DirectionNotAChoice", Args{"render", "--font", kBlocks, "--direction", "ttb"}, 2,
                "--direction", ""},
        ToolRun{"FeaturesNotHarfBuzzs", Args{"render", "--font", kBlocks, "--features", "liga="}, 2,
                "OpenType feature \"liga=\" is not in HarfBuzz's syntax", ""},
        ToolRun{"LetterSpacingNotFinite", Args{"mesh", "--font", kBlocks, "--letter-spacing", "inf"}, 2,
                "letterSpacing must be finite", ""},
        ToolRun{"ListKeysAreFontNames", Args{"list"}, 0, "",
                std::string("DejaVu Sans Book (TrueType)\t") + VelquinTest::kDejaVuSans + "\n",
                VelquinTest::kDejaVuSans}),
    [](const ::testing::TestParamInfo<ToolRun>& info) { return std::string(info.param.name); });

} // namespace
