// Every character of real fonts and of the fixture fonts, meshed and checked
// against its outline: indices name appended vertices, triangles run
// counter-clockwise with positive area, and together they cover exactly the
// area that the contours fill by the non-zero winding rule.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "CharacterMap.h"
#include "MeshTestSupport.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Velquin;

namespace {

// The character codes (16-bit) that the font's character map holds.
std::vector<wchar_t> MappedCharacters(const char* path)
{
    std::vector<wchar_t> characters;
    // Only the character map is read, so the size has no influence on the result.
    const VelquinTest::ReferenceFace reference(path, 0, 16);
    // An empty list makes the test fail later, where it expects at least one meshed character.
    if (reference.face == nullptr) {
        return characters;
    }
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        // Where wchar_t has 16 bits, a higher code would be cut to a different character: 0x1D400
        // would become 0xD400.
        if (mapped.code <= 0xFFFF) {
            characters.push_back(static_cast<wchar_t>(mapped.code));
        }
    }
    return characters;
}

// Pads to four digits, so 0x41 gives U+0041. Even eight digits fit the buffer with the prefix and
// the terminator.
std::string Hex(wchar_t character)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

struct FontCase {
    const char* name;
    std::string path;
    int pixelSize;
};

// googletest finds this by argument-dependent lookup and prints it instead of the raw bytes of the
// parameter.
void PrintTo(const FontCase& font, std::ostream* os) { *os << font.name << " at " << font.pixelSize << " px"; }

class MeshEveryCharacter : public testing::TestWithParam<FontCase> {};

TEST_P(MeshEveryCharacter, CoversExactlyTheFilledArea)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(font.path.c_str(), 0, font.pixelSize);
    ASSERT_TRUE(face);

    std::size_t meshed = 0;
    std::size_t failed = 0;
    std::ostringstream failures;
    for (const wchar_t character : MappedCharacters(font.path.c_str())) {
        std::shared_ptr<VFontChar> record;
        try {
            record = face->Decompose(character);
        } catch (const std::wstring&) {
            continue; // not an outline glyph: nothing to mesh
        }
        // Characters such as a space have no points. CharTo3DMesh returns false for them, so
        // checking them would count as failures.
        if (!record || !record->outline || record->outline->points.empty()) {
            continue;
        }
        ++meshed;
        const VelquinTest::MeshCheck check = VelquinTest::CheckMesh(record);
        // The counter goes up only when a check fails, because && stops early otherwise. All
        // failures are counted but just the first ten are described: with 25, ten are listed and
        // the message still says 25.
        if (!check.ok && ++failed <= 10) {
            failures << "  " << Hex(character) << ": " << check.problem << "\n";
        }
    }
    // Without this, a font whose characters were all skipped would pass with nothing checked.
    EXPECT_GT(meshed, 0u);
    EXPECT_EQ(failed, 0u) << "of " << meshed << " characters:\n" << failures.str();
}

// The rows cover TrueType and CFF outlines. DejaVu Sans runs at two sizes under two names, since
// the name becomes the test's suffix and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Fonts, MeshEveryCharacter,
    testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, 48},
                    FontCase{"DejaVuSansSmall", VelquinTest::kDejaVuSans, 12},
                    FontCase{"LeagueSpartanCff", VelquinTest::kLeagueSpartan, 48},
                    FontCase{"TexGyreHerosCff", VelquinTest::kTexGyreHeros, 48},
                    FontCase{"InterVariable", VelquinTest::kInterVariable, 48},
                    FontCase{"GeometryFixture", VelquinTest::Fixture("geometry.ttf"), 16},
                    FontCase{"GeometryCffFixture", VelquinTest::Fixture("geometry-cff.otf"), 16},
                    FontCase{"SimpleFixture", VelquinTest::Fixture("simple.ttf"), 16},
                    FontCase{"ToolFaultsFixture", VelquinTest::Fixture("tool-faults.ttf"), 16},
                    FontCase{"BlocksFixture", VelquinTest::Fixture("velquin-blocks.ttf"), 16},
                    FontCase{"BitmapShapesFixture", VelquinTest::Fixture("bitmap-shapes.ttf"), 16}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
