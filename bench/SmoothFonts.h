#ifndef VELQUIN_BENCH_SMOOTHFONTS_H
#define VELQUIN_BENCH_SMOOTHFONTS_H

#include "BenchFonts.h"

#include <vector>

namespace VelquinBench {

// The tolerance of the smooth-outline benchmarks, in pixels at kPixelHeight.
constexpr float kSmoothTolerance = 0.25f;

// InstalledFonts() and TeX Gyre Termes (CFF, a serif with many curves), where
// installed.
const std::vector<BenchFont>& SmoothFonts();

} // namespace VelquinBench

#endif
