#ifndef VELQUIN_DISTANCEFIELD_MULTICHANNEL_H
#define VELQUIN_DISTANCEFIELD_MULTICHANNEL_H

// The steps of a multi-channel field, in the order they run: the filled
// region's boundary coloured, each channel's distance sampled, the clashes
// the colouring leaves corrected against the single-channel field.
#include "distancefield/DistanceRaster.h"

#include <cstdint>
#include <vector>

namespace Velquin {

// Channel bits of an edge's colour: an edge counts towards each channel
// whose bit it has.
constexpr unsigned kRed = 1, kGreen = 2, kBlue = 4;
constexpr unsigned kWhite = kRed | kGreen | kBlue;

// A boundary piece, in its own direction (as FilledBoundary gives it, so
// that distances to it are computed exactly as the single-channel field's),
// with its colour. fillLeft: the filled side is left of a to b. extendA /
// extendB: a run of one colour begins or ends at that end (a corner of the
// boundary), so beyond it the piece's channels measure the distance to the
// piece's line rather than to its end point: two runs meeting at a corner
// then cross there instead of rounding it.
struct ColouredPiece {
    double ax, ay, bx, by;
    unsigned channels;
    bool extendA, extendB;
    bool fillLeft;
};

// Chains the boundary pieces into closed loops (a piece's end meets the next
// one's start within joinTolerance pixels; a piece that repeats another
// exactly may be left out of `out`, as it adds nothing to any distance),
// finds the corners (joints where the direction turns sharply, and points
// where a curve turns as sharply within a pixel, but not a shallow corner
// beside a run shorter than a pixel), cuts the runs that fold back on
// themselves closer than about a pixel, and gives each run between corners
// two channels: runs meeting at a corner share exactly one (but for a run
// about a pixel long, which takes its neighbour's across the gentler corner,
// so that no cell holds three colours), and runs facing each other across a
// thin stroke or gap share one as seldom as the corners allow, except where
// a thin stroke leaves a stem at a concave corner: its two sides take one
// colour as far as the corners allow, so that the lines of the runs at the
// corner, extended into the stroke's root, leave it inside (one corner
// alone, a teardrop, gives three runs of set colours). `out` is replaced.
void ColourBoundary(const std::vector<BoundaryPiece>& boundary, double joinTolerance,
                    std::vector<ColouredPiece>& out);

// Squared distances within this factor of each other are a tie: the ends of
// two pieces at one point, measured along different directions. The
// channels and the exact distance of the clash correction break ties alike.
constexpr double kTie = 1.0 + 2e-10;

// Per pixel of a multi-channel field (3 bytes at p): bits 0-2, the channels
// above 128; bits 3-5, the channels within a byte of the single-channel
// value.
inline std::uint8_t ChannelFlags(const std::uint8_t* p, std::uint8_t single)
{
    unsigned bits = 0;
    for (int c = 0; c < 3; ++c) {
        if (p[c] > 128) bits |= 1u << c;
        if (static_cast<unsigned>(p[c] - single + 1) <= 2u) bits |= 8u << c; // within one byte
    }
    return static_cast<std::uint8_t>(bits);
}

// Writes grid.width * grid.height * 3 bytes into `channels` (replaced), in
// the encoding of the single-channel field: each channel the signed distance
// to the nearest piece having its colour (ties between pieces at one point
// go to the one the centre lies more squarely beside), positive on the
// filled side, measured to the piece's line beyond an extended end; squarely
// beyond an extended end within 2 pixels, that line wins over a piece of the
// other sign nearer by less than 1 % in squared distance (one across a
// stroke or a gap, which would round the corner). Pixels
// with no piece of a channel within the spread take that channel clamped, on
// the side `inside` (one per pixel, the non-zero winding of its centre)
// gives. The same pass writes the single-channel field of the pieces into
// `single` (replaced), byte for byte RasteriseDistanceField's, and each
// pixel's ChannelFlags into `flags` (replaced). Working memory beyond those:
// the nearest piece of each channel, 48 bytes a pixel, for at most 2^18
// pixels at a time (larger fields are stamped in bands of rows). Throws
// std::bad_alloc.
void RasteriseChannels(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid,
                       const std::vector<char>& inside, std::vector<std::uint8_t>& single,
                       std::vector<std::uint8_t>& channels, std::vector<std::uint8_t>& flags);

// Corrects the clashes the colouring leaves: a pixel whose median has the
// wrong sign takes the single-channel value; a cell where the bilinear
// median crosses the outline's level at a point that the pixels' single-
// channel distances put on the other side, or that the exact distance to
// `pieces` puts there (a speck, a notch, a hole in a thin stroke), has its
// pixels changed one at a time, each to its channels' median, halfway to it
// or to the single-channel value (or, where none of those clears the cell,
// with the channel at the median moved to the pixel's least or greatest
// channel, or a channel off the median mirrored about 128: inside a sharp
// notch or a thin stroke the single-channel values are wrong too),
// whichever keeps the bilinear median nearest the exact distance at
// quarter-pixel points around the pixel, until the cell is clear; a change
// is looked at again in the cells around it.
// `channels` holds 3 bytes a pixel, `flags` their ChannelFlags (kept so).
// Throws std::bad_alloc.
void CorrectClashes(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid,
                    const std::vector<std::uint8_t>& single, std::vector<std::uint8_t>& channels,
                    std::vector<std::uint8_t>& flags);

} // namespace Velquin

#endif
