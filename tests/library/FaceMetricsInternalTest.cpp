/*
 * Opens each font twice at the same face index and pixel size, once through VFontLibraryFT and
 * once through ReferenceFace, and compares the record from GetFaceMetrics field by field with what
 * FreeType itself reports. Expected values are read from the FT_Face at run time, so a case needs
 * only a path, an index and a size. The cases mix scalable fonts, one face of a collection and
 * bitmap-only fonts, whose expectations differ.
 */
#include <velquin/VFaceMetrics.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <string>

using Velquin::VFaceMetrics;
using Velquin::VFontLibraryFT;
using VelquinTest::Fixture;

namespace {

struct MetricsCase {
    const char* name;
    std::string path;
    int faceIndex;
    int pixelWidth;
    int pixelHeight;
    bool installed; // a font from a Debian package, not a fixture
};

class FaceMetricsTest : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(FaceMetricsTest, EqualFreeTypesFaceAndSizeMetrics)
{
    const MetricsCase& c = GetParam();
    // An installed font has to pass this requirement first; a missing fixture instead fails at the
    // null check below.
    if (c.installed) {
        VELQUIN_REQUIRE_FONT(c.path);
    }
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path.c_str(), c.faceIndex, c.pixelWidth, c.pixelHeight);
    ASSERT_NE(font, nullptr);
    // The face index comes last here but second in CreateFontFT.
    VelquinTest::ReferenceFace reference(c.path.c_str(), c.pixelWidth, c.pixelHeight,
                                         c.faceIndex);
    ASSERT_NE(reference.face, nullptr);
    FT_Face face = reference.face;
    const FT_Size_Metrics& size = face->size->metrics;

    VFaceMetrics metrics = font->GetFaceMetrics();
    // FreeType may leave either name null, which the record has to show as an empty string.
    EXPECT_EQ(metrics.familyName, face->family_name ? face->family_name : "");
    EXPECT_EQ(metrics.styleName, face->style_name ? face->style_name : "");
    EXPECT_EQ(metrics.faceIndex, face->face_index);
    EXPECT_EQ(metrics.faceCount, face->num_faces);
    EXPECT_EQ(metrics.scalable, FT_IS_SCALABLE(face));
    EXPECT_EQ(metrics.unitsPerEm, FT_IS_SCALABLE(face) ? face->units_per_EM : 0);
    // Must stop the test on a mismatch, since the loop indexes fixedSizes by FreeType's count.
    ASSERT_EQ(metrics.fixedSizes.size(), static_cast<std::size_t>(face->num_fixed_sizes));
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        // Strike sizes are 26.6 fixed point, rounded to the nearest pixel: 864 (13.5 px) gives
        // (864 + 32) >> 6 = 14.
        EXPECT_EQ(metrics.fixedSizes[i].pixelWidth, (face->available_sizes[i].x_ppem + 32) >> 6);
        EXPECT_EQ(metrics.fixedSizes[i].pixelHeight, (face->available_sizes[i].y_ppem + 32) >> 6);
    }
    EXPECT_EQ(metrics.sizeAccepted, reference.sizeAccepted);
    EXPECT_EQ(metrics.pixelWidth, size.x_ppem);
    EXPECT_EQ(metrics.pixelHeight, size.y_ppem);
    // FreeType's 26.6 values are compared undivided, so the record counts in 64ths of a pixel: 16
    // px is 1024.0.
    EXPECT_EQ(metrics.ascender, static_cast<float>(size.ascender));
    EXPECT_EQ(metrics.descender, static_cast<float>(size.descender));
    EXPECT_EQ(metrics.lineHeight, static_cast<float>(size.height));
    if (FT_IS_SCALABLE(face)) {
        // Font units times the 16.16 scale give 64ths of a pixel: at 48 px and 2048 units per em
        // the scale is 1.5, so -200 units become -300.
        EXPECT_EQ(metrics.underlinePosition,
                  static_cast<float>(FT_MulFix(face->underline_position, size.y_scale)));
        EXPECT_EQ(metrics.underlineThickness,
                  static_cast<float>(FT_MulFix(face->underline_thickness, size.y_scale)));
        if (c.installed) { // the fixtures have no underline
            EXPECT_LT(metrics.underlinePosition, 0.0f);
            EXPECT_GT(metrics.underlineThickness, 0.0f);
        }
    } else {
        EXPECT_EQ(metrics.underlinePosition, 0.0f);
        EXPECT_EQ(metrics.underlineThickness, 0.0f);
    }
}

// The two strike cases differ only in height: 14 px is a strike of that font and 15 px is not, so
// sizeAccepted is compared in both states.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FaceMetricsTest,
    ::testing::Values(
        MetricsCase{"DejaVuSans48", VelquinTest::kDejaVuSans, 0, 0, 48, true},
        MetricsCase{"DejaVuSansWide", VelquinTest::kDejaVuSans, 0, 80, 20, true},
        MetricsCase{"TexGyreHerosCff", VelquinTest::kTexGyreHeros, 0, 0, 33, true},
        MetricsCase{"LeagueSpartan", VelquinTest::kLeagueSpartan, 0, 0, 17, true},
        MetricsCase{"CollectionFaceOne", Fixture("collection.ttc"), 1, 0, 40, false},
        MetricsCase{"BitmapStrike", Fixture("bitmap-strikes.ttf"), 0, 0, 14, false},
        MetricsCase{"BitmapRefusedSize", Fixture("bitmap-strikes.ttf"), 0, 0, 15, false},
        MetricsCase{"Bdf", Fixture("bitmap-mono.bdf"), 0, 0, 16, false}),
    [](const ::testing::TestParamInfo<MetricsCase>& info) { return info.param.name; });

} // namespace
