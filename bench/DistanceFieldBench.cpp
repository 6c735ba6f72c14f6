// CreateCharDistanceField against FreeType's own distance-field renderers:
// `sdf` (from the outline) and `bsdf` (from the rendered coverage bitmap),
// every printable ASCII character at 48 px with a spread of 8. The
// multi-channel field against the single-channel one (spread 4), and quads
// for laid-out text from an atlas that holds its glyphs.
#include "BenchRegistry.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VGlyphAtlas.h>

#include FT_MODULE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

// The glyph indices of the printable ASCII characters.
std::vector<unsigned int> AsciiGlyphs(const BenchFont& font)
{
    FaceHandle face = OpenBareFace(font);
    std::vector<unsigned int> glyphs;
    for (wchar_t character : AsciiCharacters()) {
        glyphs.push_back(FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(character)));
    }
    return glyphs;
}

constexpr float kMultiChannelSpread = 4.0f;

void FieldOfType(benchmark::State& state, const BenchFont& font, Velquin::VDistanceFieldType type)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    const Velquin::VFontFT& handle = *opened;
    const std::vector<unsigned int> glyphs = AsciiGlyphs(font);
    for (auto _ : state) {
        const CountedPass counted;
        for (unsigned int glyph : glyphs) {
            benchmark::DoNotOptimize(handle.CreateGlyphDistanceField(glyph, kMultiChannelSpread, type));
        }
    }
    SetItemsPerPass(state, static_cast<double>(glyphs.size()));
}

void Msdf(benchmark::State& state, const BenchFont& font)
{
    FieldOfType(state, font, Velquin::VDistanceFieldType::Msdf);
}

void Sdf(benchmark::State& state, const BenchFont& font)
{
    FieldOfType(state, font, Velquin::VDistanceFieldType::Sdf);
}

const std::string kParagraph =
    "Typography is the art and technique of arranging type to make written language legible, "
    "readable and appealing when displayed. AVATAR, WAVE, To, Ty and Yo are kerned; office, fluffy and "
    "affine take ligatures where the font has them. Sphinx of black quartz, judge my vow.";

// PlaceText on an atlas that holds the paragraph's glyphs already: the cost
// a frame pays per glyph. Against it, the least any such call does: one pass
// over the glyphs writing a quad each from a table lookup.
void PlaceText(benchmark::State& state, const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    const Velquin::VTextLayout layout = opened->LayOutText(kParagraph);
    Velquin::VGlyphAtlas atlas(opened, static_cast<int>(layout.pixelSize), Velquin::VGlyphAtlasKind::Msdf,
                               kMultiChannelSpread, 1024, 1024, 2);
    // The first call renders the glyphs; the next ones take glibc's one-time
    // tidying of the small blocks that rendering freed (the first large
    // allocation after them merges them, the next sorts them into bins),
    // which a frame loop pays once, not every frame. The counted pass is the
    // steady state, each call's vector taking the block the last one freed.
    for (int warmUp = 0; warmUp < 4; ++warmUp) atlas.PlaceText(layout);
    for (auto _ : state) {
        const CountedPass counted;
        benchmark::DoNotOptimize(atlas.PlaceText(layout));
    }
    SetItemsPerPass(state, static_cast<double>(layout.glyphs.size()));
}

void BareQuads(benchmark::State& state, const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    const Velquin::VTextLayout layout = opened->LayOutText(kParagraph);
    unsigned int largest = 0;
    for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) largest = std::max(largest, glyph.glyphIndex);
    const std::vector<Velquin::VAtlasGlyph> table(largest + 1);
    for (auto _ : state) {
        const CountedPass counted;
        std::vector<Velquin::VGlyphQuad> quads(layout.glyphs.size());
        for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
            const Velquin::VLaidOutGlyph& laid = layout.glyphs[k];
            const Velquin::VAtlasGlyph& glyph = table[laid.glyphIndex];
            const float x0 = laid.x / 64 + glyph.offsetX, y0 = laid.y / 64 + glyph.offsetY;
            quads[k] = {k, glyph.page, x0, y0, x0 + static_cast<float>(glyph.width),
                        y0 + static_cast<float>(glyph.height), glyph.u0, glyph.v0, glyph.u1, glyph.v1};
        }
        benchmark::DoNotOptimize(quads.data());
    }
    SetItemsPerPass(state, static_cast<double>(layout.glyphs.size()));
}

const bool registered = [] {
    for (const BenchFont& font : DistanceFieldFonts()) {
        RegisterPair("sdf", font, "library", Library);
        RegisterPair("sdf", font, "bare", BareSdf);
        RegisterPair("sdf_bsdf", font, "peer", BareBsdf);
    }
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("msdf", font, "library", Msdf);
        RegisterPair("msdf", font, "bare", Sdf);
        RegisterPair("place_text", font, "library", PlaceText);
        RegisterPair("place_text", font, "bare", BareQuads);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
