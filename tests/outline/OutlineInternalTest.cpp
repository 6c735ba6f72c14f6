// Outlines of whole real fonts against FreeType's own unhinted outlines,
// loaded through a separate FreeType instance.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "CharacterMap.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

using namespace Velquin;
using VelquinTest::ReferenceFace;

namespace {


struct RealFontCase {
    const char* name;
    const char* path;
    int pixelSize;
};

void PrintTo(const RealFontCase& c, std::ostream* os) { *os << c.name << " at " << c.pixelSize << " px"; }

class EveryCharacter : public ::testing::TestWithParam<RealFontCase> {};

// For each character of the font's map: edges as many as points, edge k
// starting at point k and ending at the next point of its contour, ranges
// contiguous and covering every edge, one kind per contour, and the points
// exactly FreeType's unhinted outline at that size, or the orientation
// message where FreeType finds no fill orientation.
TEST_P(EveryCharacter, MatchesFreeTypesOutline)
{
    const RealFontCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.path);
    ReferenceFace reference(c.path, 0, c.pixelSize);
    ASSERT_NE(reference.face, nullptr);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path, 0, c.pixelSize);
    ASSERT_NE(font, nullptr);

    int checked = 0;
    int withHoles = 0;
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        const FT_ULong code = mapped.code;
        const FT_UInt glyphIndex = mapped.glyphIndex;
        // Codes beyond wchar_t (16 bits on Windows) cannot be asked for.
        if (code == 32 || code > 0x10FFFF ||
            code > static_cast<FT_ULong>(std::numeric_limits<wchar_t>::max())) {
            continue;
        }
        SCOPED_TRACE("U+" + std::to_string(code));
        ASSERT_EQ(FT_Load_Glyph(reference.face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
                  0);
        const FT_Outline& expected = reference.face->glyph->outline;
        const auto character = static_cast<wchar_t>(code);
        if (FT_Outline_Get_Orientation(const_cast<FT_Outline*>(&expected)) ==
                FT_ORIENTATION_NONE &&
            expected.n_contours > 0) {
            EXPECT_THROW(font->Decompose(character), std::wstring);
            continue;
        }
        auto glyph = font->Decompose(character);
        ASSERT_NE(glyph, nullptr);
        const GlyphOutline& outline = *glyph->outline;

        ASSERT_EQ(outline.points.size(), static_cast<std::size_t>(expected.n_points));
        for (int i = 0; i < expected.n_points; ++i) {
            ASSERT_EQ(outline.points[i].x, static_cast<float>(expected.points[i].x)) << i;
            ASSERT_EQ(outline.points[i].y, static_cast<float>(expected.points[i].y)) << i;
        }
        ASSERT_EQ(outline.edges.size(), outline.points.size());
        ASSERT_EQ(outline.contourRanges.size(), 2 * static_cast<std::size_t>(expected.n_contours));
        ASSERT_EQ(outline.contourKinds.size(), static_cast<std::size_t>(expected.n_contours));
        std::int32_t first = 0;
        for (int k = 0; k < expected.n_contours; ++k) {
            const std::int32_t last = expected.contours[k];
            ASSERT_EQ(outline.contourRanges[2 * k], first);
            ASSERT_EQ(outline.contourRanges[2 * k + 1], last);
            for (std::int32_t e = first; e <= last; ++e) {
                ASSERT_EQ(outline.edges[e].start, outline.points[e]);
                ASSERT_EQ(outline.edges[e].end, outline.points[e == last ? first : e + 1]);
            }
            ASSERT_TRUE(outline.contourKinds[k] == 0 || outline.contourKinds[k] == 1);
            withHoles += outline.contourKinds[k] == 0 ? 1 : 0;
            first = last + 1;
        }
        EXPECT_EQ(outline.glyphWidth, reference.face->glyph->metrics.width);
        EXPECT_EQ(outline.horizontalAdvance, reference.face->glyph->metrics.horiAdvance);
        EXPECT_EQ(glyph->metrics->GetHorizontalAdvance(),
                  static_cast<float>(reference.face->glyph->metrics.horiAdvance));
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(withHoles, 10); // letters like o and A have their counters as holes
}

INSTANTIATE_TEST_SUITE_P(
    InstalledFonts, EveryCharacter,
    ::testing::Values(RealFontCase{"DejaVuSans24", VelquinTest::kDejaVuSans, 24},
                      RealFontCase{"DejaVuSans100", VelquinTest::kDejaVuSans, 100},
                      RealFontCase{"LeagueSpartanCff", VelquinTest::kLeagueSpartan, 24}),
    [](const ::testing::TestParamInfo<RealFontCase>& info) { return std::string(info.param.name); });

} // namespace
