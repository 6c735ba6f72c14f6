// Samples the signed distance of a polygon set on a pixel grid: the sign from
// the non-zero winding along each row, the distance from the pieces of the
// filled region's boundary, each stamped over the pixels within the spread.

#include "distancefield/DistanceRaster.h"
#include "distancefield/MultiChannel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velquin {

namespace {

struct Crossing {
    double x;
    int direction; // +1 for an edge going down, -1 going up
};

} // namespace

// Every edge adds one crossing to each row whose centre line lies in its
// half-open y range [low, high); a row then sums the crossings left of each
// centre.
void InsideMask(const DistancePolygon& polygon, const DistanceGrid& grid, std::vector<char>& inside)
{
    const int width = grid.width, height = grid.height;
    inside.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(height) + 1, 0);
    auto rowsOf = [&](double low, double high, int& first, int& last) {
        first = Clamped(std::ceil(low - grid.originY - 0.5), 0, height);
        last = Clamped(std::ceil(high - grid.originY - 0.5), 0, height);
    };
    auto forEachEdge = [&](auto visit) {
        std::size_t start = 0;
        for (std::size_t end : polygon.contourEnds) {
            end = std::min(end, polygon.points.size());
            for (std::size_t i = start; end - start >= 2 && i < end; ++i) {
                const DistancePolygon::Point& a = polygon.points[i];
                const DistancePolygon::Point& b = polygon.points[i + 1 < end ? i + 1 : start];
                if (a.y != b.y) visit(a, b);
            }
            start = std::max(start, end);
        }
    };
    forEachEdge([&](const DistancePolygon::Point& a, const DistancePolygon::Point& b) {
        int first = 0, last = 0;
        rowsOf(std::min(a.y, b.y), std::max(a.y, b.y), first, last);
        for (int j = first; j < last; ++j) ++rowStart[static_cast<std::size_t>(j) + 1];
    });
    for (int j = 0; j < height; ++j) rowStart[j + 1] += rowStart[j];
    std::vector<Crossing> crossings(rowStart[static_cast<std::size_t>(height)]);
    std::vector<std::size_t> fill(rowStart.begin(), rowStart.end() - 1);
    forEachEdge([&](const DistancePolygon::Point& a, const DistancePolygon::Point& b) {
        int first = 0, last = 0;
        rowsOf(std::min(a.y, b.y), std::max(a.y, b.y), first, last);
        const double slope = (b.x - a.x) / (b.y - a.y);
        const int direction = b.y < a.y ? 1 : -1;
        for (int j = first; j < last; ++j) {
            const double y = grid.originY + j + 0.5;
            crossings[fill[j]++] = {a.x + (y - a.y) * slope - grid.originX, direction};
        }
    });
    for (int j = 0; j < height; ++j) {
        Crossing* begin = crossings.data() + rowStart[j];
        Crossing* end = crossings.data() + rowStart[j + 1];
        std::sort(begin, end, [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        char* row = inside.data() + static_cast<std::size_t>(j) * width;
        int winding = 0;
        for (int i = 0; i < width; ++i) {
            const double x = i + 0.5;
            while (begin != end && begin->x < x) winding += (begin++)->direction;
            row[i] = winding != 0;
        }
    }
}

namespace {

// Lowers each pixel's squared distance to that of the piece where the piece
// is nearer, over the band of rows [bandFirst, bandFirst + bandRows) whose
// squared distances `squared` holds (row bandFirst first). Only rows within
// the spread of the piece, and in each row only the columns within the
// spread of the part of the piece near that row.
void StampPiece(const BoundaryPiece& piece, const DistanceGrid& grid, int bandFirst, int bandRows,
                std::vector<double>& squared)
{
    const double ax = piece.ax - grid.originX, ay = piece.ay - grid.originY;
    const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
    const double inverseLength = 1.0 / (dx * dx + dy * dy);
    ForEachRowInReach(ax, ay, dx, dy, grid, bandFirst, bandRows, [&](int j, int firstColumn, int lastColumn) {
        double* row = squared.data() + static_cast<std::size_t>(j - bandFirst) * grid.width;
        const double py = j + 0.5 - ay;
        for (int i = firstColumn; i <= lastColumn; ++i) {
            const double px = i + 0.5 - ax;
            const double t = std::min(1.0, std::max(0.0, (px * dx + py * dy) * inverseLength));
            const double ex = px - t * dx, ey = py - t * dy;
            row[i] = std::min(row[i], ex * ex + ey * ey);
        }
    });
}

} // namespace

void RasteriseDistanceField(const DistancePolygon& polygon, const DistanceGrid& grid,
                            std::vector<std::uint8_t>& pixels)
{
    std::vector<BoundaryPiece> boundary;
    FilledBoundary(polygon, boundary);
    RasteriseDistanceField(polygon, boundary, grid, pixels);
}

void RasteriseDistanceField(const DistancePolygon& polygon, const std::vector<BoundaryPiece>& boundary,
                            const DistanceGrid& grid, std::vector<std::uint8_t>& pixels)
{
    const std::size_t width = static_cast<std::size_t>(grid.width);
    const std::size_t count = width * static_cast<std::size_t>(grid.height);
    const double s = grid.spread;
    std::vector<char> inside;
    InsideMask(polygon, grid, inside);
    pixels.resize(count);
    // The squared distances a quarter of the rows at a time (8 bytes a
    // pixel), so that with the inside mask (1) the working memory stays
    // within 3 bytes a pixel; each band meets every piece, which costs a
    // few instructions a piece for the bands it misses.
    const int bandRows = std::max(1, grid.height / 4);
    std::vector<double> squared;
    const double scale = 127.0 / s;
    for (int bandFirst = 0; bandFirst < grid.height; bandFirst += bandRows) {
        const int rows = std::min(bandRows, grid.height - bandFirst);
        squared.assign(width * static_cast<std::size_t>(rows), s * s);
        for (const BoundaryPiece& piece : boundary) StampPiece(piece, grid, bandFirst, rows, squared);
        const std::size_t offset = width * static_cast<std::size_t>(bandFirst);
        for (std::size_t k = 0; k < squared.size(); ++k) {
            pixels[offset + k] = EncodedDistance(squared[k], inside[offset + k] != 0, scale);
        }
    }
}

void RasteriseMultiChannelField(const DistancePolygon& polygon, const std::vector<BoundaryPiece>& boundary,
                                const DistanceGrid& grid, int channelCount, std::vector<std::uint8_t>& pixels)
{
    std::vector<char> inside;
    InsideMask(polygon, grid, inside);
    double extent = 1.0;
    for (const DistancePolygon::Point& p : polygon.points) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    std::vector<ColouredPiece> coloured;
    ColourBoundary(boundary, 1e-9 * extent, coloured);
    std::vector<std::uint8_t> channels;
    std::vector<std::uint8_t> single;
    std::vector<std::uint8_t> flags;
    RasteriseChannels(coloured, grid, inside, single, channels, flags);
    CorrectClashes(coloured, grid, single, channels, flags);
    if (channelCount == 3) {
        pixels = std::move(channels);
        return;
    }
    const std::size_t count = single.size();
    pixels.resize(count * 4);
    for (std::size_t k = 0; k < count; ++k) {
        pixels[4 * k] = channels[3 * k];
        pixels[4 * k + 1] = channels[3 * k + 1];
        pixels[4 * k + 2] = channels[3 * k + 2];
        pixels[4 * k + 3] = single[k];
    }
}

} // namespace Velquin
