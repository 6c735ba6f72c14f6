// CreateCharBitmap against the bare FreeType render and glyph copy it wraps.
#include "BenchRegistry.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include FT_GLYPH_H

#include <memory>

namespace VelquinBench {
namespace {

void CreateCharBitmap(benchmark::State& state, const BenchFont& font)
{
    // The character list and the font are ready before the loop, so neither is part of a timed
    // pass.
    const std::vector<wchar_t>& characters = BenchCharacters(font);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    const Velquin::VFontFT& handle = *opened;
    for (auto _ : state) {
        // Lives for one loop body, so its constructor and destructor toggle collection around a
        // single pass.
        const CountedPass counted;
        for (wchar_t character : characters) {
            benchmark::DoNotOptimize(handle.CreateCharBitmap(character, 0, 0));
        }
    }
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

void BareRender(benchmark::State& state, const BenchFont& font)
{
    const std::vector<wchar_t>& characters = BenchCharacters(font);
    FaceHandle face = OpenBareFace(font);
    FT_Face bare = face.get();
    for (auto _ : state) {
        const CountedPass counted;
        for (wchar_t character : characters) {
            // Loads and renders in one call. The result sits in the face's glyph slot, which the
            // next load overwrites.
            if (FT_Load_Char(bare, static_cast<FT_ULong>(character), FT_LOAD_RENDER) != 0) {
                continue; // CreateCharBitmap returns null here after the same call
            }
            // FT_Get_Glyph makes a separate glyph object from the slot. This loop owns it and must
            // release it, or memory would grow with each pass.
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(bare->glyph, &glyph) == 0) {
                benchmark::DoNotOptimize(glyph);
                FT_Done_Glyph(glyph);
            }
        }
    }
    // Characters that failed to load still count, so both sides divide their time by the same
    // number.
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("bitmap", font, "library", CreateCharBitmap);
        RegisterPair("bitmap", font, "bare", BareRender);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
