#ifndef VELQUIN_FLATTEN_OUTLINEFLATTENING_H
#define VELQUIN_FLATTEN_OUTLINEFLATTENING_H

#include <cstddef>
#include <vector>

// FreeType's outline record, declared here so that users of the flattening
// need no FreeType headers.
struct FT_Outline_;

namespace Velquin {

struct FlatPoint { double x; double y; };            // 26.6 units as double (64 = 1 px), y up

struct FlatOutline {
    std::vector<FlatPoint> points;                    // every contour's points in order
    std::vector<std::size_t> contourEnds;             // one past the last point of each contour;
                                                      // each contour is closed implicitly
    std::vector<bool> onCurve;                         // per point: an on-curve point of the source
};

// Flattens FreeType's outline (curves exact, as FT_Outline_Decompose walks them: implied on-curve
// midpoints produced) so that every chord lies within `tolerance` (26.6 units) of its curve, with
// as few chords as a sound test allows. Points are not rounded. One contour per FreeType contour,
// one-point contours kept. `out` is replaced.
//
// Details:
// - onCurve is true for the end points of FreeType's segments: the outline's
//   own on-curve points and the midpoints it implies between two quadratic
//   control points. Chord points added along a curve have false.
// - A contour's closing point is not repeated at its end, so a one-point
//   contour gives one point, and a contour that returns by a line to its
//   start gives its corners once each.
// - Each curve is cut into equal parameter steps. Quadratic P0 P1 P2: n =
//   ceil(sqrt(|P0 - 2 P1 + P2| / (4 tolerance))), which is the least uniform
//   count. Cubic: from Wang's bound down, while the deviation of every piece
//   from its chord, bounded from the piece's own control points, stays
//   within tolerance. Both ways round: every point of a chord is within
//   tolerance of its curve piece too.
// - endHalvings > 0: the first and the last step of every curve halved that
//   many times more (chords 1/2, 1/4, ... of a step towards each end), also
//   for a quadratic that one chord would do. Where two curves leave a point
//   along one tangent (the tip of a thin spike), the chords of equal steps
//   either side can cross where the curves do not, as far from the tip as
//   a step reaches; ever shorter chords towards the ends keep that within
//   the last of them.
// - Throws std::invalid_argument for a tolerance that is not finite and
//   positive or a negative endHalvings, and std::runtime_error for an outline FreeType refuses to walk
//   (contour ends out of order, a contour starting at a cubic control
//   point); `out` is then unspecified.
void FlattenOutline(const FT_Outline_& outline, double tolerance, FlatOutline& out, int endHalvings = 0);

} // namespace Velquin

#endif
