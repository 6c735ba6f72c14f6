// CreateCharDistanceField on real fonts against a dense evaluation of
// FreeType's exact outline: every curve cut into chords of 1/16 pixel or
// less, the chords that bound the filled region (non-zero winding on one
// side only) kept, and every pixel's exact signed distance found by search.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ExactOutline.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both the library's font and the reference face are opened at this size; otherwise their outlines
// could not be compared pixel for pixel.
constexpr int kPixelSize = 48;
constexpr float kSpread = 8.0f;
constexpr double kBound = 1.0 / 16.0;

constexpr const char* kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";

using VelquinTest::DenseOutline;
using VelquinTest::Segment;
using VelquinTest::WindingIndex;

struct FontCase {
    const char* name;
    const char* path;
    // When true, the test also demands that at least one such glyph was met; when false, nothing
    // is checked about overlaps.
    bool overlaps; // some glyphs have contours inside or across others
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class DistanceFieldAccuracyTest : public ::testing::TestWithParam<FontCase> {};

// Every printable ASCII character: each pixel within the spread band within
// 1/16 pixel of the exact signed distance, and the sign right wherever the
// centre is more than 1/16 pixel from the outline.
TEST_P(DistanceFieldAccuracyTest, EveryAsciiCharacterWithinOneSixteenthPixel)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = library.CreateFontFT(font.path, 0, kPixelSize);
    ASSERT_NE(opened, nullptr);
    VelquinTest::ReferenceFace reference(font.path, 0, kPixelSize);
    ASSERT_NE(reference.face, nullptr);

    double worst = 0.0;
    int overlapping = 0; // glyphs with edges that do not bound the filled region
    for (wchar_t character = 33; character < 127; ++character) {
        SCOPED_TRACE(std::string("character '") + static_cast<char>(character) + "'");
        std::shared_ptr<Velquin::VDistanceField> field = opened->CreateCharDistanceField(character, kSpread);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(FT_Load_Char(reference.face, static_cast<FT_ULong>(character),
                               FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
                  0);
        EXPECT_EQ(field->advance, static_cast<int>(reference.face->glyph->advance.x >> 6));
        const DenseOutline dense = VelquinTest::Densify(reference.face->glyph->outline);
        ASSERT_FALSE(dense.edges.empty());
        ASSERT_EQ(field->pixels.size(), static_cast<std::size_t>(field->width) * field->height);

        const WindingIndex winding(dense.edges);
        std::vector<Segment> boundary = VelquinTest::FilledBoundaryOf(dense.edges, winding);
        for (const Segment& e : dense.edges) {
            // The image holds the outline with the spread all round.
            for (double v : {e.ax, e.bx}) {
                EXPECT_GE(v - field->offsetX, kSpread);
                EXPECT_LE(v - field->offsetX, field->width - kSpread);
            }
            for (double v : {e.ay, e.by}) {
                EXPECT_GE(v - field->offsetY, kSpread);
                EXPECT_LE(v - field->offsetY, field->height - kSpread);
            }
        }
        double boundaryLength = 0.0, outlineLength = 0.0;
        for (const Segment& e : boundary) boundaryLength += std::hypot(e.bx - e.ax, e.by - e.ay);
        for (const Segment& e : dense.edges) outlineLength += std::hypot(e.bx - e.ax, e.by - e.ay);
        if (boundaryLength < outlineLength - 0.5) ++overlapping;
        const VelquinTest::FieldCheck check =
            VelquinTest::CheckField(field->pixels, field->width, field->height, field->offsetX, field->offsetY,
                                    kSpread, boundary, winding, kBound);
        worst = std::max(worst, check.worst);
        EXPECT_EQ(check.failures, 0) << check.first;
    }
    std::printf("%s: largest error %.4f px; %d glyphs with overlapping contours\n", font.name, worst,
                overlapping);
    if (font.overlaps) {
        EXPECT_GT(overlapping, 0) << "the case tests no overlapping contours";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DistanceFieldAccuracyTest,
                         ::testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, false},
                                           FontCase{"TeXGyreTermes", kTexGyreTermes, false},
                                           FontCase{"InterVariable", VelquinTest::kInterVariable, true}),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

} // namespace
