#ifndef VELQUIN_BENCH_SMOOTHTOLERANCE_H
#define VELQUIN_BENCH_SMOOTHTOLERANCE_H

namespace VelquinBench {

// The tolerance of the smooth-outline benchmarks, in pixels at kPixelHeight.
constexpr float kSmoothTolerance = 0.25f;

} // namespace VelquinBench

#endif
