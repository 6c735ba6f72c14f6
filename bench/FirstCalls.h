#ifndef VELQUIN_BENCH_FIRSTCALLS_H
#define VELQUIN_BENCH_FIRSTCALLS_H

#include "BenchRegistry.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <memory>

namespace VelquinBench {

// Each pass opens a new font (outside the timing), so that every call(font,
// character) is the first for its character: load, copy or flatten,
// classify, cache insert.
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

} // namespace VelquinBench

#endif
