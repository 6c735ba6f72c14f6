// The three channels of a multi-channel field: each coloured piece stamped
// over the pixels within the spread of it, into the channels of its colour.

#include "distancefield/MultiChannel.h"

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

// The nearest piece of one channel so far at one pixel (16 bytes).
struct Nearest {
    double squared;      // squared distance to it, pixels
    float squareness;    // squared cosine between the piece and the way to the centre (0 beside, 1 beyond)
    float value;         // the signed distance to its line (pixels), or infinity with the sign when measured
                         // to the piece itself
};

inline bool ToLine(const Nearest& n) { return std::isfinite(n.value); }

// Fields of more pixels than this keep the nearest pieces for bands of rows
// of about this many pixels at a time (48 bytes a pixel); smaller ones, in
// one band, meet each piece once.
constexpr std::size_t kBandPixels = std::size_t{1} << 18;

// 1 / kTie, a little less: squared * kBeyondTie > n means squared > n * kTie.
constexpr double kBeyondTie = 1.0 / (kTie * (1.0 + 1e-14));

// Stamps the piece over the pixels within the spread of it in the rows
// [bandFirst, bandFirst + bandRows), whose nearest pieces `nearest` holds
// (row bandFirst first).
void Stamp(const ColouredPiece& piece, const DistanceGrid& grid, int bandFirst, int bandRows,
           std::vector<Nearest>& nearest)
{
    const double ax = piece.ax - grid.originX, ay = piece.ay - grid.originY;
    const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0.0)) return;
    const double inverseLengthSquared = 1.0 / lengthSquared;
    const double inverseLength = 1.0 / std::sqrt(lengthSquared);
    const unsigned channels = piece.channels;
    // The piece's first, second and last channel (the last is the second
    // for a piece of two), for the test that turns most pixels away.
    unsigned list[3] = {0, 0, 0}, count = 0;
    for (unsigned c = 0; c < 3; ++c) {
        if (channels & (1u << c)) list[count++] = c;
    }
    if (count == 0) return;
    const unsigned first = list[0], second = list[count > 1 ? 1 : 0], last = list[count - 1];
    // The cross product's sign made positive on the filled side.
    const double fx = piece.fillLeft ? dx : -dx, fy = piece.fillLeft ? dy : -dy;
    ForEachRowInReach(ax, ay, dx, dy, grid, bandFirst, bandRows, [&](int j, int firstColumn, int lastColumn) {
        const double y = j + 0.5;
        Nearest* row = nearest.data() + static_cast<std::size_t>(j - bandFirst) * grid.width * 3;
        const double py = y - ay;
        for (int i = firstColumn; i <= lastColumn; ++i) {
            const double px = i + 0.5 - ax;
            const double along = px * dx + py * dy;
            const double t = along * inverseLengthSquared;
            const double tc = std::min(1.0, std::max(0.0, t));
            const double ex = px - tc * dx, ey = py - tc * dy;
            const double squared = ex * ex + ey * ey;
            // Most pieces are further than the nearest of their channels
            // found so far: the rest of the work is done only for the others.
            Nearest* cell = row + static_cast<std::size_t>(i) * 3;
            // (Beyond the tie factor by a margin that no rounding of these
            // products can close, so that this test never turns away a tie.)
            const double beyondTie = squared * kBeyondTie;
            if (beyondTie > cell[first].squared && beyondTie > cell[second].squared && beyondTie > cell[last].squared) {
                continue;
            }
            // Beside the piece the centre is squarely beside it; beyond an
            // end, the squared cosine of the angle to the piece's line.
            const double cross = fx * py - fy * px;
            Nearest candidate{squared, 0.0f, cross < 0.0 ? -HUGE_VALF : HUGE_VALF};
            if (t < 0.0 || t > 1.0) {
                const double beyond = t < 0.0 ? along : along - lengthSquared;
                candidate.squareness =
                    squared > 0.0 ? static_cast<float>(beyond * beyond * inverseLengthSquared / squared) : 1.0f;
                if (t < 0.0 ? piece.extendA : piece.extendB) candidate.value = static_cast<float>(cross * inverseLength);
            }
            for (unsigned q = 0; q < count; ++q) {
                Nearest& n = cell[list[q]];
                if (squared > n.squared * kTie) continue;
                // The least squared distance is kept whichever piece wins a
                // tie: every piece has two channels or three, so the least
                // of a pixel's three is the single-channel field's, exactly.
                const double least = std::min(n.squared, squared);
                if (squared * kTie < n.squared || candidate.squareness < n.squareness) n = candidate;
                n.squared = least;
            }
        }
    });
}

// Squarely beyond a run's end at a corner (the squared cosine to the
// piece's line under kCornerSquareness), the run's line wins a channel from
// a piece of the other sign that is nearer by less than the factor
// kCornerTie: that piece lies across a stroke or a gap, and measured to it
// the channel rounds the corner that the lines of the two runs crossing
// there keep sharp. Looked at once every piece is stamped, against the
// nearest pieces found.
constexpr double kCornerTie = 1.01;
constexpr double kCornerSquareness = 0.1;
constexpr double kCornerReach = 2.0; // pixels

void PreferCornerLines(const ColouredPiece& piece, const DistanceGrid& grid, int bandFirst, int bandRows,
                       std::vector<Nearest>& nearest)
{
    const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
    const double lengthSquared = dx * dx + dy * dy;
    if (!(lengthSquared > 0.0)) return;
    const double inverseLength = 1.0 / std::sqrt(lengthSquared);
    const double fx = piece.fillLeft ? dx : -dx, fy = piece.fillLeft ? dy : -dy;
    // Only pixels this near the corner shape the line there.
    DistanceGrid reach = grid;
    reach.spread = std::min(grid.spread, kCornerReach);
    const double reachSquared = reach.spread * reach.spread;
    for (int end = 0; end < 2; ++end) {
        if (!(end == 0 ? piece.extendA : piece.extendB)) continue;
        const double ex = (end == 0 ? piece.ax : piece.bx) - grid.originX;
        const double ey = (end == 0 ? piece.ay : piece.by) - grid.originY;
        // Beyond A is against the piece's direction, beyond B along it.
        const double outward = end == 0 ? -1.0 : 1.0;
        ForEachRowInReach(ex, ey, 0.0, 0.0, reach, bandFirst, bandRows, [&](int j, int firstColumn, int lastColumn) {
            Nearest* row = nearest.data() + static_cast<std::size_t>(j - bandFirst) * grid.width * 3;
            const double py = j + 0.5 - ey;
            for (int i = firstColumn; i <= lastColumn; ++i) {
                const double px = i + 0.5 - ex;
                const double squared = px * px + py * py;
                const double along = outward * (px * dx + py * dy);
                if (!(along > 0.0) || squared > reachSquared ||
                    along * along >= kCornerSquareness * lengthSquared * squared) {
                    continue;
                }
                const float value = static_cast<float>((fx * py - fy * px) * inverseLength);
                Nearest* cell = row + static_cast<std::size_t>(i) * 3;
                for (unsigned c = 0; c < 3; ++c) {
                    Nearest& n = cell[c];
                    if (!(piece.channels & (1u << c)) || ToLine(n) || squared > n.squared * kCornerTie ||
                        (value > 0.0f) == (n.value > 0.0f) || n.squareness > 1.5f) {
                        continue;
                    }
                    n.value = value;
                    n.squareness = static_cast<float>(along * along / (lengthSquared * squared));
                }
            }
        });
    }
}

} // namespace

void RasteriseChannels(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid,
                       const std::vector<char>& inside, std::vector<std::uint8_t>& single,
                       std::vector<std::uint8_t>& channels, std::vector<std::uint8_t>& flags)
{
    const std::size_t width = static_cast<std::size_t>(grid.width);
    const std::size_t count = width * static_cast<std::size_t>(grid.height);
    const double s = grid.spread;
    const double scale = 127.0 / s;
    single.resize(count);
    channels.resize(count * 3);
    flags.resize(count);
    const int bandRows = count <= kBandPixels ? std::max(1, grid.height)
                                              : static_cast<int>(std::max<std::size_t>(1, kBandPixels / width));
    std::vector<Nearest> nearest;
    for (int bandFirst = 0; bandFirst < grid.height; bandFirst += bandRows) {
        const int rows = std::min(bandRows, grid.height - bandFirst);
        const std::size_t band = width * static_cast<std::size_t>(rows);
        nearest.assign(band * 3, Nearest{s * s, 2.0f, HUGE_VALF});
        for (const ColouredPiece& piece : pieces) Stamp(piece, grid, bandFirst, rows, nearest);
        for (const ColouredPiece& piece : pieces) {
            if (piece.extendA || piece.extendB) PreferCornerLines(piece, grid, bandFirst, rows, nearest);
        }
        const std::size_t offset = width * static_cast<std::size_t>(bandFirst);
        for (std::size_t b = 0; b < band; ++b) {
            const std::size_t k = offset + b;
            const Nearest* n = &nearest[3 * b];
            const bool in = inside[k] != 0;
            // No piece within the spread: every channel clamped, as the
            // single channel is.
            if (n[0].squareness > 1.5f && n[1].squareness > 1.5f && n[2].squareness > 1.5f) {
                const std::uint8_t clamped = in ? 255 : 1;
                single[k] = clamped;
                channels[3 * k] = channels[3 * k + 1] = channels[3 * k + 2] = clamped;
                flags[k] = in ? 63 : 56; // ChannelFlags: all above 128 or none, all equal to the single value
                continue;
            }
            const double least = std::min({n[0].squared, n[1].squared, n[2].squared});
            const std::uint8_t own = EncodedDistance(least, in, scale);
            single[k] = own;
            for (int c = 0; c < 3; ++c) {
                // A channel whose nearest is the single channel's, measured
                // to the piece itself on the same side, is that byte exactly.
                const bool line = ToLine(n[c]);
                if (!line && n[c].squared == least && (n[c].value > 0.0f) == in && !(n[c].squareness > 1.5f)) {
                    channels[3 * k + c] = own;
                    continue;
                }
                double v = in ? 255.0 : 1.0;
                if (!(n[c].squareness > 1.5f)) {
                    const double d = line ? static_cast<double>(n[c].value)
                                          : (n[c].value > 0.0f ? 1.0 : -1.0) * std::sqrt(n[c].squared);
                    v = std::floor(128.5 + d * scale);
                }
                channels[3 * k + c] = static_cast<std::uint8_t>(std::min(255.0, std::max(1.0, v)));
            }
            flags[k] = ChannelFlags(&channels[3 * k], own);
        }
    }
}

} // namespace Velquin
