// Outline extraction through the public interface, on small fixture fonts
// whose glyphs are drawn point by point (tests/fixtures/gen_geometry.py).
// The fixtures have 1024 units per em, so at 16 pixels a coordinate in
// 1/64 pixel equals its font-unit value.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vqk {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Vector2. Failed comparisons, also of whole point vectors, then show coordinates instead of raw
// bytes.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
} // namespace vqk

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

using Points = std::vector<vqk::Vector2>;
using Indices = std::vector<std::int32_t>;

// The failure cases compare these texts in full, so a change of wording in Decompose has to be
// made here too.
const std::wstring kUnableToLoad = L"[ERROR] Unable to load glyph. Method: LoadFontFace.";
const std::wstring kInvalidOutline = L"[ERROR] Invalid_Outline. Method: LoadFontFace.";
const std::wstring kNoOrientation =
    L"[ERROR] The orientation cannot be determined. That is, different parts of the glyph "
    L"have different orientation. Method: LoadFontFace.";

// Converts one character at a time without any encoding step, which is enough because the expected
// messages are plain ASCII. It makes a failed comparison readable as ordinary text.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The wide-string message that Decompose throws, or "" when it returns.
std::wstring DecomposeError(VFontFT& font, wchar_t character)
{
    try {
        font.Decompose(character);
    } catch (const std::wstring& message) {
        return message;
    }
    // None of the expected messages is empty, so a call that unexpectedly succeeds fails the
    // comparison.
    return std::wstring();
}

// Edge k runs from point k to the next point of its contour, the last edge
// of a contour back to the contour's first point; ranges follow one another
// and cover every edge; one kind per contour.
void ExpectClosedRings(const GlyphOutline& outline)
{
    // These size checks come before any indexing. An ASSERT here returns from this helper only,
    // not from the test that called it.
    ASSERT_EQ(outline.edges.size(), outline.points.size());
    ASSERT_EQ(outline.contourRanges.size() % 2, 0u);
    ASSERT_EQ(outline.contourKinds.size(), outline.contourRanges.size() / 2);
    std::int32_t expectedFirst = 0;
    for (std::size_t c = 0; c < outline.contourKinds.size(); ++c) {
        const std::int32_t first = outline.contourRanges[2 * c];
        const std::int32_t last = outline.contourRanges[2 * c + 1];
        ASSERT_EQ(first, expectedFirst) << "contour " << c;
        // Ranges include their last index, so a one-point contour has first equal to last, as in
        // {4, 4}. Its single edge starts and ends at the same point.
        ASSERT_LE(first, last) << "contour " << c;
        ASSERT_LT(static_cast<std::size_t>(last), outline.edges.size()) << "contour " << c;
        for (std::int32_t k = first; k <= last; ++k) {
            const GlyphEdge& edge = outline.edges[static_cast<std::size_t>(k)];
            EXPECT_EQ(edge.start, outline.points[static_cast<std::size_t>(k)]) << "edge " << k;
            // With ranges {0, 3, 4, 7}, edge 3 ends at point 0 and edge 7 at point 4. The other
            // edges end at the point that follows.
            const std::int32_t next = k == last ? first : k + 1;
            EXPECT_EQ(edge.end, outline.points[static_cast<std::size_t>(next)]) << "edge " << k;
        }
        EXPECT_TRUE(outline.contourKinds[c] == 0 || outline.contourKinds[c] == 1);
        expectedFirst = last + 1;
    }
    // After the loop expectedFirst is one past the last edge covered, so this catches edges left
    // over behind the last contour. Without contours it compares 0 with 0.
    EXPECT_EQ(static_cast<std::size_t>(expectedFirst), outline.edges.size());
}

// One glyph and its expected outline. Points are in 1/64 pixel, ranges hold an inclusive first and
// last index for each contour, and kinds holds 1 for a filled contour and 0 for a hole.
struct OutlineCase {
    const char* name;
    const char* font;
    wchar_t character;
    int pixelSize;
    Points points;
    Indices ranges;
    Indices kinds;
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineShapes : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineShapes, GivesExactPolygons)
{
    const OutlineCase& c = GetParam();
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture(c.font).c_str(), 0, c.pixelSize);
    ASSERT_NE(font, nullptr);
    std::shared_ptr<VFontChar> glyph = font->Decompose(c.character);
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(glyph->outline, nullptr);
    ASSERT_NE(glyph->metrics, nullptr);
    const GlyphOutline& outline = *glyph->outline;
    // The comparison is exact and ordered: a contour that starts at another corner or runs the
    // other way fails even if it draws the same shape.
    EXPECT_EQ(outline.points, c.points);
    EXPECT_EQ(outline.contourRanges, c.ranges);
    EXPECT_EQ(outline.contourKinds, c.kinds);
    ExpectClosedRings(outline);
}

// With y pointing up, this order runs clockwise.
const Points kSquare64 = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};

std::vector<OutlineCase> OutlineCases()
{
    // The kind depends on the direction of a contour relative to the fill direction of its glyph,
    // not on clockwise as such: A is clockwise, C and CffSquare are counter-clockwise on the
    // outside, and all have kind 1 there. Coordinates grow with the size: at 4096 pixels, 256
    // times 16, the 64 of the inner square of B becomes 16384. At 65535 pixels, 2048 units become
    // 2048 * 65535 / 16 = 8388480.
    std::vector<OutlineCase> cases = {
        {"ClockwiseSquareAlone", "geometry.ttf", L'A', 16, kSquare64, {0, 3}, {1}},
        {"SquareWithCounterClockwiseHole", "geometry.ttf", L'B', 16,
         {{0, 0}, {0, 256}, {256, 256}, {256, 0}, {192, 64}, {192, 192}, {64, 192}, {64, 64}},
         {0, 3, 4, 7},
         {1, 0}},
        {"BothReversedFillCounterClockwise", "geometry.ttf", L'C', 16,
         {{256, 0}, {256, 256}, {0, 256}, {0, 0}, {64, 64}, {64, 192}, {192, 192}, {192, 64}},
         {0, 3, 4, 7},
         {1, 0}},
        {"OnePointContourFilledUnderClockwiseFill", "geometry.ttf", L'D', 16,
         {{0, 0}, {0, 64}, {64, 64}, {64, 0}, {128, 32}},
         {0, 3, 4, 4},
         {1, 1}},
        {"OnePointContourHoleUnderCounterClockwiseFill", "geometry.ttf", L'E', 16,
         {{64, 0}, {64, 64}, {0, 64}, {0, 0}, {128, 32}},
         {0, 3, 4, 4},
         {1, 0}},
        {"QuadraticArcKeepsItsThreeCorners", "geometry.ttf", L'H', 16,
         {{0, 0}, {64, 128}, {128, 0}},
         {0, 2},
         {1}},
        {"BelowTheBaseline", "geometry.ttf", L'M', 16,
         {{32, -128}, {32, 512}, {352, 512}, {352, -128}},
         {0, 3},
         {1}},
        {"NoContours", "geometry.ttf", L'\u00A0', 16, {}, {}, {}},
        {"MissingCharacterGivesGlyphZero", "geometry.ttf", L'Z', 16,
         {{0, 0}, {0, 512}, {512, 512}, {512, 0}},
         {0, 3},
         {1}},
        {"CoordinatesAreNotDivided", "geometry.ttf", L'A', 32,
         {{0, 0}, {0, 128}, {128, 128}, {128, 0}},
         {0, 3},
         {1}},
        // 32-bit doubled areas of the inner square wrap at this size
        // (2 * 32768^2 = 2^31) and would turn the hole into a filled contour.
        {"LargeSizeKeepsTheHole", "geometry.ttf", L'B', 4096,
         {{0, 0}, {0, 65536}, {65536, 65536}, {65536, 0},
          {49152, 16384}, {49152, 49152}, {16384, 49152}, {16384, 16384}},
         {0, 3, 4, 7},
         {1, 0}},
        // Two ems at the largest pixel size FreeType accepts: coordinates
        // beyond 65536 pixels, where the areas are summed in doubles.
        {"LargestSizeKeepsTheHole", "geometry.ttf", L'L', 65535,
         {{0, 0}, {0, 8388480}, {8388480, 8388480}, {8388480, 0},
          {6291360, 2097120}, {6291360, 6291360}, {2097120, 6291360}, {2097120, 2097120}},
         {0, 3, 4, 7},
         {1, 0}},
        {"CffSquare", "geometry-cff.otf", L'A', 16,
         {{0, 0}, {64, 0}, {64, 64}, {0, 64}},
         {0, 3},
         {1}},
        {"CffSquareWithHole", "geometry-cff.otf", L'B', 16,
         {{0, 0}, {256, 0}, {256, 256}, {0, 256}, {64, 64}, {64, 192}, {192, 192}, {192, 64}},
         {0, 3, 4, 7},
         {1, 0}},
    };
    // With a 16-bit wchar_t the cast would cut 0x1F600 down to 0xF600 and ask for another
    // character, so the case is added only where the type is wide enough.
    if (sizeof(wchar_t) >= 4) {
        // Passed to FreeType whole where wchar_t can hold it.
        cases.push_back({"BeyondTheBasicMultilingualPlane", "geometry.ttf",
                         static_cast<wchar_t>(0x1F600), 16, kSquare64, {0, 3}, {1}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OutlineShapes, ::testing::ValuesIn(OutlineCases()),
                         [](const ::testing::TestParamInfo<OutlineCase>& info) {
                             // GoogleTest requires these names to be unique within the suite and
                             // to consist of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Path and message are owned strings, since Fixture returns its path by value or as a temporary
// built for the call.
struct FailureCase {
    const char* name;
    std::string path;
    wchar_t character;
    std::wstring message;
    bool installed; // a font from a Debian package, skipped when missing
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class OutlineFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OutlineFailures, ThrowTheirMessage)
{
    const FailureCase& c = GetParam();
    // Fixture fonts are not optional: if one is missing the test goes on and fails at the font
    // check below instead of being skipped.
    if (c.installed) {
        VELQUIN_REQUIRE_FONT(c.path);
    }
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path.c_str(), 0, 16);
    // Fonts that hold only bitmaps can still be opened. The error appears when a character is
    // decomposed.
    ASSERT_NE(font, nullptr);
    EXPECT_THROW(font->Decompose(c.character), std::wstring);
    // EXPECT_THROW checks only the type, so a second call fetches the text. This relies on a
    // failed character throwing again.
    EXPECT_EQ(Narrow(DecomposeError(*font, c.character)), Narrow(c.message));
}

// Bitmap fonts fail in two ways, depending on the format. BDF, PCF and Windows FNT files give the
// invalid outline message, while the OpenType files with bitmaps only give the one for a glyph
// that cannot be loaded.
INSTANTIATE_TEST_SUITE_P(
    Fonts, OutlineFailures,
    ::testing::Values(
        FailureCase{"OnePointAloneHasNoOrientation", Fixture("geometry.ttf"), L'F',
                    kNoOrientation, false},
        FailureCase{"CollinearHasNoOrientation", Fixture("geometry.ttf"), L'G', kNoOrientation,
                    false},
        FailureCase{"UnorderedContoursFailToLoad", Fixture("geometry.ttf"), L'N', kUnableToLoad,
                    false},
        FailureCase{"BdfBitmap", Fixture("geometry-bitmap.bdf"), L'A', kInvalidOutline, false},
        FailureCase{"BitmapOnlySfnt", Fixture("geometry-bitmap-only.otb"), L'A', kUnableToLoad,
                    false},
        FailureCase{"InstalledPcf", "/usr/share/fonts/X11/misc/6x13.pcf.gz", L'A',
                    kInvalidOutline, true},
        FailureCase{"InstalledWindowsFnt", "/usr/share/wine/fonts/sserife.fon", L'A',
                    kInvalidOutline, true},
        FailureCase{"InstalledBitmapOnlySfnt",
                    "/usr/share/fonts/opentype/terminus/terminus-normal.otb", L'A',
                    kUnableToLoad, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(OutlineMetrics, TakenFromTheGlyphSlotUndivided)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto glyph = font->Decompose(L'M');
    ASSERT_NE(glyph, nullptr);
    // The box runs from (32, -128) to (352, 512); advance 1024 units, and the
    // vertical metrics give a top side bearing of 100 units.
    EXPECT_EQ(glyph->outline->glyphWidth, 320);
    // The outline keeps width and advance as integers in 1/64 pixel. The metrics hold the same
    // values as floats, also without division by 64.
    EXPECT_EQ(glyph->outline->horizontalAdvance, 1024);
    const VFontMetrics& metrics = *glyph->metrics;
    EXPECT_EQ(metrics.GetWidth(), 320.0f);
    EXPECT_EQ(metrics.GetHeight(), 640.0f);
    // The y part is the bottom of the box, not its top as in FreeType's own bearing: 512 - 640 =
    // -128.
    EXPECT_EQ(metrics.GetHorizontalBearing(), vqk::Vector2(32.0f, -128.0f));
    EXPECT_EQ(metrics.GetHorizontalAdvance(), 1024.0f);
    // FreeType centres the glyph on the vertical pen: x = bearing - advance / 2.
    EXPECT_EQ(metrics.GetVerticalBearing(), vqk::Vector2(32.0f - 512.0f, 100.0f - 640.0f));
    EXPECT_EQ(metrics.GetVerticalAdvance(), 1024.0f);
    // Decompose fills in the sizes, bearings and advances but leaves the bounding box null.
    EXPECT_TRUE(metrics.GetBoundingBox().IsNull());
}

// A glyph without contours has no box, but it still moves the pen.
TEST(OutlineMetrics, BlankGlyphKeepsItsAdvance)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto glyph = font->Decompose(L'\u00A0');
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->outline->points.empty());
    EXPECT_TRUE(glyph->outline->edges.empty());
    EXPECT_EQ(glyph->outline->glyphWidth, 0);
    EXPECT_EQ(glyph->outline->horizontalAdvance, 1024);
    // The zeros have to be written into the metrics, since a new metrics record starts with a
    // width and height of 1.
    EXPECT_EQ(glyph->metrics->GetWidth(), 0.0f);
    EXPECT_EQ(glyph->metrics->GetHeight(), 0.0f);
    EXPECT_EQ(glyph->metrics->GetHorizontalAdvance(), 1024.0f);
}

TEST(OutlineMetrics, ScaleWithThePixelSize)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 32);
    ASSERT_NE(font, nullptr);
    auto glyph = font->Decompose(L'M');
    ASSERT_NE(glyph, nullptr);
    // Everything doubles from 16 to 32 pixels: height 640 to 1280, bearing (32, -128) to (64,
    // -256), advance 1024 to 2048.
    EXPECT_EQ(glyph->metrics->GetHeight(), 1280.0f);
    EXPECT_EQ(glyph->metrics->GetHorizontalBearing(), vqk::Vector2(64.0f, -256.0f));
    EXPECT_EQ(glyph->metrics->GetHorizontalAdvance(), 2048.0f);
}

// Only CreateCharBitmap moves codes into the symbol range: Decompose looks
// the letter up as it is, which the symbol map lacks, so it gets glyph 0.
TEST(OutlineCharacterMap, SymbolFontTakesTheCodeUnchanged)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-symbol.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    auto letter = font->Decompose(L'A');
    // 0xF041 is 0xF000 + 0x41, the place of the letter A in the symbol range.
    auto symbol = font->Decompose(static_cast<wchar_t>(0xF041));
    // This code is not in the map either, so it supplies glyph 0 for comparison. The letter must
    // match it, and the real symbol must differ.
    auto unmapped = font->Decompose(static_cast<wchar_t>(0xF0FF));
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(unmapped, nullptr);
    EXPECT_NE(symbol->outline->points, letter->outline->points);
    EXPECT_EQ(letter->outline->points, unmapped->outline->points);
    EXPECT_EQ(letter->outline->horizontalAdvance, unmapped->outline->horizontalAdvance);
}

TEST(FontMetricsRecord, DefaultsAndCopies)
{
    VFontMetrics metrics;
    // Width and height start at 1, while the bearings and advances start at zero.
    EXPECT_EQ(metrics.GetWidth(), 1.0f);
    EXPECT_EQ(metrics.GetHeight(), 1.0f);
    EXPECT_EQ(metrics.GetHorizontalBearing(), vqk::Vector2::ZERO);
    EXPECT_EQ(metrics.GetHorizontalAdvance(), 0.0f);
    EXPECT_EQ(metrics.GetVerticalBearing(), vqk::Vector2::ZERO);
    EXPECT_EQ(metrics.GetVerticalAdvance(), 0.0f);
    EXPECT_TRUE(metrics.GetBoundingBox().IsNull());

    // Each field gets a value of its own, different from its default, so a field that a copy skips
    // or mixes up with another shows below.
    metrics.SetWidth(3.0f);
    metrics.SetHeight(4.0f);
    metrics.SetHorizontalBearing(vqk::Vector2(5.0f, -6.0f));
    metrics.SetHorizontalAdvance(7.0f);
    metrics.SetVerticalBearing(vqk::Vector2(-8.0f, 9.0f));
    metrics.SetVerticalAdvance(10.0f);
    metrics.SetBoundingBox(vqk::AxisAlignedBox({0, 0, 0}, {1, 2, 3}));

    VFontMetrics copy(metrics);
    // Starts with the defaults, so the loop tests assignment separately from the copy constructor.
    VFontMetrics assigned;
    assigned = metrics;
    for (const VFontMetrics* m : {&copy, &assigned}) {
        EXPECT_EQ(m->GetWidth(), 3.0f);
        EXPECT_EQ(m->GetHeight(), 4.0f);
        EXPECT_EQ(m->GetHorizontalBearing(), vqk::Vector2(5.0f, -6.0f));
        EXPECT_EQ(m->GetHorizontalAdvance(), 7.0f);
        EXPECT_EQ(m->GetVerticalBearing(), vqk::Vector2(-8.0f, 9.0f));
        EXPECT_EQ(m->GetVerticalAdvance(), 10.0f);
        EXPECT_FALSE(m->GetBoundingBox().IsNull());
        EXPECT_EQ(m->GetBoundingBox().GetMaximum(), vqk::Vector3(1, 2, 3));
    }
    // The copies are separate records.
    copy.SetWidth(11.0f);
    EXPECT_EQ(metrics.GetWidth(), 3.0f);
}

} // namespace
