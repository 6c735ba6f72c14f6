#ifndef VELQUIN_BENCH_BENCHREGISTRY_H
#define VELQUIN_BENCH_BENCHREGISTRY_H

#include "BenchFonts.h"

#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELQUIN_BENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define VELQUIN_BENCH_TOGGLE_COLLECT() ((void)0)
#endif

namespace VelquinBench {

// Benchmarks are named "<pair>/<font>/<side>", side being "library" for the
// operation and "bare" for the dependency calls it cannot avoid (or "peer"
// for another library doing the same job); scripts/bench builds its table
// from these names. Every iteration is one pass over BenchCharacters(font);
// the counter "items" says how many calls (or edges) one pass makes, so that
// time per item = time per iteration / items.
template <class Function>
benchmark::internal::Benchmark* RegisterPair(const std::string& pair, const BenchFont& font,
                                             const std::string& side, Function function)
{
    return benchmark::RegisterBenchmark((pair + "/" + font.label + "/" + side).c_str(),
                                        [font, function](benchmark::State& state) {
                                            function(state, font);
                                        })
        ->Unit(benchmark::kMicrosecond);
}

// Marks the timed part of one pass for callgrind: run under
// valgrind --tool=callgrind --collect-atstart=no, only the instructions inside
// such scopes are counted (scripts/bench --instructions). Outside valgrind
// the marks are a few instructions per pass.
class CountedPass {
public:
    CountedPass() { VELQUIN_BENCH_TOGGLE_COLLECT(); }
    ~CountedPass() { VELQUIN_BENCH_TOGGLE_COLLECT(); }
    CountedPass(const CountedPass&) = delete;
    CountedPass& operator=(const CountedPass&) = delete;
};

inline void SetItemsPerPass(benchmark::State& state, double items)
{
    state.counters["items"] = items;
}

} // namespace VelquinBench

#endif
