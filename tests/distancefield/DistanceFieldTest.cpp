// CreateCharDistanceField through the public interface: squares of known
// exact distances from the fixture font, the sign inside counters, blank and
// unloadable glyphs, and bad spreads.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The box's signed distance with its corners kept sharp: the larger of the
// distances to the lines of its sides, positive inside. The median of a
// multi-channel field is this wherever each corner's two sides have
// channels of their own.
double SharpBoxDistance(double x0, double y0, double x1, double y1, double px, double py)
{
    const double qx = std::fabs(px - 0.5 * (x0 + x1)) - 0.5 * (x1 - x0);
    const double qy = std::fabs(py - 0.5 * (y0 + y1)) - 0.5 * (y1 - y0);
    return -std::max(qx, qy);
}

int Median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The squares again as multi-channel fields: the median is the sharp-cornered
// distance at every pixel, Mtsdf is Msdf's channels and the single-channel
// field as its fourth, and the record says how many channels it has.
TEST_P(SquareFieldTest, MultiChannelMedianKeepsTheCornersSharp)
{
    const SquareCase& c = GetParam();
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    const unsigned int glyph = font->LayOutText(std::string(1, static_cast<char>(c.character))).glyphs.at(0).glyphIndex;
    std::shared_ptr<Velquin::VDistanceField> single = font->CreateGlyphDistanceField(glyph, c.spread);
    std::shared_ptr<Velquin::VDistanceField> msdf =
        font->CreateGlyphDistanceField(glyph, c.spread, Velquin::VDistanceFieldType::Msdf);
    std::shared_ptr<Velquin::VDistanceField> mtsdf =
        font->CreateGlyphDistanceField(glyph, c.spread, Velquin::VDistanceFieldType::Mtsdf);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(msdf, nullptr);
    ASSERT_NE(mtsdf, nullptr);
    EXPECT_EQ(single->channels, 1);
    EXPECT_EQ(msdf->channels, 3);
    EXPECT_EQ(mtsdf->channels, 4);
    EXPECT_EQ(font->CreateGlyphDistanceField(glyph, c.spread, Velquin::VDistanceFieldType::Sdf)->pixels,
              single->pixels);
    for (const auto& field : {msdf, mtsdf}) {
        EXPECT_EQ(field->width, single->width);
        EXPECT_EQ(field->height, single->height);
        EXPECT_EQ(field->offsetX, single->offsetX);
        EXPECT_EQ(field->offsetY, single->offsetY);
        EXPECT_EQ(field->advance, single->advance);
        EXPECT_EQ(field->spread, single->spread);
    }
    const std::size_t count = single->pixels.size();
    ASSERT_EQ(msdf->pixels.size(), 3 * count);
    ASSERT_EQ(mtsdf->pixels.size(), 4 * count);
    for (std::size_t k = 0; k < count; ++k) {
        for (int channel = 0; channel < 3; ++channel) {
            ASSERT_EQ(mtsdf->pixels[4 * k + channel], msdf->pixels[3 * k + channel]) << "pixel " << k;
        }
        ASSERT_EQ(mtsdf->pixels[4 * k + 3], single->pixels[k]) << "pixel " << k;
    }
    for (int j = 0; j < msdf->height; ++j) {
        for (int i = 0; i < msdf->width; ++i) {
            const double px = msdf->offsetX + i + 0.5, py = msdf->offsetY + j + 0.5;
            double sharp = SharpBoxDistance(0, 0, c.size, c.size, px, py);
            if (c.hole1 > c.hole0) {
                sharp = std::min(sharp, -SharpBoxDistance(c.hole0, c.hole0, c.hole1, c.hole1, px, py));
            }
            double exact = BoxDistance(0, 0, c.size, c.size, px, py);
            if (c.hole1 > c.hole0) exact = std::min(exact, -BoxDistance(c.hole0, c.hole0, c.hole1, c.hole1, px, py));
            sharp = std::min<double>(c.spread, std::max<double>(-c.spread, sharp));
            const std::uint8_t* p = &msdf->pixels[3 * (static_cast<std::size_t>(j) * msdf->width + i)];
            const double median = msdf->DistanceOf(static_cast<std::uint8_t>(Median(p[0], p[1], p[2])));
            // Beyond the spread from every edge a channel is clamped: there
            // the median is only as far out as the sharp distance, or further.
            if (std::fabs(exact) > c.spread) {
                ASSERT_GE(std::fabs(median), std::fabs(sharp) - c.spread / 254.0 - 1e-4) << i << ", " << j;
                ASSERT_EQ(median > 0, exact > 0) << "pixel (" << i << ", " << j << ")";
                continue;
            }
            // The hole's corners point into the filled ring: away from the
            // outline the median lies between the sharp and the exact
            // distance there, and is the sharp one everywhere else.
            const double tolerance = c.spread / 254.0 + 1e-4;
            ASSERT_GE(median, std::min(sharp, exact) - tolerance) << "pixel (" << i << ", " << j << ")";
            ASSERT_LE(median, std::max(sharp, exact) + tolerance) << "pixel (" << i << ", " << j << ")";
            if (c.hole1 <= c.hole0) {
                ASSERT_NEAR(median, sharp, tolerance) << "pixel (" << i << ", " << j << ") bytes " << int(p[0])
                                                      << " " << int(p[1]) << " " << int(p[2]);
            }
        }
    }
}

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

// Every distance-field call on a face without outlines gives null: at a
// size the face has a strike for (FreeType refuses the outline) and at one
// it has none, where FreeType loads every glyph as an empty outline, which
// must not pass for a blank glyph.
TEST(DistanceFieldTest, NullFromEveryCallOnAFaceWithoutOutlines)
{
    Velquin::VFontLibraryFT library;
    std::vector<std::string> paths = {Fixture("bitmap-strikes.ttf"), Fixture("geometry-bitmap-only.otb")};
    // Wine's Courier: an sfnt with one strike (13 px) and no outlines.
    const char* courier = "/usr/share/wine/fonts/courier.ttf";
    if (FILE* file = std::fopen(courier, "rb")) {
        std::fclose(file);
        paths.push_back(courier);
    } else {
        std::printf("%s missing (Debian: fonts-wine); tested on the fixtures only\n", courier);
    }
    for (const std::string& path : paths) {
        for (int size : {13, 16, 48}) {
            SCOPED_TRACE(path + " at " + std::to_string(size) + " px");
            std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(path.c_str(), 0, size);
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->CreateCharDistanceField(L'A', 4.0f), nullptr);
            EXPECT_EQ(font->CreateCharDistanceField(L' ', 4.0f), nullptr);
            for (unsigned int glyph : {0u, 1u}) {
                EXPECT_EQ(font->CreateGlyphDistanceField(glyph, 4.0f), nullptr);
                for (auto type : {Velquin::VDistanceFieldType::Sdf, Velquin::VDistanceFieldType::Msdf,
                                  Velquin::VDistanceFieldType::Mtsdf}) {
                    EXPECT_EQ(font->CreateGlyphDistanceField(glyph, 4.0f, type), nullptr);
                }
            }
        }
    }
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
    EXPECT_EQ(missing->width, 12);
    EXPECT_EQ(missing->pixels, unmapped->pixels);
    EXPECT_EQ(missing->offsetX, unmapped->offsetX);
    EXPECT_EQ(missing->offsetY, unmapped->offsetY);
    EXPECT_EQ(font->CreateGlyphDistanceField(60000, 2.0f), nullptr);
    EXPECT_THROW(font->CreateGlyphDistanceField(0, 0.0f), std::invalid_argument);
    EXPECT_THROW(font->CreateGlyphDistanceField(0, 0.0f, Velquin::VDistanceFieldType::Msdf), std::invalid_argument);
    EXPECT_THROW(font->CreateGlyphDistanceField(0, 2.0f, static_cast<Velquin::VDistanceFieldType>(7)),
                 std::invalid_argument);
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
