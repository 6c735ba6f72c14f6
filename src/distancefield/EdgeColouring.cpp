// Edge colouring of the filled region's boundary: the pieces chained into
// loops, the loops' corners found, and the runs between corners coloured.

#include "distancefield/MultiChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace Velquin {

namespace {

// Turns sharper than this (radians) at a joint are corners: below it the
// single-channel field's rounding of the corner stays far under 1/8 pixel.
constexpr double kCornerTurn = 0.14;

// How far the direction turns from piece u to piece v, radians, 0 to pi:
// atan2 of the cross and dot products by a polynomial (within 2e-4 radian,
// ample for telling corners; a fifth of the library call's instructions).
double Turn(const ColouredPiece& u, const ColouredPiece& v)
{
    const double ux = u.bx - u.ax, uy = u.by - u.ay, vx = v.bx - v.ax, vy = v.by - v.ay;
    const double across = std::fabs(ux * vy - uy * vx), along = ux * vx + uy * vy;
    const double small = std::min(across, std::fabs(along)), large = std::max(across, std::fabs(along));
    if (!(large > 0.0)) return 0.0;
    const double a = small / large, a2 = a * a;
    double angle = ((-0.0464964749 * a2 + 0.15931422) * a2 - 0.327622764) * a2 * a + a;
    if (across > std::fabs(along)) angle = 1.5707963267948966 - angle;
    return along < 0.0 ? 3.141592653589793 - angle : angle;
}

struct Oriented {
    ColouredPiece piece;
    bool jointA, jointB;
};

// Successor of each piece: the unused piece whose start lies within the
// tolerance of its end, or SIZE_MAX. Starts are searched in order of x.
std::vector<std::size_t> Successors(const std::vector<Oriented>& pieces, double tolerance)
{
    const std::size_t n = pieces.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].piece.ax < pieces[b].piece.ax; });
    std::vector<std::size_t> next(n, SIZE_MAX);
    std::vector<char> taken(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const ColouredPiece& p = pieces[k].piece;
        auto first = std::lower_bound(order.begin(), order.end(), p.bx - tolerance,
                                      [&](std::size_t a, double x) { return pieces[a].piece.ax < x; });
        std::size_t best = SIZE_MAX;
        double bestGap = tolerance * tolerance;
        for (auto it = first; it != order.end() && pieces[*it].piece.ax <= p.bx + tolerance; ++it) {
            if (taken[*it]) continue;
            const double gx = pieces[*it].piece.ax - p.bx, gy = pieces[*it].piece.ay - p.by;
            const double gap = gx * gx + gy * gy;
            if (gap <= bestGap) best = *it, bestGap = gap;
        }
        if (best != SIZE_MAX) {
            next[k] = best;
            taken[best] = 1;
        }
    }
    return next;
}

// Colours one loop (its pieces in order): corners[i] says whether the loop
// turns a corner at the start of piece i.
void ColourLoop(std::vector<ColouredPiece>& loop, const std::vector<char>& corners)
{
    const std::size_t n = loop.size();
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < n; ++i) {
        if (corners[i]) at.push_back(i);
    }
    if (at.empty()) {
        // A loop without corners needs no channels of its own apart; two
        // channels, one of them different between loops turning either way,
        // let a thin stroke between an outer loop and a hole keep both its
        // edges (each the only edge of one channel there), where one channel
        // alone would fold at the stroke's middle.
        double area = 0.0;
        for (const ColouredPiece& p : loop) area += p.ax * p.by - p.bx * p.ay;
        const unsigned colour = area > 0.0 ? (kRed | kGreen) : (kGreen | kBlue);
        for (ColouredPiece& p : loop) p.channels = colour, p.extendA = p.extendB = false;
        return;
    }
    // Runs start at the corners; one corner alone (a teardrop) is cut into
    // three runs by length, so that its two sides still differ.
    std::vector<std::size_t> starts = at;
    std::vector<unsigned> colours;
    if (at.size() == 1) {
        std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(at[0]), loop.end());
        std::vector<double> length(n + 1, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            length[i + 1] = length[i] + std::hypot(loop[i].bx - loop[i].ax, loop[i].by - loop[i].ay);
        }
        starts = {0};
        for (double share : {1.0 / 3.0, 2.0 / 3.0}) {
            const auto cut = static_cast<std::size_t>(
                std::upper_bound(length.begin(), length.end(), share * length[n]) - length.begin() - 1);
            if (cut > starts.back() && cut < n) starts.push_back(cut);
        }
        colours = starts.size() == 3 ? std::vector<unsigned>{kRed | kGreen, kWhite, kGreen | kBlue}
                                     : std::vector<unsigned>{kRed | kGreen, kGreen | kBlue};
    } else {
        const unsigned cycle[3] = {kGreen | kBlue, kRed | kBlue, kRed | kGreen};
        for (std::size_t r = 0; r < starts.size(); ++r) colours.push_back(cycle[r % 3]);
        // A last run coloured as the first would meet it at the first corner.
        if (starts.size() % 3 == 1) colours.back() = cycle[1];
    }
    for (std::size_t r = 0; r < starts.size(); ++r) {
        const std::size_t from = starts[r], to = r + 1 < starts.size() ? starts[r + 1] : starts[0] + n;
        for (std::size_t i = from; i < to; ++i) {
            ColouredPiece& p = loop[i % n];
            p.channels = colours[r];
            p.extendA = i == from;
            p.extendB = i + 1 == to;
        }
    }
}

} // namespace

void ColourBoundary(const std::vector<BoundaryPiece>& boundary, double joinTolerance,
                    std::vector<ColouredPiece>& out)
{
    out.clear();
    std::vector<Oriented> pieces;
    pieces.reserve(boundary.size());
    for (const BoundaryPiece& b : boundary) {
        if (b.fillLeft) {
            pieces.push_back({{b.ax, b.ay, b.bx, b.by, kWhite, false, false, true}, b.jointA, b.jointB});
        } else {
            pieces.push_back({{b.bx, b.by, b.ax, b.ay, kWhite, false, false, false}, b.jointB, b.jointA});
        }
    }
    const std::vector<std::size_t> next = Successors(pieces, joinTolerance);
    std::vector<char> visited(pieces.size(), 0);
    std::vector<ColouredPiece> loop;
    std::vector<char> joint;
    std::vector<char> corners;
    for (std::size_t first = 0; first < pieces.size(); ++first) {
        if (visited[first]) continue;
        loop.clear();
        joint.clear();
        std::size_t last = first;
        for (std::size_t k = first; k != SIZE_MAX && !visited[k]; k = next[k]) {
            visited[k] = 1;
            loop.push_back(pieces[k].piece);
            joint.push_back(pieces[k].jointA);
            last = k;
        }
        const std::size_t n = loop.size();
        // An open chain (pieces that meet no other) starts a run at its start.
        const bool closed = next[last] == first;
        // Turn at the start of each piece, from the piece before it.
        std::vector<double> turn(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) turn[i] = Turn(loop[(i + n - 1) % n], loop[i]);
        corners.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = std::fabs(turn[i]);
            if (!joint[i] || t <= kCornerTurn) continue;
            // Where two curves meet smoothly, the chords turn there by about
            // the mean of the turns inside the curves beside: a corner turns
            // well beyond those.
            double beside = 0.0;
            const std::size_t before = (i + n - 1) % n, after = (i + 1) % n;
            if (!joint[before]) beside = std::max(beside, std::fabs(turn[before]));
            if (!joint[after]) beside = std::max(beside, std::fabs(turn[after]));
            corners[i] = t > 2.0 * beside;
        }
        if (!closed) corners[0] = 1;
        if (n == 1) corners[0] = 0;
        ColourLoop(loop, corners);
        // Back to the pieces' own directions.
        for (ColouredPiece& p : loop) {
            if (!p.fillLeft) {
                std::swap(p.ax, p.bx);
                std::swap(p.ay, p.by);
                std::swap(p.extendA, p.extendB);
            }
        }
        out.insert(out.end(), loop.begin(), loop.end());
    }
}

} // namespace Velquin
