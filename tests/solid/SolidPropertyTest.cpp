// Every character of a TrueType, a CFF and a variable font (whose contours
// overlap) made solid and checked: caps equal to CharTo3DMesh's triangles,
// closed by positions, outward, normals of unit length on the outer side of
// their faces, and a volume of the filled area times the depth.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "CharacterMap.h"
#include "ReferenceFace.h"
#include "SolidTestSupport.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Velquin;

namespace {

struct FontCase {
    const char* name;
    std::string path;
    int pixelSize;
    float divisor; // a power of two keeps the mesh's positions apart; others may join some
    float smoothTolerance = 0.0f; // pixels: DecomposeSmooth's records; 0 for Decompose's
};

void PrintTo(const FontCase& font, std::ostream* os) { *os << font.name << " at " << font.pixelSize << " px"; }

class SolidEveryCharacter : public testing::TestWithParam<FontCase> {};

TEST_P(SolidEveryCharacter, IsClosedOutwardAndOfTheFilledVolume)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(font.path.c_str(), 0, font.pixelSize);
    ASSERT_TRUE(face);

    std::size_t solids = 0;
    std::size_t failed = 0;
    std::ostringstream failures;
    const VelquinTest::ReferenceFace reference(font.path.c_str(), 0, font.pixelSize);
    ASSERT_NE(reference.face, nullptr);
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        if (mapped.code > 0xFFFF) {
            continue; // beyond what wchar_t holds everywhere
        }
        const auto character = static_cast<wchar_t>(mapped.code);
        std::shared_ptr<VFontChar> record;
        try {
            record = font.smoothTolerance > 0.0f ? face->DecomposeSmooth(character, font.smoothTolerance)
                                                 : face->Decompose(character);
        } catch (const std::wstring&) {
            continue; // not an outline glyph
        }
        if (!record || !record->outline || record->outline->points.empty()) {
            continue;
        }
        // A depth of a quarter of the size.
        const VelquinTest::SolidCheck check =
            VelquinTest::CheckSolid(record, font.divisor, font.pixelSize * 16.0f / font.divisor, 30.0f);
        solids += check.triangleCount > 0 ? 1 : 0;
        if (!check.problem.empty() && ++failed <= 10) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            failures << "  " << code << ": " << check.problem << "\n";
        }
    }
    EXPECT_GT(solids, 0u);
    EXPECT_EQ(failed, 0u) << "of " << solids << " solids:\n" << failures.str();
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, SolidEveryCharacter,
    testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, 48, 64.0f},
                    FontCase{"TexGyreHerosCff", VelquinTest::kTexGyreHeros, 48, 64.0f},
                    FontCase{"TexGyreHerosCffDivisor3", VelquinTest::kTexGyreHeros, 48, 3.0f},
                    FontCase{"InterVariable", VelquinTest::kInterVariable, 48, 64.0f},
                    // Flattened curves: many more points, joints of a few degrees.
                    FontCase{"DejaVuSansSmooth", VelquinTest::kDejaVuSans, 24, 64.0f, 0.1f},
                    FontCase{"InterVariableSmooth", VelquinTest::kInterVariable, 24,
                             64.0f, 0.1f}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// The medium shade is a checkerboard of squares that touch at their corners
// (63 such points in DejaVu Sans): there several boundary loops meet at one
// point, and the solid stays closed with the wall edge through each such
// point run along once per loop. The light and dark shades, beside it, have
// none.
TEST(SolidShadeCharacters, StayClosedWhereRegionsTouchAtOnePoint)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_TRUE(face);
    for (const wchar_t shade : {L'\u2591', L'\u2592', L'\u2593'}) {
        const VelquinTest::SolidCheck check = VelquinTest::CheckSolid(face->Decompose(shade), 64.0f, 12.0f, 30.0f);
        EXPECT_EQ(check.problem, "") << static_cast<unsigned>(shade);
        EXPECT_EQ(check.touchingPoints, shade == L'\u2592' ? 63u : 0u) << static_cast<unsigned>(shade);
    }
}

} // namespace
