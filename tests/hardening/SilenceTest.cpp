// The library prints nothing: over every character that the test fonts map,
// decomposing, meshing, cutting into segments and rendering leave standard
// output and standard error empty. Triangle prints unless it is kept quiet
// and fed clean input; FreeType prints nothing in a release build.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#include "CharacterMap.h"
#include "OutputCapture.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::OutputCapture;

namespace {

std::vector<wchar_t> MappedCharacters(const VFontFT& font)
{
    std::vector<wchar_t> characters;
    FT_Face face = VFontFTAccess::Impl(font)->face;
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(face)) {
        characters.push_back(static_cast<wchar_t>(mapped.code));
    }
    // Without a character map, codes are taken as glyph indices.
    if (face->charmap == nullptr) {
        for (FT_Long glyph = 0; glyph < face->num_glyphs && glyph < 0x10000; ++glyph) {
            characters.push_back(static_cast<wchar_t>(glyph));
        }
    }
    return characters;
}

// Everything the library does with one character.
void UseCharacter(VFontFT& font, wchar_t character)
{
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    try {
        std::shared_ptr<VFontChar> decomposed = font.Decompose(character);
        VFontFT::CharTo3DMesh(decomposed, 64.0f, vertices, indices);
        VFontFT::CharTo3DSegements(decomposed, 64.0f, vertices);
    } catch (const std::wstring&) {
        // Glyphs without an outline are reported, not printed.
    }
    font.CreateCharBitmap(character, 24, 24);
}

struct FontCase {
    const char* name;
    std::string path;
    int pixelHeight;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name << " at " << c.pixelHeight << " px"; }

class SilenceTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(SilenceTest, EveryCharacterOfTheFontLeavesStdoutAndStderrEmpty)
{
    const FontCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.path);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font = library.CreateFontFT(c.path.c_str(), 0, c.pixelHeight);
    ASSERT_NE(font, nullptr) << c.path;
    const std::vector<wchar_t> characters = MappedCharacters(*font);
    ASSERT_FALSE(characters.empty()) << c.path;

    std::string printed;
    {
        OutputCapture capture;
        for (wchar_t character : characters) {
            UseCharacter(*font, character);
        }
        printed = capture.Finish();
    }
    if (printed.empty()) {
        return;
    }
    // Name the first character that prints, on a fresh font (the first run
    // filled the cache).
    auto fresh = library.CreateFontFT(c.path.c_str(), 0, c.pixelHeight);
    for (wchar_t character : characters) {
        OutputCapture capture;
        UseCharacter(*fresh, character);
        const std::string text = capture.Finish();
        if (!text.empty()) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(character)
                          << " printed: " << text.substr(0, 400);
            return;
        }
    }
    ADD_FAILURE() << "the font's characters printed: " << printed.substr(0, 400);
}

// Every fixture font that opens, whatever its format.
std::vector<FontCase> FixtureFonts()
{
    static std::vector<std::string> names; // FontCase keeps a pointer to its name
    std::vector<FontCase> cases;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELQUIN_FIXTURE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.find(".py") == std::string::npos &&
            name != "empty.ttf" && name != "not-a-font.ttf") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    names.reserve(files.size());
    for (const auto& file : files) {
        std::string name = "fixture_" + file.filename().string();
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        names.push_back(name);
        cases.push_back(FontCase{names.back().c_str(), file.string(), 32});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SilenceTest, ::testing::ValuesIn(FixtureFonts()),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Fonts, SilenceTest,
    ::testing::Values(
        FontCase{"dejavu_sans", VelquinTest::kDejaVuSans, 32},
        FontCase{"league_spartan", VelquinTest::kLeagueSpartan, 32},
        FontCase{"texgyre_heros", VelquinTest::kTexGyreHeros, 48},
        FontCase{"inter_variable", VelquinTest::kInterVariable, 32},
        FontCase{"nimbus_sans_type1", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 32},
        FontCase{"terminus_pcf", "/usr/share/fonts/X11/misc/ter-u24n_unicode.pcf.gz", 24}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

} // namespace
