// Error correction of a multi-channel field: where the colouring leaves
// channels that disagree in a way the median cannot resolve (a speck or a
// notch where the field is drawn), one pixel at a time takes its channels'
// median, moves halfway to it, or takes the single-channel distance (right
// everywhere but rounding corners), whichever keeps the drawn outline
// nearest the exact one.

#include "distancefield/MultiChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Velquin {

namespace {

double Median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The corners of a cell that prove a side: a point nearer such a corner
// than its distance (less the margin) lies on the corner's side.
struct Proof {
    int count = 0;
    double x[4], y[4], clearSquared[4];
};

// The proofs of each side (0 outside, 1 inside) from the corners' distances
// (pixels, signed, bottom left, bottom right, top left, top right).
void Proofs(const double distance[4], double margin, Proof proofs[2])
{
    for (int k = 0; k < 4; ++k) {
        const double clear = std::fabs(distance[k]) - margin;
        if (!(clear > 0.0)) continue;
        Proof& p = proofs[distance[k] > 0.0 ? 1 : 0];
        p.x[p.count] = k & 1;
        p.y[p.count] = k >> 1;
        p.clearSquared[p.count++] = clear * clear;
    }
}

// Whether a point of the cell (u, v in 0..1 from the bottom left) is proven
// to lie on a side by that side's proof.
bool ProvenOn(const Proof& proof, double u, double v)
{
    for (int k = 0; k < proof.count; ++k) {
        const double gx = proof.x[k] - u, gy = proof.y[k] - v;
        if (proof.clearSquared[k] > gx * gx + gy * gy) return true;
    }
    return false;
}

// The exact distance is asked for only this near the outline (pixels):
// beyond, a point's side is the single-channel field's and its distance
// does not matter.
constexpr double kReach = 1.0;

// The signed distance (pixels, positive on the filled side) from a point
// given in the grid's pixels to the nearest of the pieces [first, last) of
// `filed` (indices into `pieces`); the nearest of pieces tied at a shared end
// is the one the point lies most squarely beside, as the channels take it.
// Beyond kReach of every one: kReach with the sign of `far`.
template <typename Index>
double NearestOf(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid, Index first, Index last,
                 double x, double y, double far)
{
    double best = kReach * kReach, sign = far > 0.0 ? 1.0 : -1.0;
    double bestSquareness = 2.0;
    for (Index f = first; f != last; ++f) {
        const ColouredPiece& piece = pieces[*f];
        const double px = x - (piece.ax - grid.originX), py = y - (piece.ay - grid.originY);
        const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
        const double lengthSquared = dx * dx + dy * dy;
        if (!(lengthSquared > 0.0)) continue;
        const double along = px * dx + py * dy;
        const double t = std::min(1.0, std::max(0.0, along / lengthSquared));
        const double ex = px - t * dx, ey = py - t * dy;
        const double squared = ex * ex + ey * ey;
        if (squared > best * kTie) continue;
        double squareness = 0.0;
        if (t <= 0.0 || t >= 1.0) {
            const double beyond = t <= 0.0 ? along : along - lengthSquared;
            squareness = squared > 0.0 ? beyond * beyond / lengthSquared / squared : 1.0;
        }
        if (squared * kTie < best || squareness < bestSquareness) {
            const double cross = dx * py - dy * px;
            sign = (piece.fillLeft ? cross : -cross) < 0.0 ? -1.0 : 1.0;
            bestSquareness = squareness;
        }
        best = std::min(best, squared);
    }
    return sign * std::sqrt(best);
}

// The exact distance to the pieces, as NearestOf gives it. The first few
// points look at every piece; once more are asked, the pieces are filed
// under squares of kSquare pixels (every square that a piece's bounding box,
// grown by kReach, overlaps), so that a point looks only at its square's.
class ExactDistance {
public:
    ExactDistance(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid) : pieces(pieces), grid(grid) {}

    double operator()(double x, double y, double far)
    {
        if (asked < kUnfiled) {
            ++asked;
            return NearestOf(pieces, grid, Counter{0}, Counter{pieces.size()}, x, y, far);
        }
        if (start.empty()) File();
        const std::size_t square = static_cast<std::size_t>(Clamped(std::floor(y / kSquare), 0, rows - 1)) * columns +
                                   static_cast<std::size_t>(Clamped(std::floor(x / kSquare), 0, columns - 1));
        return NearestOf(pieces, grid, filed.begin() + static_cast<std::ptrdiff_t>(start[square]),
                         filed.begin() + static_cast<std::ptrdiff_t>(start[square + 1]), x, y, far);
    }

private:
    static constexpr int kUnfiled = 12;
    static constexpr double kSquare = 2.0;

    // An index that reads as the piece index it holds.
    struct Counter {
        std::size_t n;
        std::size_t operator*() const { return n; }
        Counter& operator++() { return ++n, *this; }
        bool operator!=(const Counter& other) const { return n != other.n; }
    };

    void File()
    {
        columns = std::max(1, static_cast<int>(std::ceil(grid.width / kSquare)));
        rows = std::max(1, static_cast<int>(std::ceil(grid.height / kSquare)));
        start.assign(static_cast<std::size_t>(columns) * rows + 1, 0);
        // The squares within kReach of the piece itself, row by row (its
        // box would file a long diagonal piece in a square number of them).
        auto forEachSquare = [&](const ColouredPiece& piece, auto visit) {
            const double ax = piece.ax - grid.originX, ay = piece.ay - grid.originY;
            const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
            const int j0 = Clamped(std::floor((std::min(ay, ay + dy) - kReach) / kSquare), 0, rows);
            const int j1 = Clamped(std::floor((std::max(ay, ay + dy) + kReach) / kSquare), -1, rows - 1);
            for (int j = j0; j <= j1; ++j) {
                // The part of the piece within kReach of row j, along y.
                const double low = j * kSquare - kReach, high = (j + 1) * kSquare + kReach;
                double t0 = 0.0, t1 = 1.0;
                if (dy != 0.0) {
                    const double u = (low - ay) / dy, v = (high - ay) / dy;
                    t0 = std::max(0.0, std::min(u, v));
                    t1 = std::min(1.0, std::max(u, v));
                    if (t0 > t1) continue;
                }
                const double xa = ax + t0 * dx, xb = ax + t1 * dx;
                const int i0 = Clamped(std::floor((std::min(xa, xb) - kReach) / kSquare), 0, columns);
                const int i1 = Clamped(std::floor((std::max(xa, xb) + kReach) / kSquare), -1, columns - 1);
                for (int i = i0; i <= i1; ++i) visit(static_cast<std::size_t>(j) * columns + i);
            }
        };
        for (const ColouredPiece& piece : pieces) forEachSquare(piece, [&](std::size_t k) { ++start[k + 1]; });
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        filed.resize(start.back());
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            forEachSquare(pieces[n], [&](std::size_t k) { filed[fill[k]++] = n; });
        }
    }

    const std::vector<ColouredPiece>& pieces;
    const DistanceGrid& grid;
    int asked = 0;
    int columns = 0, rows = 0;
    std::vector<std::size_t> start; // per square, where its pieces begin in `filed`
    std::vector<std::size_t> filed;
};

// How far (pixels) the exact outline may lie on the other side of a point
// where the median crosses in a cell whose corners are all on one side: a
// corner of the outline reaching into the cell by less is left to round.
constexpr double kSpeckTolerance = 1.0 / 16.0;

// A clash whose wrong side the corners prove by less than this (pixels)
// moves the level line too little to be worth the corner a correction may
// round.
constexpr double kProofClearance = 1.0 / 16.0;

// Corrections are weighed by how far the level line is off at the quarter-
// pixel points of the cells they touch: a point on the wrong side of the
// outline counts its exact distance beyond kLineTolerance pixels; a point on
// the right side within kNear pixels of the outline counts, kNearWeight
// times, how far beyond kLineTolerance the median's distance is from the
// exact one (a corner rounded off moves the line without changing a side at
// these points). A change that clears a clash may put the line off by kSlack
// (pixels, summed over the points) more than before. Measured on TeX Gyre
// Termes: kNear from 0.1 to 0.35 pixel alike, its '$' 65 outline points
// missed (100 with 0.375 to 0.5) and 0.146 px off (0.163); under 0.1 its
// worst glyph 0.28 px off; DejaVu Sans and Inter alike throughout.
constexpr double kLineTolerance = 1.0 / 32.0;
constexpr double kNear = 0.25;
constexpr double kNearWeight = 1.0;
constexpr double kSlack = 0.05;

// A cell whose median is on the wrong side at its centre or the midpoints of
// its edges by more than this in all (pixels, beyond kLineTolerance each) is
// corrected although no corner proves it: a GPU shows the speck or the notch.
constexpr double kArtifact = 0.05;

// Whether the bilinear median over the cell with the given corner pixels
// (3 bytes each, corners as above) is on the proven side wherever a side is
// proven, along the cell's four edges. Along an edge each channel is
// linear, so the median is piecewise linear with its bends where two
// channels cross: the ends and those crossings are all the points to test.
// Lines across the middle of the cell are not tested: on the fonts measured
// they found no speck the edges miss, and the cells they corrected lost
// sharp corners (and they cost a third of the correction).
template <typename Exact>
bool CellKeepsSide(const std::uint8_t* corners[4], const double distance[4], double margin, Exact exact)
{
    // All four corners on one side by more than the margin: the median on
    // the other side anywhere is a speck or a notch unless a corner of the
    // outline reaches into the cell, which the exact distance tells.
    int sameSide = 0;
    if (distance[0] > margin && distance[1] > margin && distance[2] > margin && distance[3] > margin) sameSide = 1;
    if (distance[0] < -margin && distance[1] < -margin && distance[2] < -margin && distance[3] < -margin) sameSide = -1;
    Proof proofs[2];
    Proofs(distance, margin + kProofClearance, proofs);
    // The edges, by their corners: bottom, top, left, right.
    constexpr int kEdges[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (const auto& edge : kEdges) {
        // Each channel's values at the edge's two ends.
        double start[3], end[3];
        for (int c = 0; c < 3; ++c) {
            start[c] = corners[edge[0]][c];
            end[c] = corners[edge[1]][c];
        }
        double at[5] = {0.0, 1.0, -1.0, -1.0, -1.0};
        int points = 2;
        for (int p = 0; p < 3; ++p) {
            const int q = (p + 1) % 3;
            const double d0 = start[p] - start[q], d1 = end[p] - end[q];
            if ((d0 > 0.0) != (d1 > 0.0)) at[points++] = d0 / (d0 - d1);
        }
        const bool alongU = edge[1] - edge[0] == 1;
        const double across = edge[0] == 0 ? 0.0 : 1.0;
        for (int k = 0; k < points; ++k) {
            const double t = at[k];
            const double u = alongU ? t : across, v = alongU ? across : t;
            const double m = Median(start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t,
                                    start[2] + (end[2] - start[2]) * t);
            // Wrong where a corner proves the other side.
            if (ProvenOn(proofs[m > 128.0 ? 0 : 1], u, v)) return false;
            if (sameSide != 0 && (m > 128.0) != (sameSide > 0) && sameSide * exact(u, v) > kSpeckTolerance) {
                return false;
            }
        }
    }
    return true;
}

// Whether two channels or three are flagged (of the low three bits).
inline bool TwoOrMore(unsigned bits) { return ((0xE8u >> (bits & 7u)) & 1u) != 0; }

// Whether a cell's corners (their flags and-ed together and or-ed together)
// settle its median without a look inside: two channels on one side at all
// four corners keep the median there over the whole cell (a pixel whose
// single-channel value is on the other side was corrected already); two
// channels that follow the single-channel field at all four keep it to that
// field's reconstruction.
bool Settled(unsigned all, unsigned any)
{
    return TwoOrMore(all) || !TwoOrMore(any) || TwoOrMore(all >> 3);
}

} // namespace

void CorrectClashes(const std::vector<ColouredPiece>& pieces, const DistanceGrid& grid,
                    const std::vector<std::uint8_t>& single, std::vector<std::uint8_t>& channels,
                    std::vector<std::uint8_t>& flags)
{
    const int width = grid.width, height = grid.height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::size_t> corrected;
    auto set = [&](std::size_t k, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        channels[3 * k] = r;
        channels[3 * k + 1] = g;
        channels[3 * k + 2] = b;
        flags[k] = ChannelFlags(&channels[3 * k], single[k]);
    };
    auto correct = [&](std::size_t k) {
        set(k, single[k], single[k], single[k]);
        corrected.push_back(k);
    };
    for (std::size_t k = 0; k < count; ++k) {
        // The median is above 128 where two channels are or all three.
        const bool medianAbove = TwoOrMore(flags[k]);
        if (single[k] != 128 && medianAbove != (single[k] > 128)) correct(k);
    }
    // Half a byte's step: the single-channel distances are that far off.
    const double margin = 0.5 / 127.0 * grid.spread;
    const double pixelsPerByte = grid.spread / 127.0;
    auto index = [&](int i, int j) { return static_cast<std::size_t>(j) * width + i; };
    // The exact distance on a lattice of quarter pixels, kept once asked.
    std::unordered_map<std::uint64_t, double> exactAt;
    // Per pixel: the changes made that are made only once.
    constexpr unsigned char kHalved = 1, kShifted = 2;
    std::vector<unsigned char> tried(count, 0);
    std::vector<char> cellAsked(count, 0); // per cell (by its bottom left pixel): an exact distance kept in it
    auto latticeKey = [](int a, int b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b)) << 32) | static_cast<std::uint32_t>(a);
    };
    ExactDistance exact(pieces, grid);
    auto exactLattice = [&](int a, int b, double far) {
        const std::uint64_t key = latticeKey(a, b);
        auto found = exactAt.find(key);
        if (found != exactAt.end()) return found->second;
        const double d = exact(0.5 + a * 0.25, 0.5 + b * 0.25, far);
        exactAt.emplace(key, d);
        cellAsked[index(std::min(a / 4, width - 1), std::min(b / 4, height - 1))] = 1;
        return d;
    };
    // How far the bilinear median of the cell at (i, j) puts the level line
    // off at the points of the cell on a lattice of `step` quarter pixels:
    // the exact distance of each point where the median's side is wrong.
    // Quick, the exact distance is asked only where the median's side is not
    // that of the single-channel field's reconstruction (or was asked
    // before); thorough, wherever the outline may be near, and near it how
    // far the median's distance is off counts too (a corner rounded off).
    auto penalty = [&](int i, int j, int step, bool thorough) {
        if (i < 0 || j < 0 || i + 1 >= width || j + 1 >= height) return 0.0;
        const std::size_t at[4] = {index(i, j), index(i + 1, j), index(i, j + 1), index(i + 1, j + 1)};
        if (!thorough) {
            const unsigned all = flags[at[0]] & flags[at[1]] & flags[at[2]] & flags[at[3]];
            const unsigned any = flags[at[0]] | flags[at[1]] | flags[at[2]] | flags[at[3]];
            if ((any & 7u) == 0 || (all & 7u) == 7u) return 0.0;
        }
        const std::uint8_t* p[4] = {&channels[3 * at[0]], &channels[3 * at[1]], &channels[3 * at[2]],
                                    &channels[3 * at[3]]};
        // A point's exact distance is marked under the cell it lies in (a
        // point on a cell's left or bottom edge, under that cell): this
        // cell's points are under it and the cells right of, above and
        // above right of it.
        const bool asked = cellAsked[at[0]] || cellAsked[at[1]] || cellAsked[at[2]] || cellAsked[at[3]];
        double sum = 0.0;
        for (int b = 0; b <= 4; b += step) {
            const double v = b * 0.25;
            for (int a = 0; a <= 4; a += step) {
                // The corners are pixel centres, whose side the
                // wrong-sign pass settled: the quick look skips them.
                if (!thorough && (a & 3) == 0 && (b & 3) == 0) continue;
                const double u = a * 0.25;
                double m[3];
                for (int c = 0; c < 3; ++c) {
                    const double bottom = p[0][c] + (p[1][c] - p[0][c]) * u;
                    const double top = p[2][c] + (p[3][c] - p[2][c]) * u;
                    m[c] = bottom + (top - bottom) * v;
                }
                const double median = (Median(m[0], m[1], m[2]) - 128.0) * pixelsPerByte;
                const double s0 = single[at[0]] + (single[at[1]] - single[at[0]]) * u;
                const double s1 = single[at[2]] + (single[at[3]] - single[at[2]]) * u;
                const double approx = (s0 + (s1 - s0) * v - 128.0) * pixelsPerByte;
                const bool agree = (median > 0.0) == (approx > 0.0);
                double e = 0.0;
                if (agree && (!thorough || std::fabs(approx) > kNear)) {
                    // As right as the single-channel field, unless the
                    // exact distance asked before says otherwise.
                    if (!asked) continue;
                    auto found = exactAt.find(latticeKey(4 * i + a, 4 * j + b));
                    if (found == exactAt.end()) continue;
                    e = found->second;
                } else {
                    e = exactLattice(4 * i + a, 4 * j + b, approx);
                }
                if ((median > 0.0) != (e > 0.0)) {
                    if (std::fabs(e) > kLineTolerance) sum += std::fabs(e) - kLineTolerance;
                } else if (thorough && std::fabs(e) < 0.5) {
                    const double off = std::fabs(std::max(-0.5, std::min(0.5, median)) - e);
                    if (off > kLineTolerance) sum += kNearWeight * (off - kLineTolerance);
                }
            }
        }
        return sum;
    };
    // Whether the cell with its bottom left pixel at (i, j) needs its
    // pixels corrected.
    auto clashes = [&](int i, int j) {
        const std::size_t at[4] = {index(i, j), index(i + 1, j), index(i, j + 1), index(i + 1, j + 1)};
        if (Settled(flags[at[0]] & flags[at[1]] & flags[at[2]] & flags[at[3]],
                    flags[at[0]] | flags[at[1]] | flags[at[2]] | flags[at[3]])) {
            return false;
        }
        const std::uint8_t* corners[4] = {&channels[3 * at[0]], &channels[3 * at[1]], &channels[3 * at[2]],
                                          &channels[3 * at[3]]};
        double distance[4];
        for (int k = 0; k < 4; ++k) distance[k] = (single[at[k]] - 128.0) * pixelsPerByte;
        auto exactAtPoint = [&](double u, double v) {
            const double far = (distance[0] + (distance[1] - distance[0]) * u) * (1.0 - v) +
                               (distance[2] + (distance[3] - distance[2]) * u) * v;
            return exact(i + 0.5 + u, j + 0.5 + v, far);
        };
        return !CellKeepsSide(corners, distance, margin, exactAtPoint) || penalty(i, j, 2, false) > kArtifact;
    };
    // The four cells that have the pixel at (i, j) as a corner.
    auto around = [&](int i, int j) {
        return penalty(i - 1, j - 1, 1, true) + penalty(i, j - 1, 1, true) + penalty(i - 1, j, 1, true) +
               penalty(i, j, 1, true);
    };
    auto fixCell = [&](int i, int j) {
        for (int round = 0; round < 4; ++round) {
            // A change that clears the clash and puts the line off no more
            // than before (by the slack) is taken first, the least off of
            // those; else the change that puts it least off, if any helps.
            // A change touches only the four cells around its pixel.
            double bestChange = HUGE_VAL;
            bool bestFixed = false;
            std::size_t bestPixel = 0;
            std::uint8_t bestValue[3] = {0, 0, 0};
            int bestOption = 0;
            bool found = false;
            // Second, only where no change of the first kind clears the
            // clash: one pixel's median moved to its least or greatest
            // channel, or a channel off the median mirrored. Inside a sharp
            // notch or a thin stroke the single-channel values are wrong as
            // well (they round it off or lose it), and only a channel moved
            // past them clears it.
            double base[4] = {-1.0, -1.0, -1.0, -1.0};
            for (int stage = 0; stage < 2 && !bestFixed; ++stage) {
                for (int q = 0; q < 4; ++q) {
                    const int di = q & 1, dj = q >> 1;
                    const std::size_t k = index(i + di, j + dj);
                    const std::uint8_t old[3] = {channels[3 * k], channels[3 * k + 1], channels[3 * k + 2]};
                    const std::uint8_t med = static_cast<std::uint8_t>(Median(old[0], old[1], old[2]));
                    std::uint8_t options[9][3];
                    int optionCount = 0;
                    if (stage == 0) {
                        // Equalised to the median, halfway there (once: a
                        // channel that overshoots a corner may only need
                        // pulling in), or the single-channel value.
                        for (int c = 0; c < 3; ++c) {
                            options[0][c] = med;
                            options[1][c] = static_cast<std::uint8_t>((old[c] + med + 1) / 2);
                            options[2][c] = single[k];
                        }
                        optionCount = 3;
                        if (tried[k] & kHalved) options[1][0] = old[0], options[1][1] = old[1], options[1][2] = old[2];
                    } else if (!(tried[k] & kShifted)) {
                        // Once: a channel at the median takes the least or
                        // the greatest channel's value, on the single-
                        // channel value's side.
                        const std::uint8_t low = std::min({old[0], old[1], old[2]});
                        const std::uint8_t high = std::max({old[0], old[1], old[2]});
                        for (int c = 0; c < 3; ++c) {
                            if (old[c] != med) continue;
                            for (const std::uint8_t to : {low, high}) {
                                if (to == med || (to > 128) != (single[k] > 128)) continue;
                                std::uint8_t* option = options[optionCount++];
                                for (int n = 0; n < 3; ++n) option[n] = old[n];
                                option[c] = to;
                            }
                        }
                        // Or a channel off the median mirrored about 128:
                        // the pixel's median stays, and a channel measured
                        // to the wrong one of two pieces of other signs
                        // nearly as near (across a thin stroke) gets
                        // about the other's distance.
                        for (int c = 0; c < 3; ++c) {
                            if (old[c] == med || old[c] == 128) continue;
                            std::uint8_t* option = options[optionCount++];
                            for (int n = 0; n < 3; ++n) option[n] = old[n];
                            option[c] = static_cast<std::uint8_t>(256 - old[c]);
                        }
                    }
                    for (int o = 0; o < optionCount; ++o) {
                        const std::uint8_t* value = options[o];
                        if (old[0] == value[0] && old[1] == value[1] && old[2] == value[2]) continue;
                        if (base[q] < 0.0) base[q] = around(i + di, j + dj);
                        set(k, value[0], value[1], value[2]);
                        const double change = around(i + di, j + dj) - base[q];
                        const bool fixed = change <= kSlack && !clashes(i, j);
                        set(k, old[0], old[1], old[2]);
                        if (!fixed && !(change < -1e-9)) continue;
                        if (!found || (fixed && !bestFixed) || (fixed == bestFixed && change < bestChange)) {
                            bestChange = change;
                            bestFixed = fixed;
                            bestPixel = k;
                            bestOption = stage == 0 ? o : 3;
                            for (int c = 0; c < 3; ++c) bestValue[c] = value[c];
                            found = true;
                        }
                    }
                }
            }
            if (!found) return;
            set(bestPixel, bestValue[0], bestValue[1], bestValue[2]);
            if (bestOption == 1) tried[bestPixel] |= kHalved;
            if (bestOption == 3) tried[bestPixel] |= kShifted;
            corrected.push_back(bestPixel);
            if (bestFixed) return;
        }
    };
    for (int j = 0; j + 1 < height; ++j) {
        const std::uint8_t* below = flags.data() + static_cast<std::size_t>(j) * width;
        const std::uint8_t* above = below + width;
        for (int i = 0; i + 1 < width; ++i) {
            if (Settled(below[i] & below[i + 1] & above[i] & above[i + 1], below[i] | below[i + 1] | above[i] | above[i + 1])) {
                continue;
            }
            if (clashes(i, j)) fixCell(i, j);
        }
    }
    // A corrected pixel changes the cells around it: those are looked at
    // again, until none changes (a change either makes the line less off or
    // clears a clash within the slack, or is one of a few allowed once per
    // pixel). Changes within the slack could in principle take turns
    // between two cells for ever: the looking again stops after a number of
    // changes no glyph comes near (measured, at most 0.09 a pixel, at 8
    // pixels; here 16).
    const std::size_t mostChanges = 16 * count + 64;
    for (std::size_t done = 0; done < corrected.size() && corrected.size() < mostChanges; ++done) {
        const int i = static_cast<int>(corrected[done] % static_cast<std::size_t>(width));
        const int j = static_cast<int>(corrected[done] / static_cast<std::size_t>(width));
        for (int cj = std::max(0, j - 1); cj <= std::min(height - 2, j); ++cj) {
            for (int ci = std::max(0, i - 1); ci <= std::min(width - 2, i); ++ci) {
                if (clashes(ci, cj)) fixCell(ci, cj);
            }
        }
    }
}

} // namespace Velquin
