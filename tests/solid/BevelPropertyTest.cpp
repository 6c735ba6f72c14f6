// Every character of a TrueType, a CFF and a variable font (whose contours
// overlap) made a bevelled solid at no bevel, a small one and one wider than
// the thinnest stems, and checked: closed by positions, unit normals, each
// half facing out along z and covering the filled area exactly once (so that
// neither half can cross itself, and the walls stand on the region's
// boundary between them), and a positive volume.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "BevelTestSupport.h"
#include "CharacterMap.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Velquin;

namespace {

struct SweepCase {
    const char* name;
    const char* path;
    float bevelWidth; // pixels
};

void PrintTo(const SweepCase& sweep, std::ostream* os) { *os << sweep.name; }

constexpr int kPixelSize = 24;
constexpr float kTolerance = 0.25f;

class BevelEveryCharacter : public testing::TestWithParam<SweepCase> {};

TEST_P(BevelEveryCharacter, IsClosedAndEachHalfAHeightField)
{
    const SweepCase& sweep = GetParam();
    VELQUIN_REQUIRE_FONT(sweep.path);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(sweep.path, 0, kPixelSize);
    ASSERT_TRUE(face);
    const VelquinTest::ReferenceFace reference(sweep.path, 0, kPixelSize);
    ASSERT_NE(reference.face, nullptr);

    // Output units are pixels; the solid a quarter of the size deep, each
    // bevel reaching a quarter of the way.
    VSolidStyle style;
    style.depth = kPixelSize / 4.0f;
    style.bevelWidth = sweep.bevelWidth;
    style.bevelDepth = sweep.bevelWidth > 0.0f ? style.depth / 4.0f : 0.0f;
    std::size_t solids = 0, failed = 0, touching = 0;
    std::ostringstream failures;
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        std::shared_ptr<VFontChar> record;
        try {
            record = face->DecomposeSmooth(mapped.code, kTolerance);
        } catch (const std::wstring&) {
            continue; // not an outline glyph
        }
        if (!record || !record->outline || record->outline->points.empty()) {
            continue;
        }
        const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(record, 64.0f, style);
        solids += check.mesh.positions.size() > 1 ? 1 : 0;
        touching += check.edgesRunTwice > 0 ? 1 : 0;
        if (!check.problem.empty() && ++failed <= 10) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(mapped.code));
            failures << "  " << code << ": " << check.problem << "\n";
        }
    }
    std::printf("%s: %zu solids, %zu with edges run along twice (regions touching)\n", sweep.name, solids, touching);
    EXPECT_GT(solids, 0u);
    EXPECT_EQ(failed, 0u) << "of " << solids << " solids:\n" << failures.str();
}

// A small bevel: a tenth of a pixel at 24 px. A wide one: 1.5 pixels, more
// than half of every font's hairlines and thin stems at 24 px (Termes's
// hairlines are about a pixel, DejaVu Sans's stems about 2.5).
INSTANTIATE_TEST_SUITE_P(
    Fonts, BevelEveryCharacter,
    testing::Values(SweepCase{"DejaVuSansNoBevel", VelquinTest::kDejaVuSans, 0.0f},
                    SweepCase{"DejaVuSansSmall", VelquinTest::kDejaVuSans, 0.1f},
                    SweepCase{"DejaVuSansWide", VelquinTest::kDejaVuSans, 1.5f},
                    SweepCase{"TermesNoBevel", VelquinTest::kTexGyreTermes, 0.0f},
                    SweepCase{"TermesSmall", VelquinTest::kTexGyreTermes, 0.1f},
                    SweepCase{"TermesWide", VelquinTest::kTexGyreTermes, 1.5f},
                    SweepCase{"InterNoBevel", VelquinTest::kInterVariable, 0.0f},
                    SweepCase{"InterSmall", VelquinTest::kInterVariable, 0.1f},
                    SweepCase{"InterWide", VelquinTest::kInterVariable, 1.5f}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

} // namespace
