// Glyphs where the single-channel field once broke its promise of 1/16
// pixel: beside a shallow self-crossing, a fold, or a sliver thinner than
// the flattening's tolerance. Each at 48 and 480 pixels against the dense
// exact outline.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ExactOutline.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr float kSpread = 8.0f;
constexpr double kBound = 1.0 / 16.0;

struct GlyphCase {
    const char* name;
    const char* path;
    const char* package;
    char32_t character;
    int pixelSize;
};

void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class ExactnessRegressionTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(ExactnessRegressionTest, WithinOneSixteenthPixel)
{
    const GlyphCase& c = GetParam();
    if (!VelquinTest::FileExists(c.path)) GTEST_SKIP() << c.path << " missing (Debian: " << c.package << ")";
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(c.path, 0, c.pixelSize);
    ASSERT_NE(font, nullptr);
    VelquinTest::ReferenceFace reference(c.path, 0, c.pixelSize);
    ASSERT_NE(reference.face, nullptr);
    const FT_UInt glyph = FT_Get_Char_Index(reference.face, c.character);
    ASSERT_NE(glyph, 0u);
    std::shared_ptr<Velquin::VDistanceField> field = font->CreateGlyphDistanceField(glyph, kSpread);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(FT_Load_Glyph(reference.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    const VelquinTest::DenseOutline dense = VelquinTest::Densify(reference.face->glyph->outline);
    const VelquinTest::WindingIndex winding(dense.edges);
    const std::vector<VelquinTest::Segment> boundary = VelquinTest::FilledBoundaryOf(dense.edges, winding);
    const VelquinTest::FieldCheck check = VelquinTest::CheckField(
        field->pixels, field->width, field->height, field->offsetX, field->offsetY, kSpread, boundary, winding, kBound);
    std::printf("%s: largest error %.4f px, %d pixels beyond 1/16 px\n", c.name, check.worst, check.failures);
    EXPECT_EQ(check.failures, 0) << check.first;
}

#define VELQUIN_CASES(name, path, package, character)                                                  \
    GlyphCase{name "At48", path, package, character, 48}, GlyphCase{name "At480", path, package, character, 480}

// The hieroglyph fonts draw many glyphs with the same strokes, so the same
// outline turns up in several of them.
#define VELQUIN_ANCIENT(font, character)                                                                 \
    VELQUIN_CASES(#font #character, "/usr/share/fonts/truetype/ancient-scripts/" #font "_hint.ttf",       \
                  "fonts-ancient-scripts", 0x##character)

INSTANTIATE_TEST_SUITE_P(
    Glyphs, ExactnessRegressionTest,
    ::testing::Values(
        // A three-point sliver contour.
        VELQUIN_CASES("KacstPenLamAlef", "/usr/share/fonts/truetype/kacst/KacstPen.ttf", "fonts-kacst", 0xFEF9),
        // Two hairline contours.
        VELQUIN_CASES("EBGaramondBoldThreeQuarters", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf",
                      "fonts-ebgaramond", 0xBE),
        // A contour that crosses itself at a shallow angle.
        VELQUIN_CASES("AmiriBoldSlantedR", "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-BoldSlanted.ttf",
                      "fonts-hosny-amiri", U'r'),
        VELQUIN_CASES("AbydosHieroglyph", "/usr/share/fonts/truetype/ancient-scripts/AbydosR_hint.ttf",
                      "fonts-ancient-scripts", 0x13167),
        // Thin spikes whose two sides cross just beside the tip: a fold that
        // the two chords meeting at the tip do not show.
        VELQUIN_ANCIENT(AbydosR, 1355E), VELQUIN_ANCIENT(AbydosR, 13560), VELQUIN_ANCIENT(AbydosR, 1389E),
        VELQUIN_ANCIENT(AbydosR, 13A19), VELQUIN_ANCIENT(AbydosR, 13AF3), VELQUIN_ANCIENT(AbydosR, 13BA8),
        VELQUIN_ANCIENT(AbydosR, 13D2D), VELQUIN_ANCIENT(AbydosR, 13F7B), VELQUIN_ANCIENT(AbydosR, 13188),
        VELQUIN_ANCIENT(AbydosR, 14B82), VELQUIN_ANCIENT(AbydosR, 14D0C), VELQUIN_ANCIENT(AbydosB, 1372A),
        VELQUIN_ANCIENT(AbydosB, 130D8), VELQUIN_ANCIENT(AbydosB, 14D63), VELQUIN_ANCIENT(AegyptusR, F3163),
        VELQUIN_ANCIENT(AegyptusR, F3165), VELQUIN_ANCIENT(AegyptusR, F34AB),
        VELQUIN_ANCIENT(AegyptusR, F3622), VELQUIN_ANCIENT(AegyptusR, F3735),
        VELQUIN_ANCIENT(AegyptusR, F37E9), VELQUIN_ANCIENT(AegyptusR, F3990),
        VELQUIN_ANCIENT(AegyptusR, F3C3B), VELQUIN_ANCIENT(AegyptusR, 13188),
        VELQUIN_ANCIENT(AegyptusR, F4413), VELQUIN_ANCIENT(AegyptusR, F463C),
        VELQUIN_ANCIENT(AegyptusR, F47EA), VELQUIN_ANCIENT(AegyptusB, F331F),
        VELQUIN_ANCIENT(AegyptusB, 130D8), VELQUIN_ANCIENT(AegyptusB, F4851),
        VELQUIN_ANCIENT(Gardiner, 130D8),
        // Thin spikes whose two sides leave the tip along one tangent and
        // do not cross: chords of equal steps either side can cross beside
        // the tip all the same, and the tip is thinner there than the
        // offset a filled side used to be tested at.
        VELQUIN_ANCIENT(AbydosR, 1347E), VELQUIN_ANCIENT(AegyptusR, F3052), VELQUIN_ANCIENT(Unidings, F7222),
        VELQUIN_ANCIENT(Unidings, F7422)),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

} // namespace
