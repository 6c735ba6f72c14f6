// DecomposeSmooth's first call against Decompose's first call on the same
// characters: what flattening the curves adds to extracting the outline.
#include "BenchRegistry.h"
#include "SmoothFonts.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <memory>

namespace VelquinBench {
namespace {

// Each pass opens a new font (outside the timing), so that every call is the
// first for its character: load, flatten or copy, classify, cache insert.
template <class Call>
void FirstCalls(benchmark::State& state, const BenchFont& font, Call call)
{
    const std::vector<wchar_t>& characters = BenchCharacters(font);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened;
    for (auto _ : state) {
        state.PauseTiming();
        opened.reset(); // the previous pass's cache is freed untimed
        opened = OpenLibraryFont(library, font);
        state.ResumeTiming();
        const CountedPass counted;
        for (wchar_t character : characters) {
            benchmark::DoNotOptimize(call(*opened, character));
        }
    }
    SetItemsPerPass(state, static_cast<double>(characters.size()));
}

void SmoothFirstCall(benchmark::State& state, const BenchFont& font)
{
    FirstCalls(state, font, [](Velquin::VFontFT& opened, wchar_t character) {
        return opened.DecomposeSmooth(static_cast<char32_t>(character), kSmoothTolerance);
    });
}

void DecomposeFirstCall(benchmark::State& state, const BenchFont& font)
{
    FirstCalls(state, font, [](Velquin::VFontFT& opened, wchar_t character) {
        return opened.Decompose(character);
    });
}

const bool registered = [] {
    for (const BenchFont& font : SmoothFonts()) {
        RegisterPair("smooth_first", font, "library", SmoothFirstCall);
        RegisterPair("smooth_first", font, "bare", DecomposeFirstCall);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
