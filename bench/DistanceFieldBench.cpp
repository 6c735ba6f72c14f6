// CreateCharDistanceField against FreeType's own distance-field renderers:
// `sdf` (from the outline) and `bsdf` (from the rendered coverage bitmap),
// every printable ASCII character at 48 px with a spread of 8.
#include "BenchRegistry.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include FT_MODULE_H

#include <string>
#include <memory>

namespace VelquinBench {
namespace {

constexpr int kSpread = 8;

// DejaVu Sans and TeX Gyre Termes, where installed.
std::vector<BenchFont> DistanceFieldFonts()
{
    std::vector<BenchFont> fonts;
    for (const BenchFont& font : InstalledFonts()) {
        const std::string label = font.label;
        if (label == "DejaVuSans" || label == "TeXGyreTermes") fonts.push_back(font);
    }
    return fonts;
}

// Printable ASCII less the space, which has no outline to measure.
const std::vector<wchar_t>& AsciiCharacters()
{
    static const std::vector<wchar_t> characters = [] {
        std::vector<wchar_t> list;
        for (wchar_t c = 33; c < 127; ++c) list.push_back(c);
        return list;
    }();
    return characters;
}

void Library(benchmark::State& state, const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    const Velquin::VFontFT& handle = *opened;
    for (auto _ : state) {
        const CountedPass counted;
        for (wchar_t character : AsciiCharacters()) {
            benchmark::DoNotOptimize(handle.CreateCharDistanceField(character, kSpread));
        }
    }
    SetItemsPerPass(state, static_cast<double>(AsciiCharacters().size()));
}

void SetSpread(const char* module)
{
    FT_Int spread = kSpread;
    if (FT_Property_Set(BareLibrary(), module, "spread", &spread) != 0) {
        Fail("FT_Property_Set(spread) failed", module);
    }
}

// One of FreeType's distance-field renderers over the characters: `sdf`
// when the glyph is loaded as an outline, `bsdf` when FT_LOAD_RENDER has
// made it a coverage bitmap first.
void BareRenderer(benchmark::State& state, const BenchFont& font, const char* module, FT_Int32 loadFlags)
{
    SetSpread(module);
    FaceHandle face = OpenBareFace(font);
    for (auto _ : state) {
        const CountedPass counted;
        for (wchar_t character : AsciiCharacters()) {
            if (FT_Load_Char(face.get(), static_cast<FT_ULong>(character), loadFlags) != 0 ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) {
                Fail("FreeType's distance-field render failed", font.path);
            }
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    SetItemsPerPass(state, static_cast<double>(AsciiCharacters().size()));
}

void BareSdf(benchmark::State& state, const BenchFont& font)
{
    BareRenderer(state, font, "sdf", FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
}

void BareBsdf(benchmark::State& state, const BenchFont& font)
{
    BareRenderer(state, font, "bsdf", FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
}

const bool registered = [] {
    for (const BenchFont& font : DistanceFieldFonts()) {
        RegisterPair("sdf", font, "library", Library);
        RegisterPair("sdf", font, "bare", BareSdf);
        RegisterPair("sdf_bsdf", font, "peer", BareBsdf);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
