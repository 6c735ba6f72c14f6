#ifndef VELQUIN_DISTANCEFIELD_DISTANCERASTER_H
#define VELQUIN_DISTANCEFIELD_DISTANCERASTER_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velquin {

// Bytes a pixel of output and working memory together: a field of more
// pixels than PTRDIFF_MAX / this could not be addressed.
constexpr std::size_t kSingleChannelBytesPerPixel = 4;
constexpr std::size_t kMultiChannelBytesPerPixel = 64;

// Throws std::invalid_argument, naming the operation, for a spread (pixels)
// that is not more than 0 and at most 256.
inline void CheckSpread(const char* operation, float spread)
{
    constexpr float kMaximumSpread = 256.0f;
    if (!(spread > 0.0f && spread <= kMaximumSpread)) {
        throw std::invalid_argument(std::string(operation) +
                                    ": the spread must be more than 0 and at most 256 pixels");
    }
}

// Closed polygons in pixels (doubles, y up): contour k runs over the points
// [contourEnds[k - 1], contourEnds[k]) and closes back to its first point.
// onCurve, empty or one per point, marks the points where the source's
// segments meet (the only places a flattened curve can have a corner).
struct DistancePolygon {
    struct Point { double x; double y; };
    std::vector<Point> points;
    std::vector<std::size_t> contourEnds;
    std::vector<bool> onCurve;
};

// The pixel grid a field is sampled on: pixel (i, j) has its centre at
// (originX + i + 0.5, originY + j + 0.5), j counted from the bottom.
struct DistanceGrid {
    double originX = 0.0;
    double originY = 0.0;
    int width = 0;
    int height = 0;
    double spread = 1.0; // pixels, > 0
};

// One edge of the filled region's boundary: a piece of a polygon edge with
// the filled area on exactly one side, in the edge's own direction.
// fillLeft: the filled side is left of a to b. jointA and jointB: the end is
// where a source segment ends or where the piece was cut against another
// edge, so the boundary may turn a corner there.
struct BoundaryPiece {
    double ax, ay, bx, by;
    bool fillLeft;
    bool jointA, jointB;
};

// The pieces of the polygon's edges that bound its filled region under the
// non-zero rule. Edges of contours that cross, touch or overlap others are
// cut where they meet, and a piece is kept only when the winding number is
// zero on one side of it and not on the other: edges inside another filled
// contour, and pairs of edges that cancel, give no piece. Zero-length edges
// and one-point contours are dropped. `out` is replaced. With crossingSines,
// that gets per contour the smallest sine of the angle at which an edge of it
// crosses or touches an edge it does not follow on from (1 where none does):
// there a crossing point moves by the flattening's error over that sine.
// Edges that do not meet but come within `touching` pixels of each other
// count as touching at the sine 0, and so does a contour that turns back at a
// spike so sharp that curves within touching / 2 of its two edges could meet
// beside the tip.
void FilledBoundary(const DistancePolygon& polygon, std::vector<BoundaryPiece>& out,
                    std::vector<double>* crossingSines = nullptr, double touching = 0.0);

// Writes grid.width * grid.height bytes, bottom row first, into `pixels`
// (replaced): 128 + 127 * d / spread rounded, clamped to 1..255, where d is
// the distance from the pixel's centre to the nearest boundary piece of the
// filled region, positive where the centre's winding number is not zero.
// Each boundary piece touches only the pixels within the spread of it, so a
// pixel meets only the pieces near it. Working memory beyond the output: at
// most 3 bytes a pixel (the squared distances in bands of rows, the inside
// mask), and what the outline's size needs. Throws std::bad_alloc when memory
// runs out.
void RasteriseDistanceField(const DistancePolygon& polygon, const DistanceGrid& grid,
                            std::vector<std::uint8_t>& pixels);
// The same from the boundary FilledBoundary gave for the polygon.
void RasteriseDistanceField(const DistancePolygon& polygon, const std::vector<BoundaryPiece>& boundary,
                            const DistanceGrid& grid, std::vector<std::uint8_t>& pixels);

// A pixel index from a coordinate, clamped before the conversion so that a
// piece far off the grid converts no out-of-range double.
inline int Clamped(double value, int low, int high)
{
    return static_cast<int>(std::min(static_cast<double>(high), std::max(static_cast<double>(low), value)));
}

// The pixels a piece can reach within the spread, row by row: for the piece
// from (ax, ay) by (dx, dy) (pixels, relative to the grid's origin), calls
// visit(j, firstColumn, lastColumn) for each row j of [bandFirst, bandFirst
// + bandRows) within the spread of it, with the columns within the spread of
// the part of the piece near that row (firstColumn > lastColumn for none).
template <class Visit>
void ForEachRowInReach(double ax, double ay, double dx, double dy, const DistanceGrid& grid, int bandFirst,
                       int bandRows, Visit visit)
{
    const double s = grid.spread;
    const double low = std::min(ay, ay + dy), high = std::max(ay, ay + dy);
    const int firstRow = Clamped(std::ceil(low - s - 0.5), bandFirst, bandFirst + bandRows);
    const int lastRow = Clamped(std::floor(high + s - 0.5), bandFirst - 1, bandFirst + bandRows - 1);
    for (int j = firstRow; j <= lastRow; ++j) {
        const double y = j + 0.5;
        double t0 = 0.0, t1 = 1.0;
        if (dy != 0.0) {
            t0 = (y - s - ay) / dy;
            t1 = (y + s - ay) / dy;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (t0 > t1) continue;
        }
        // A pixel within s of the piece is within s of a point of the piece
        // at least `above` away vertically, so at most `reach` away across.
        const double above = std::max(0.0, std::max(low - y, y - high));
        const double reach = std::sqrt(std::max(0.0, s * s - above * above));
        const double x0 = ax + dx * t0, x1 = ax + dx * t1;
        visit(j, Clamped(std::ceil(std::min(x0, x1) - reach - 0.5), 0, grid.width),
              Clamped(std::floor(std::max(x0, x1) + reach - 0.5), -1, grid.width - 1));
    }
}

// The byte of a pixel whose centre lies sqrt(squared) pixels from the
// outline, inside or not; scale = 127 / spread.
inline std::uint8_t EncodedDistance(double squared, bool inside, double scale)
{
    const double d = std::sqrt(squared) * scale;
    const double v = std::floor(128.5 + (inside ? d : -d));
    return static_cast<std::uint8_t>(std::min(255.0, std::max(1.0, v)));
}

// Per pixel of the grid: whether its centre has a non-zero winding number.
// `inside` is replaced. Throws std::bad_alloc.
void InsideMask(const DistancePolygon& polygon, const DistanceGrid& grid, std::vector<char>& inside);

// The multi-channel field (see MultiChannel.h) on the same grid:
// channelCount 3 gives the three coloured channels, 4 adds the field of
// RasteriseDistanceField as the fourth; interleaved, grid.width *
// grid.height * channelCount bytes, bottom row first, into `pixels`
// (replaced). Working memory, measured: about 56 bytes a pixel in a
// field of up to 2^18 pixels (the nearest piece of each channel, 48 bytes a
// pixel, is kept for bands of rows of at most that many pixels, or one row
// where a row is longer), and about 8 bytes a pixel (10 for Mtsdf) beyond
// those 12 MB in larger ones; kMultiChannelBytesPerPixel, with the output,
// bounds it in every shape of field. Throws std::bad_alloc when memory runs
// out.
// From the boundary FilledBoundary gave for the polygon.
void RasteriseMultiChannelField(const DistancePolygon& polygon, const std::vector<BoundaryPiece>& boundary,
                                const DistanceGrid& grid, int channelCount, std::vector<std::uint8_t>& pixels);

} // namespace Velquin

#endif
