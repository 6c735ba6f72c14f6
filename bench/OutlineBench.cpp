// Decompose against the FreeType load that it performs, on the first call
// for each character (a fresh font) and on a warm cache.
#include "BenchRegistry.h"
#include "FirstCalls.h"

#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include FT_OUTLINE_H

#include <memory>
#include <unordered_map>

namespace VelquinBench {
namespace {

// Every Decompose is the first call for its character: load, copy,
// classify, cache insert.
void DecomposeFirstCall(benchmark::State& state, const BenchFont& font)
{
    FirstCalls(state, font, [](Velquin::VFontFT& opened, wchar_t character) {
        return opened.Decompose(character);
    });
}

// The same FreeType work on a bare face, also opened anew for each pass.
void BareOutlineLoad(benchmark::State& state, const BenchFont& font)
{
    const std::vector<wchar_t>& characters = BenchCharacters(font);
    FaceHandle face;
    for (auto _ : state) {
        state.PauseTiming();
        face.reset();
        face = OpenBareFace(font);
        state.ResumeTiming();
        const CountedPass counted;
        FT_Face bare = face.get();
        for (wchar_t character : characters) {
            const FT_UInt index = FT_Get_Char_Index(bare, static_cast<FT_ULong>(character));
            if (FT_Load_Glyph(bare, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                Fail("FT_Load_Glyph failed", font.path);
            }
            benchmark::DoNotOptimize(FT_Outline_Get_Orientation(&bare->glyph->outline));
        }
    }
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

// The characters of printable ASCII that the font has: the working set of
// ordinary text, small enough to stay in the processor's caches.
std::vector<wchar_t> AsciiCharacters(const BenchFont& font)
{
    std::vector<wchar_t> ascii;
    for (wchar_t character : BenchCharacters(font)) {
        if (character < 127) {
            ascii.push_back(character);
        }
    }
    return ascii;
}

// Every character already cached: a hash lookup and a shared-pointer copy
// (and its release) per call, through the public handle.
void DecomposeWarmCache(benchmark::State& state, const std::vector<wchar_t>& characters,
                        const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    for (wchar_t character : characters) {
        opened->Decompose(character);
    }
    Velquin::VFontFT& handle = *opened;
    for (auto _ : state) {
        const CountedPass counted;
        for (wchar_t character : characters) {
            benchmark::DoNotOptimize(handle.Decompose(character));
        }
    }
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

// The floor for a cache hit: the same lookup and copy on the font's own
// cache map, with no handle and no space test in between.
void BareCacheLookup(benchmark::State& state, const std::vector<wchar_t>& characters,
                     const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    for (wchar_t character : characters) {
        opened->Decompose(character);
    }
    const std::unordered_map<wchar_t, std::shared_ptr<Velquin::VFontChar>>& map =
        Velquin::VFontFTAccess::Impl(*opened)->glyphCache;
    for (auto _ : state) {
        const CountedPass counted;
        for (wchar_t character : characters) {
            auto found = map.find(character);
            std::shared_ptr<Velquin::VFontChar> copy =
                found != map.end() ? found->second : nullptr;
            benchmark::DoNotOptimize(copy);
        }
    }
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

void DecomposeWarmAll(benchmark::State& state, const BenchFont& font)
{
    DecomposeWarmCache(state, BenchCharacters(font), font);
}

void BareLookupAll(benchmark::State& state, const BenchFont& font)
{
    BareCacheLookup(state, BenchCharacters(font), font);
}

void DecomposeWarmAscii(benchmark::State& state, const BenchFont& font)
{
    DecomposeWarmCache(state, AsciiCharacters(font), font);
}

void BareLookupAscii(benchmark::State& state, const BenchFont& font)
{
    BareCacheLookup(state, AsciiCharacters(font), font);
}

const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("decompose_first", font, "library", DecomposeFirstCall);
        RegisterPair("decompose_first", font, "bare", BareOutlineLoad);
        RegisterPair("decompose_cached", font, "library", DecomposeWarmAll);
        RegisterPair("decompose_cached", font, "bare", BareLookupAll);
        RegisterPair("decompose_cached_ascii", font, "library", DecomposeWarmAscii);
        RegisterPair("decompose_cached_ascii", font, "bare", BareLookupAscii);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
