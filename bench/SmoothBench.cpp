// DecomposeSmooth's first call against Decompose's first call on the same
// characters: what flattening the curves adds to extracting the outline.
#include "BenchRegistry.h"
#include "FirstCalls.h"
#include "SmoothTolerance.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <memory>

namespace VelquinBench {
namespace {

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
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("smooth_first", font, "library", SmoothFirstCall);
        RegisterPair("smooth_first", font, "bare", DecomposeFirstCall);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
