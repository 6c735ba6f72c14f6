// CreateCharDistanceField through the public interface: squares of known
// exact distances from the fixture font, the sign inside counters, blank and
// unloadable glyphs, and bad spreads.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using VelquinTest::Fixture;

// Signed distance to an axis-aligned box, positive inside.
double BoxDistance(double x0, double y0, double x1, double y1, double px, double py)
{
    // Half the box's width is subtracted from the distance to its centre, so the result is
    // negative between the left and right sides and positive beyond them.
    const double qx = std::fabs(px - 0.5 * (x0 + x1)) - 0.5 * (x1 - x0);
    const double qy = std::fabs(py - 0.5 * (y0 + y1)) - 0.5 * (y1 - y0);
    // Only the positive parts count here: one axis beside an edge, both near a corner, none inside
    // the box.
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // Inside, the larger of the two negative values belongs to the nearest side. For the box (0,
    // 0)-(4, 4), the point (2, 2) gives +2 and the point (6, 2) gives -2.
    return -(outside + std::min(std::max(qx, qy), 0.0));
}

struct SquareCase {
    const char* name;
    wchar_t character;
    double size;     // outer square (0, 0)-(size, size), pixels at 16 px
    double hole0;    // inner square (hole0, hole0)-(hole1, hole1), or none when equal
    double hole1;
    float spread;
    double right; // of the outline's box: a lone point may lie beyond the square
};

void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

class SquareFieldTest : public ::testing::TestWithParam<SquareCase> {};

// geometry.ttf at 16 px: one font unit is 1/64 pixel, so the squares have
// whole-pixel corners and their exact distances are known.
TEST_P(SquareFieldTest, EveryPixelWithinRoundingOfTheExactDistance)
{
    const SquareCase& c = GetParam();
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    std::shared_ptr<Velquin::VDistanceField> field = font->CreateCharDistanceField(c.character, c.spread);
    ASSERT_NE(field, nullptr);
    // The border is a whole number of pixels, so a spread of 2.5 pads by 3 and the 32-pixel square
    // gives a field 38 wide.
    const int pad = static_cast<int>(std::ceil(c.spread));
    EXPECT_EQ(field->offsetX, -pad);
    EXPECT_EQ(field->offsetY, -pad);
    // The width follows the outline's box, not the square. With the lone point it is 2 + 2 * 3 =
    // 8, while the height is 1 + 2 * 3 = 7.
    EXPECT_EQ(field->width, static_cast<int>(c.right) + 2 * pad);
    EXPECT_EQ(field->height, static_cast<int>(c.size) + 2 * pad);
    EXPECT_EQ(field->advance, 16);
    // The precise advance is in 1/64 pixel: 16 * 64 = 1024.
    EXPECT_EQ(field->preciseAdvance, 1024.0f);
    EXPECT_EQ(field->spread, c.spread);
    ASSERT_EQ(field->pixels.size(), static_cast<std::size_t>(field->width) * field->height);
    for (int j = 0; j < field->height; ++j) {
        for (int i = 0; i < field->width; ++i) {
            const double px = field->offsetX + i + 0.5, py = field->offsetY + j + 0.5;
            double exact = BoxDistance(0, 0, c.size, c.size, px, py);
            // Being inside the hole means being outside the shape, hence the minus sign, and the
            // smaller value wins. For the 4-pixel square with hole 1 to 3, the pixel centre (2.5,
            // 2.5) has 1.5 from the outer box and -0.5 from the hole, so -0.5 is exact.
            if (c.hole1 > c.hole0) exact = std::min(exact, -BoxDistance(c.hole0, c.hole0, c.hole1, c.hole1, px, py));
            // The field cannot express distances beyond the spread, so the exact value is clamped
            // to the same range.
            exact = std::min<double>(c.spread, std::max<double>(-c.spread, exact));
            const std::uint8_t v = field->pixels[static_cast<std::size_t>(j) * field->width + i];
            // Bytes 1 to 255 span twice the spread in 254 steps, so rounding to the nearest byte
            // errs by at most half a step, spread / 254. At spread 4 that is about 0.016 pixel;
            // the small addition allows for float error.
            ASSERT_NEAR(field->DistanceOf(v), exact, c.spread / 254.0 + 1e-4)
                << "pixel (" << i << ", " << j << ") byte " << int(v);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    GeometryFixture, SquareFieldTest,
    ::testing::Values(SquareCase{"Square", L'A', 1, 0, 0, 4.0f, 1},
                      SquareCase{"SquareWithHole", L'B', 4, 1, 3, 2.0f, 4},
                      SquareCase{"ReversedSquareWithHole", L'C', 4, 1, 3, 2.0f, 4},
                      SquareCase{"SquareAndLonePoint", L'D', 1, 0, 0, 3.0f, 2},
                      SquareCase{"LargeSquareWithHole", L'L', 32, 8, 24, 8.0f, 32},
                      SquareCase{"FractionalSpread", L'L', 32, 8, 24, 2.5f, 32}),
    [](const ::testing::TestParamInfo<SquareCase>& info) { return info.param.name; });

TEST(DistanceFieldTest, CountersAreOutsideAndStrokesInside)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_NE(font, nullptr);
    for (wchar_t character : {L'o', L'O', L'0', L'D'}) {
        std::shared_ptr<Velquin::VDistanceField> field = font->CreateCharDistanceField(character, 8.0f);
        ASSERT_NE(field, nullptr);
        // The middle row crosses both strokes and the counter in each of the four characters
        // chosen, so they share one expected pattern.
        const int mid = field->height / 2;
        const std::uint8_t* row = field->pixels.data() + static_cast<std::size_t>(mid) * field->width;
        // Across the middle row: outside, the left stroke, the counter, the
        // right stroke, outside again.
        std::string runs;
        for (int i = 0; i < field->width; ++i) {
            const char kind = row[i] > 128 ? 'I' : 'o';
            // A letter is added only where the kind changes, so the string holds one letter for
            // each run, however wide it is.
            if (runs.empty() || runs.back() != kind) runs.push_back(kind);
        }
        EXPECT_EQ(runs, "oIoIo") << "character " << static_cast<char>(character);
        EXPECT_LT(row[0], 128);
        // The centre column lies in the counter, which a field that ignored the inner contour's
        // hole would mark as inside.
        EXPECT_LT(row[field->width / 2], 128);
    }
}

TEST(DistanceFieldTest, GlyphWithoutContoursIsBlankWithItsAdvance)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The blank record still carries the glyph's advance, so text can be laid out across it.
    std::shared_ptr<Velquin::VDistanceField> field = font->CreateCharDistanceField(0xA0, 4.0f);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsBlank());
    EXPECT_EQ(field->width, 0);
    EXPECT_EQ(field->height, 0);
    EXPECT_EQ(field->advance, 16);
}

TEST(DistanceFieldTest, NullWhereNoOutlineCanBeLoaded)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> bitmapOnly =
        library.CreateFontFT(Fixture("geometry-bitmap-only.otb").c_str(), 0, 16);
    ASSERT_NE(bitmapOnly, nullptr);
    // The face opens normally; it is the glyph that has no outline, so the result is null and not
    // a blank record.
    EXPECT_EQ(bitmapOnly->CreateCharDistanceField(L'A', 4.0f), nullptr);
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CreateCharDistanceField(L'N', 4.0f), nullptr); // contour ends out of order
}

TEST(DistanceFieldTest, GlyphIndexGivesTheSameFieldAsItsCharacter)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // 'Z' is not in the font: it gives the missing glyph, index 0, a square
    // (0, 0)-(8, 8) in pixels.
    std::shared_ptr<Velquin::VDistanceField> missing = font->CreateGlyphDistanceField(0, 2.0f);
    std::shared_ptr<Velquin::VDistanceField> unmapped = font->CreateCharDistanceField(L'Z', 2.0f);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(unmapped, nullptr);
    // The 8-pixel square plus a spread of 2 on both sides makes 12.
    EXPECT_EQ(missing->width, 12);
    EXPECT_EQ(missing->pixels, unmapped->pixels);
    EXPECT_EQ(missing->offsetX, unmapped->offsetX);
    EXPECT_EQ(missing->offsetY, unmapped->offsetY);
    // An index past the font's last glyph gives null, unlike an unmapped character, which falls
    // back to glyph 0.
    EXPECT_EQ(font->CreateGlyphDistanceField(60000, 2.0f), nullptr);
    // A bad spread is reported by an exception, not by null, even for a glyph that can be loaded.
    EXPECT_THROW(font->CreateGlyphDistanceField(0, 0.0f), std::invalid_argument);
}

class BadSpreadTest : public ::testing::TestWithParam<float> {};

TEST_P(BadSpreadTest, ThrowsInvalidArgument)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // Written out instead of using EXPECT_THROW so that the message can be compared as well as the
    // type.
    try {
        font->CreateCharDistanceField(L'A', GetParam());
        // Reached only if the call returns normally.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "CreateCharDistanceField: the spread must be more than 0 and at most 256 pixels");
    }
}

// Names the cases by position, because values such as -1, 256.5 and NaN cannot form valid test
// names.
std::string SpreadName(const ::testing::TestParamInfo<float>& info)
{
    // The order must match the Values list below, and a value added there needs a name here, since
    // the index is used unchecked.
    static const char* const names[] = {"Zero", "Negative", "AboveLimit", "NaN", "Infinity"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Spreads, BadSpreadTest,
                         ::testing::Values(0.0f, -1.0f, 256.5f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity()),
                         SpreadName);

} // namespace
