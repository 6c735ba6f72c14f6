// CreateCharBitmap through the public interface, on fixture fonts whose
// images are known pixel for pixel (see tests/fixtures/gen_bitmap.py).
#include <velquin/VFontBitmap.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "BitmapTestSupport.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::AsciiArt;
using VelquinTest::CoverageAt;
using VelquinTest::Fixture;
using VelquinTest::FromArt;
using VelquinTest::IsWellFormed;
using VelquinTest::TopDownCoverage;

namespace {

// The flag of bitmap-shapes.ttf and bitmap-symbol.ttf at 16 px.
const std::vector<std::string> kFlagAt16 = {
    "##........", "##........", "##########", "##########", "##########",
    "##########", "##########", "##########", "##########", "##########",
    "##########", "##########", "##########", "##########",
};

// Every flag case funnels through here, whichever font, size history or character code produced
// the record. The null check comes first because ASSERT_NE returns from this helper before the
// lines below dereference the pointer.
void ExpectFlagAt16(const std::shared_ptr<VFontBitmap>& bitmap)
{
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(IsWellFormed(*bitmap));
    EXPECT_EQ(bitmap->width, 10);
    EXPECT_EQ(bitmap->height, 14);
    EXPECT_EQ(bitmap->advance, 16);
    EXPECT_EQ(bitmap->OffsetX(), 1.0f);
    EXPECT_EQ(bitmap->OffsetY(), -4.0f);
    // The art lists its top row first while the record stores its bottom row first, so the
    // coverage is turned over before the two are compared. On a mismatch the rendered image is
    // printed as text.
    EXPECT_EQ(TopDownCoverage(*bitmap), FromArt(kFlagAt16)) << AsciiArt(*bitmap);
}

// --- The space ---------------------------------------------------------

struct SpaceCase {
    // The first two fields are the arguments handed to CreateCharBitmap; the last two are the
    // advance and width expected back.
    int spaceAdvance;
    int spaceWidth;
    int advance;
    int width;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in failure
// messages, so it has to stay in the same namespace as SpaceCase.
void PrintTo(const SpaceCase& c, std::ostream* out)
{
    *out << c.spaceAdvance << ", " << c.spaceWidth;
}

class SpaceTest : public ::testing::TestWithParam<SpaceCase> {};

// The space takes its measures from the two caller arguments: 25 and 40 must come back as an
// advance of 12 and a width of 20.
TEST_P(SpaceTest, IsBlankAndSizedByTheCaller)
{
    const SpaceCase& c = GetParam();
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // Neither the font nor its size plays a part.
    for (int size : {16, 48}) {
        // The same font object is resized between passes, so an advance or width taken from the
        // font's metrics would differ between 16 and 48 and fail one of them.
        font->Update(0, size);
        auto bitmap = font->CreateCharBitmap(L' ', c.spaceAdvance, c.spaceWidth);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(bitmap->IsBlank());
        EXPECT_EQ(bitmap->advance, c.advance);
        EXPECT_EQ(bitmap->width, c.width);
        // The height is zero even where the width is not, as with width 20 in the first case, so a
        // blank record may still have a width.
        EXPECT_EQ(bitmap->height, 0);
        EXPECT_EQ(bitmap->OffsetX(), 0.0f);
        EXPECT_EQ(bitmap->OffsetY(), 0.0f);
    }
}

// Halving truncates toward zero.
INSTANTIATE_TEST_SUITE_P(Halved, SpaceTest,
                         ::testing::Values(SpaceCase{25, 40, 12, 20}, SpaceCase{-3, 1, -1, 0},
                                           SpaceCase{-25, -41, -12, -20}, SpaceCase{0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<SpaceCase>& info) {
                             // Names hold only letters, digits and '_': a minus becomes "Minus".
                             auto number = [](int value) {
                                 // The sign is dropped from the digits after it has been spelled
                                 // out, so -25 becomes "Minus25".
                                 return (value < 0 ? "Minus" : "") + std::to_string(value < 0 ? -value : value);
                             };
                             // The case {-25, -41} is therefore named
                             // "AdvanceMinus25_WidthMinus41". Names must also differ within the
                             // suite, so two cases with the same pair of arguments would clash.
                             return "Advance" + number(info.param.spaceAdvance) + "_Width" +
                                    number(info.param.spaceWidth);
                         });

// --- Outline fonts -----------------------------------------------------

TEST(CreateCharBitmap, FlagIsStoredBottomRowFirst)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The arguments 25 and 40 size only the space. Here they must leave no trace: the flag keeps
    // its own advance of 16 and width of 10.
    auto bitmap = font->CreateCharBitmap(L'F', 25, 40);
    ExpectFlagAt16(bitmap);
    // 10 columns by 14 rows at two bytes a pixel make 280 bytes.
    ASSERT_EQ(bitmap->pixels.size(), 280u);
    // Bytes 0 and 1 hold the bottom-left pixel, the last two the top-right.
    EXPECT_EQ(bitmap->pixels[0], 255);
    EXPECT_EQ(bitmap->pixels[1], 255);
    // Pixel 139, the last, starts at byte 278. It lies in the notch of the flag, so its coverage
    // byte is 0 while its first byte stays 255. Were the top row stored first, the last pixel
    // would be the filled bottom-right one and byte 279 would be 255.
    EXPECT_EQ(bitmap->pixels[278], 255);
    EXPECT_EQ(bitmap->pixels[279], 0);
}

TEST(CreateCharBitmap, GlyphWithoutContoursIsBlankWithItsAdvance)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // 0xA0 is the no-break space. It goes through the font like any other glyph, so the result is
    // the font's advance of 8 and width 0, not the 12 and 20 that the same arguments give for L'
    // '.
    auto bitmap = font->CreateCharBitmap(0xA0, 25, 40);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsBlank());
    EXPECT_EQ(bitmap->width, 0);
    EXPECT_EQ(bitmap->height, 0);
    EXPECT_EQ(bitmap->advance, 8);
    EXPECT_EQ(bitmap->OffsetX(), 0.0f);
    EXPECT_EQ(bitmap->OffsetY(), 0.0f);
}

TEST(CreateCharBitmap, UnmappedCharacterGivesTheMissingGlyph)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The fixture's .notdef is empty.
    auto bitmap = font->CreateCharBitmap(0x4E00, 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsBlank());
    // The advance comes from glyph 0, which shows that an unmapped character still yields a record
    // instead of null.
    EXPECT_EQ(bitmap->advance, 16);
}

TEST(CreateCharBitmap, UpdateToALargerSizeLeavesEarlierRecordsAlone)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto small = font->CreateCharBitmap(L'F', 0, 0);
    ASSERT_NE(small, nullptr);
    // This is a copy by value, taken before the resize, so the final comparison can tell whether
    // later work on the font wrote into the earlier record's pixels.
    const VFontBitmap smallBefore = *small;

    font->Update(0, 32);
    auto large = font->CreateCharBitmap(L'F', 0, 0);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(IsWellFormed(*large));
    // Twice the pixel size doubles every measure of the flag: 10 by 14 becomes 20 by 28, the
    // advance goes from 16 to 32 and the offsets from (1, -4) to (2, -8).
    EXPECT_EQ(large->width, 20);
    EXPECT_EQ(large->height, 28);
    EXPECT_EQ(large->advance, 32);
    EXPECT_EQ(large->OffsetX(), 2.0f);
    EXPECT_EQ(large->OffsetY(), -8.0f);
    // Row 27 is the top one, since rows count upward from the bottom here. Its right end falls in
    // the notch and is empty, while its left end, checked next, is filled.
    EXPECT_EQ(CoverageAt(*large, 19, 27), 0) << AsciiArt(*large);
    EXPECT_EQ(CoverageAt(*large, 0, 27), 255) << AsciiArt(*large);

    // Checked only after the larger render, which is the step that could have disturbed the first
    // record.
    ExpectFlagAt16(small);
    EXPECT_EQ(small->pixels, smallBefore.pixels);
}

TEST(CreateCharBitmap, RecordOutlivesFontAndLibrary)
{
    // Declared outside the block so that it survives it. Inside, locals are destroyed in reverse
    // order, the font handle first and then the library, and the record must not depend on either
    // of them for its pixels.
    std::shared_ptr<VFontBitmap> bitmap;
    {
        VFontLibraryFT library;
        auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
        ASSERT_NE(font, nullptr);
        bitmap = font->CreateCharBitmap(L'F', 0, 0);
    }
    ExpectFlagAt16(bitmap);
}

// --- Character maps ----------------------------------------------------

TEST(CreateCharBitmap, WideCharacterBeyondTheBasicPlaneIsPassedOn)
{
    // With a 16-bit wchar_t the cast below would cut 0x1F0A0 down to 0xF0A0 and ask for another
    // character, so the test makes sense only where wchar_t is wider.
    if (sizeof(wchar_t) < 4) {
        GTEST_SKIP() << "wchar_t holds one 16-bit code unit here";
    }
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto square = font->CreateCharBitmap(static_cast<wchar_t>(0x1F0A0), 0, 0);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->width, 4);
    EXPECT_EQ(square->height, 4);
}

TEST(CreateCharBitmap, SymbolFontLooksLettersUpInTheSymbolRange)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-symbol.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // 'A' is 0x41 and must find the glyph stored at 0xF000 + 0x41 = 0xF041, the same code the next
    // check passes directly.
    ExpectFlagAt16(font->CreateCharBitmap(L'A', 0, 0));
    // Codes already in the range are left as they are.
    ExpectFlagAt16(font->CreateCharBitmap(static_cast<wchar_t>(0xF041), 0, 0));

    // A second letter has to give a different image, which rules out a lookup that answers every
    // letter with the flag.
    auto square = font->CreateCharBitmap(L'B', 0, 0);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->width, 4);
    EXPECT_EQ(square->height, 4);
}

TEST(CreateCharBitmap, WithoutACharacterMapTheCodeIsAGlyphIndex)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-nocmap.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The 1 is passed as a character code but must select glyph 1 directly, because this font
    // offers no map to translate it.
    auto square = font->CreateCharBitmap(1, 0, 0);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->width, 4);
    EXPECT_EQ(square->height, 4);
    // Sixteen entries of 255 are the 4 by 4 square fully covered.
    EXPECT_EQ(TopDownCoverage(*square), std::vector<int>(16, 255)) << AsciiArt(*square);

    auto bar = font->CreateCharBitmap(2, 0, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width, 6);
    EXPECT_EQ(bar->height, 2);

    // The font has three glyphs: 'A' (65) names none, and the load fails.
    EXPECT_EQ(font->CreateCharBitmap(L'A', 0, 0), nullptr);
}

// --- Bitmap fonts ------------------------------------------------------

struct StrikeCase {
    const char* name;
    // The size requested when the font is opened; it decides which of the embedded strikes is
    // rendered.
    int pixelSize;
    // The highest gray level the strike's depth can hold: 1, 3, 15 and 255 for one, two, four and
    // eight bits a pixel.
    int maxLevel;
    std::vector<int> levels; // top row first, as in gen_bitmap.py
};

// Prints the name alone, which keeps the fifteen levels out of failure messages.
void PrintTo(const StrikeCase& c, std::ostream* out)
{
    *out << c.name;
}

class EmbeddedStrikeTest : public ::testing::TestWithParam<StrikeCase> {};

// All strikes hold a 5 by 3 image with the same metrics, so the size and offset checks are shared
// and only the levels differ from case to case.
TEST_P(EmbeddedStrikeTest, LevelsAreScaledToFullCoverage)
{
    const StrikeCase& c = GetParam();
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, c.pixelSize);
    ASSERT_NE(font, nullptr);
    auto bitmap = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(IsWellFormed(*bitmap));
    EXPECT_EQ(bitmap->width, 5);
    EXPECT_EQ(bitmap->height, 3);
    EXPECT_EQ(bitmap->advance, 6);
    EXPECT_EQ(bitmap->OffsetX(), 1.0f);
    EXPECT_EQ(bitmap->OffsetY(), -1.0f);
    std::vector<int> expected;
    for (int level : c.levels) {
        // Each of the four maxima divides 255 exactly, so the integer division loses nothing:
        // level 2 of 3 gives 170, level 1 of 15 gives 17, and the 8-bit levels stay as they are.
        expected.push_back(level * 255 / c.maxLevel);
    }
    EXPECT_EQ(TopDownCoverage(*bitmap), expected) << AsciiArt(*bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    BitsPerPixel, EmbeddedStrikeTest,
    ::testing::Values(
        StrikeCase{"Mono", 10, 1, {1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0}},
        StrikeCase{"Gray2", 12, 3, {0, 1, 2, 3, 0, 3, 2, 1, 0, 3, 1, 1, 0, 2, 2}},
        StrikeCase{"Gray4", 14, 15, {0, 1, 2, 3, 4, 15, 14, 8, 7, 0, 5, 10, 11, 12, 13}},
        StrikeCase{"Gray8", 16, 255,
                   {0, 1, 127, 128, 254, 255, 200, 100, 50, 25, 3, 0, 255, 0, 9}}),
    [](const ::testing::TestParamInfo<StrikeCase>& info) { return info.param.name; });

// A bitmap-only face asked for a size it has no strike for: the size request
// fails, and the render leaves an empty outline that the fallback converts.
TEST(CreateCharBitmap, BitmapOnlyFaceAtAMissingSizeGivesABlankRecord)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 24);
    // Opening must succeed although the size request fails; only the render that follows shows the
    // effect.
    ASSERT_NE(font, nullptr);
    auto bitmap = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsBlank());
    EXPECT_EQ(bitmap->width, 0);
    EXPECT_EQ(bitmap->height, 0);
}

TEST(CreateCharBitmap, WineSansSerifAt24PixelsGivesABlankRecord)
{
    // This face is taken from the system and not from the fixtures, so the macro on the next line
    // stands before anything that opens the path.
    const char* path = "/usr/share/wine/fonts/ms_sans_serif.ttf";
    VELQUIN_REQUIRE_FONT(path);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(path, 0, 24);
    ASSERT_NE(font, nullptr);
    auto bitmap = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsBlank());
    // The unscaled advance of its empty outline, 1102 in 26.6.
    EXPECT_EQ(bitmap->advance, 17);
}

// Eleven columns need more than one byte a row at one bit a pixel. The marks in columns 8 to 10
// therefore appear only if the second byte of each row is read.
const std::vector<std::string> kMonoA = {
    "#.........#", ".#.......##", "..#.....#.#", "...#...#..#", "####.######",
};

class MonoFontTest : public ::testing::TestWithParam<const char*> {};

// Both formats must give identical records, so one set of expectations serves them whatever
// padding their rows carry.
TEST_P(MonoFontTest, SetBitsGiveFullCoverage)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture(GetParam()).c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto letter = font->CreateCharBitmap(L'A', 0, 0);
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(IsWellFormed(*letter));
    EXPECT_EQ(letter->width, 11);
    EXPECT_EQ(letter->height, 5);
    EXPECT_EQ(letter->advance, 12);
    EXPECT_EQ(letter->OffsetX(), 1.0f);
    EXPECT_EQ(letter->OffsetY(), -2.0f);
    EXPECT_EQ(TopDownCoverage(*letter), FromArt(kMonoA)) << AsciiArt(*letter);

    // A glyph two pixels wide fits in a single byte, which complements the letter above, and both
    // come from the same font object one after the other.
    auto period = font->CreateCharBitmap(L'.', 0, 0);
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->width, 2);
    EXPECT_EQ(period->height, 2);
    EXPECT_EQ(period->advance, 4);
    EXPECT_EQ(period->OffsetX(), 1.0f);
    EXPECT_EQ(period->OffsetY(), 0.0f);
    EXPECT_EQ(TopDownCoverage(*period), FromArt({"##", "##"})) << AsciiArt(*period);
}

// The BDF file rows are 2 bytes; bdftopcf pads them to 4.
INSTANTIATE_TEST_SUITE_P(Formats, MonoFontTest,
                         ::testing::Values("bitmap-mono.bdf", "bitmap-mono.pcf.gz"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // For example, "bitmap-mono.pcf.gz" becomes "bitmap_mono_pcf_gz",
                             // since a test name may not hold a hyphen or a dot.
                             std::string name = info.param;
                             for (char& c : name) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values, which a plain char may hold.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

} // namespace
