#ifndef VELQUIN_FLATTEN_CHORDCOUNTS_H
#define VELQUIN_FLATTEN_CHORDCOUNTS_H

// How many chords a curve is cut into so that each lies within the tolerance
// of its piece of the curve; the flattening walk asks once per curve.
#include "flatten/OutlineFlattening.h"

#include <cmath>

namespace Velquin {
namespace Flattening {

// Chord counts are whole numbers far below this; the cap only keeps a
// corrupt outline's coordinates from asking for an unbounded count.
constexpr double kMostChords = 1 << 20;

// ceil(value), at least 1 (also for a NaN) and at most kMostChords, without
// a library call: below the cap the truncated value is raised by one where
// a fraction was cut off.
inline int ChordCount(double value)
{
    if (!(value > 0.0)) {
        return 1;
    }
    if (value >= kMostChords) {
        return static_cast<int>(kMostChords);
    }
    const int truncated = static_cast<int>(value);
    return truncated + (static_cast<double>(truncated) < value ? 1 : 0);
}

// Chord counts, as OutlineFlattening.h describes them (tolerance in the
// points' units).
// Quadratic, the count for |D|^2 = squaredSecondDifference: the least
// uniform one, as its piece over a parameter step 1/n has second difference
// D / n^2 and lies within |D| / (4 n^2) of its chord.
inline int QuadraticChordsAbove(double squaredSecondDifference, double tolerance)
{
    return ChordCount(std::sqrt(std::sqrt(squaredSecondDifference) / (4.0 * tolerance)));
}
int CubicChords(const FlatPoint (&p)[4], double tolerance);

} // namespace Flattening
} // namespace Velquin

#endif
