// Edge colouring of the filled region's boundary: the pieces chained into
// loops, the loops' corners found, the runs between corners cut where they
// fold, and their colours chosen so that runs near each other across a thin
// stroke or gap differ.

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

// A curve that turns by more than kTightTurn radians within kTightArc
// pixels either side of a point has a radius under a pixel or so: the
// distance to it grows as a cone about its centre, which the bilinear sample
// cuts as it cuts a corner. Such a curve is split as a corner is, at the
// point where it turns most. Measured on TeX Gyre Termes (outline points
// missed, glyphs off): 0.9 radians within 0.75 pixels, 1,991 and 36; 0.8
// within 0.4 (a radius under a pixel), 1,791 and 35; the window wider or
// narrower by 0.05 pixels, or the turn 0.05 radians either way, at best
// as good.
constexpr double kTightArc = 0.4;
constexpr double kTightTurn = 0.8;

// Per loop, the lengths and signed turns of its pieces, how tightly the
// loop turns about each, its corners and the lengths of the runs between
// them: kept between loops to spare their allocations.
struct LoopScratch {
    std::vector<double> turn, length, signedTurn, tight, runLength;
    std::vector<std::size_t> at;
};

// Marks in `corners` the tight curves of a loop of n pieces; scratch.turn[i]
// is the turn at the start of piece i from the piece before it.
// At most this many pieces either side are summed: more within kTightArc
// only a dense or hostile outline gives, and the sum would make the pass
// quadratic in them.
constexpr std::size_t kTightPieces = 64;

void TightCurves(const ColouredPiece* loop, std::size_t n, LoopScratch& scratch, std::vector<char>& corners)
{
    if (n < 4) return;
    std::vector<double>& length = scratch.length;
    std::vector<double>& signedTurn = scratch.signedTurn;
    std::vector<double>& tight = scratch.tight;
    length.resize(n);
    signedTurn.resize(n);
    tight.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const ColouredPiece& u = loop[(i + n - 1) % n];
        const ColouredPiece& v = loop[i];
        const double vx = v.bx - v.ax, vy = v.by - v.ay;
        length[i] = std::sqrt(vx * vx + vy * vy);
        const double cross = (u.bx - u.ax) * vy - (u.by - u.ay) * vx;
        signedTurn[i] = cross < 0.0 ? -scratch.turn[i] : scratch.turn[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (corners[i]) continue;
        double sum = signedTurn[i];
        // The turns at the starts of the pieces within kTightArc before and
        // after, up to a corner.
        double arc = length[(i + n - 1) % n];
        for (std::size_t k = 1; k < std::min(n, kTightPieces) && arc <= kTightArc; ++k) {
            const std::size_t j = (i + n - k) % n;
            if (corners[j]) break;
            sum += signedTurn[j];
            arc += length[(j + n - 1) % n];
        }
        arc = length[i];
        for (std::size_t k = 1; k < std::min(n, kTightPieces) && arc <= kTightArc; ++k) {
            const std::size_t j = (i + k) % n;
            if (corners[j]) break;
            sum += signedTurn[j];
            arc += length[j];
        }
        tight[i] = std::fabs(sum);
    }
    // One corner per stretch of tight pieces, where it turns most.
    std::size_t begin = 0;
    while (begin < n && tight[begin] > kTightTurn) ++begin;
    if (begin == n) {
        corners[static_cast<std::size_t>(std::max_element(tight.begin(), tight.end()) - tight.begin())] = 1;
        return;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = (begin + k) % n;
        if (!(tight[i] > kTightTurn)) continue;
        std::size_t most = i, j = i;
        std::size_t steps = 0;
        while (tight[j] > kTightTurn && steps < n) {
            if (tight[j] > tight[most]) most = j;
            j = (j + 1) % n;
            ++steps, ++k;
        }
        corners[most] = 1;
    }
}

// A corner that turns less than kShallowTurn radians beside a run shorter
// than kShortRun pixels is dropped, and the two runs it parted made one. The
// short run's own colour put three colours within a cell or so of each
// other, which three channels cannot hold there (the correction then falls
// back to the rounded single-channel value), while a corner that shallow
// rounds off little. Measured on TeX Gyre Termes: the corner where the '5'
// flag's stem meets its bowl, and the top of the 't' (a tight curve's
// split beside a chord's corner); outline points missed 1,560, with this
// 1,367; turns of 0.2 change nothing, 0.8 rounds corners that need to stay.
constexpr double kShallowTurn = 0.3;
constexpr double kShortRun = 1.0;

// Unmarks in `corners` those of a loop of n pieces that kShallowTurn and
// kShortRun drop; turn[i] is the turn at the start of piece i. Loops of
// fewer than three corners are left as they are.
void DropShallowCorners(const ColouredPiece* loop, std::size_t n, const std::vector<double>& turn,
                        LoopScratch& scratch, std::vector<char>& corners)
{
    std::vector<std::size_t>& at = scratch.at;
    at.clear();
    bool shallow = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!corners[i]) continue;
        at.push_back(i);
        shallow = shallow || std::fabs(turn[i]) < kShallowTurn;
    }
    const std::size_t count = at.size();
    if (count < 3 || !shallow) return;
    // The length of the run from corner at[r] to the next.
    std::vector<double>& runLength = scratch.runLength;
    runLength.assign(count, 0.0);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t end = at[(r + 1) % count];
        std::size_t i = at[r];
        do {
            runLength[r] += std::hypot(loop[i].bx - loop[i].ax, loop[i].by - loop[i].ay);
            i = (i + 1) % n;
        } while (i != end);
    }
    for (std::size_t r = 0; r < count; ++r) {
        const double shorter = std::min(runLength[(r + count - 1) % count], runLength[r]);
        if (std::fabs(turn[at[r]]) < kShallowTurn && shorter < kShortRun) corners[at[r]] = 0;
    }
}

struct Oriented {
    ColouredPiece piece;
    bool jointA, jointB;
};

// Successor of each piece: the unused piece whose start lies within the
// tolerance of its end, or SIZE_MAX. Starts are searched in order of x. In
// that search, a piece that repeats another exactly (two contours sharing
// an edge both bound the filled region there) is marked in `copies` and left
// out of the loops: chained as well, it would take the successor of the
// piece it repeats and leave that loop open; it adds nothing to any
// distance.
std::vector<std::size_t> Successors(const std::vector<Oriented>& pieces, double tolerance, std::vector<char>& copies)
{
    const std::size_t n = pieces.size();
    std::vector<std::size_t> next(n, SIZE_MAX);
    std::vector<char> taken(n, 0);
    copies.assign(n, 0);
    // The boundary comes contour by contour: within a contour each piece
    // starts exactly where the one before it (or, turned, after it) ends,
    // and the last meets the first. When that closes every loop, no search
    // is needed.
    auto meets = [&](std::size_t from, std::size_t to) {
        return pieces[to].piece.ax == pieces[from].piece.bx && pieces[to].piece.ay == pieces[from].piece.by;
    };
    std::size_t linked = 0;
    for (std::size_t begin = 0, end = 0; begin < n; begin = end) {
        // A block of pieces that follow on one way or the other.
        const bool forward = begin + 1 < n && meets(begin, begin + 1);
        end = begin + 1;
        while (end < n && (forward ? meets(end - 1, end) : meets(end, end - 1))) ++end;
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t to = forward ? (k + 1 < end ? k + 1 : begin) : (k > begin ? k - 1 : end - 1);
            if (!meets(k, to) || taken[to]) continue;
            next[k] = to;
            taken[to] = 1;
            ++linked;
        }
    }
    if (linked == n) return next;
    next.assign(n, SIZE_MAX);
    taken.assign(n, 0);
    // (start x, piece), sorted.
    std::vector<std::pair<double, std::size_t>> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = {pieces[k].piece.ax, k};
    std::sort(order.begin(), order.end());
    // Repeats start at the same x: only pieces of one x are compared.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k].second;
        if (copies[i]) continue;
        const ColouredPiece& u = pieces[i].piece;
        for (std::size_t j = k + 1; j < n && order[j].first == u.ax; ++j) {
            const ColouredPiece& v = pieces[order[j].second].piece;
            if (u.ay == v.ay && u.bx == v.bx && u.by == v.by) copies[order[j].second] = taken[order[j].second] = 1;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (copies[k]) continue;
        const ColouredPiece& p = pieces[k].piece;
        auto first = std::lower_bound(order.begin(), order.end(), p.bx - tolerance,
                                      [](const std::pair<double, std::size_t>& a, double x) { return a.first < x; });
        std::size_t best = SIZE_MAX;
        double bestGap = tolerance * tolerance;
        for (auto it = first; it != order.end() && it->first <= p.bx + tolerance; ++it) {
            const std::size_t candidate = it->second;
            if (taken[candidate]) continue;
            const double gx = it->first - p.bx, gy = pieces[candidate].piece.ay - p.by;
            const double gap = gx * gx + gy * gy;
            if (gap <= bestGap) best = candidate, bestGap = gap;
        }
        if (best != SIZE_MAX) {
            next[k] = best;
            taken[best] = 1;
        }
    }
    return next;
}

// The two-channel colours a run can take; any two share exactly one channel.
constexpr unsigned kColours[3] = {kGreen | kBlue, kRed | kBlue, kRed | kGreen};

// A run of pieces between two corners, [first, first + count) of the loops'
// pieces. fixed: its colour is set by its loop's shape (a teardrop's three
// runs) and not chosen.
struct Run {
    std::size_t first, count;
    std::size_t previous, next; // the runs it meets at its corners (itself when none)
    bool fixed;
    unsigned channels;
};

// Splits one loop (pieces [from, from + n) of `loop`, in order) into runs:
// corners[i] says whether the loop turns a corner at the start of piece i.
// Sets the extend flags of the pieces; the colours of runs that are not
// fixed are chosen later.
void SplitLoop(std::vector<ColouredPiece>& loop, std::size_t from, const std::vector<char>& corners,
               std::vector<Run>& runs)
{
    const std::size_t n = corners.size();
    ColouredPiece* pieces = loop.data() + from;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < n; ++i) {
        if (corners[i]) at.push_back(i);
    }
    const std::size_t base = runs.size();
    if (at.empty()) {
        // A loop without corners needs no channels of its own apart: one
        // run, whose colour keeps it apart from the runs near it.
        for (std::size_t i = 0; i < n; ++i) pieces[i].extendA = pieces[i].extendB = false;
        runs.push_back({from, n, base, base, false, 0});
        return;
    }
    if (at.size() == 1) {
        // One corner alone (a teardrop) is cut into three runs by length,
        // so that its two sides still differ.
        std::rotate(pieces, pieces + at[0], pieces + n);
        std::vector<double> length(n + 1, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            length[i + 1] = length[i] + std::hypot(pieces[i].bx - pieces[i].ax, pieces[i].by - pieces[i].ay);
        }
        std::vector<std::size_t> starts = {0};
        for (double share : {1.0 / 3.0, 2.0 / 3.0}) {
            const auto cut = static_cast<std::size_t>(
                std::upper_bound(length.begin(), length.end(), share * length[n]) - length.begin() - 1);
            if (cut > starts.back() && cut < n) starts.push_back(cut);
        }
        const std::vector<unsigned> colours = starts.size() == 3
                                                  ? std::vector<unsigned>{kRed | kGreen, kWhite, kGreen | kBlue}
                                                  : std::vector<unsigned>{kRed | kGreen, kGreen | kBlue};
        for (std::size_t r = 0; r < starts.size(); ++r) {
            const std::size_t to = r + 1 < starts.size() ? starts[r + 1] : n;
            for (std::size_t i = starts[r]; i < to; ++i) {
                pieces[i].extendA = i == starts[r];
                pieces[i].extendB = i + 1 == to;
            }
            const std::size_t count = starts.size();
            runs.push_back({from + starts[r], to - starts[r], base + (r + count - 1) % count, base + (r + 1) % count,
                            true, colours[r]});
        }
        return;
    }
    // Runs start at the corners; the loop is turned so that the first
    // corner starts it and every run is a slice of the loop.
    std::rotate(pieces, pieces + at[0], pieces + n);
    const std::size_t count = at.size();
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t begin = at[r] - at[0], end = r + 1 < count ? at[r + 1] - at[0] : n;
        for (std::size_t i = begin; i < end; ++i) {
            pieces[i].extendA = i == begin;
            pieces[i].extendB = i + 1 == end;
        }
        runs.push_back({from + begin, end - begin, base + (r + count - 1) % count, base + (r + 1) % count, false, 0});
    }
}

// How close (pixels) two runs that do not meet at a corner may come before
// they should differ in colour. Across a stroke or a gap about a pixel wide,
// a pixel centre beside one side can be nearer the other, and a channel that
// both sides share bends inside a cell of the field, where the bilinear
// sample cannot follow; a channel of each side's own keeps that side's
// distance straight across. Measured on DejaVu Sans, TeX Gyre Termes and
// Inter: reaching further (up to 3.5 pixels) pairs runs that are better left
// alike, such as the two sides of an arch where it leaves a stem, and the
// outline points missed grow again.
constexpr double kNear = 1.25;

// Steps of the search for a colouring with fewer near runs alike: a bound
// on the work for glyphs of many runs, where the best colouring found so far
// (at worst the greedy one it starts from) is kept.
constexpr int kSearchSteps = 4096;

// The squared distance from (x, y) to a piece, and in `along` (where given)
// how far along it, 0 to 1, the nearest point lies.
double SquaredToPiece(double x, double y, const ColouredPiece& q, double* along = nullptr)
{
    const double dx = q.bx - q.ax, dy = q.by - q.ay, px = x - q.ax, py = y - q.ay;
    const double t = std::min(1.0, std::max(0.0, (px * dx + py * dy) / (dx * dx + dy * dy)));
    if (along != nullptr) *along = t;
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey;
}

// Two pieces that face each other within kNear, and how much. Two of one
// run: the run folds back on itself there (the two sides of a petal, of a
// tapered stroke end or of a serif without corners), and is cut between
// them so that its two sides can take different colours.
struct PiecePair {
    std::size_t a, b; // pieces, a < b
    double weight;
};

// The most comparisons and pairs NearPieces makes (about 0.1 s and 24 MB).
// Measured, the densest glyphs make 150,000 and 31,000 (TeX Gyre Termes
// at 8 pixels, 630 pieces): the bounds only stop outlines far denser.
constexpr std::size_t kMostComparisons = std::size_t(1) << 24;
constexpr std::size_t kMostPairs = std::size_t(1) << 20;

// How squarely two pieces of one run must face each other (minus the cosine
// of the angle between them) for the run to count as folded: the chords of
// a curve turn less between neighbours.
constexpr double kFolded = 0.5;

// The pairs of pieces of different runs that face each other (their
// directions opposed, as the two sides of a stroke or of a gap are) within
// kNear, and those of one run that fold it: weighted by the shorter one's
// length, scaled down with the distance and with the angle between them.
// Pieces are sorted by their lower x, so that only those whose extents
// overlap are compared.
std::vector<PiecePair> NearPieces(const std::vector<ColouredPiece>& pieces, const std::vector<std::size_t>& runOf)
{
    const std::size_t n = pieces.size();
    // Each piece's extent, sorted by its lower x.
    struct Extent {
        double lowX, highX, lowY, highY;
        std::size_t piece;
        bool operator<(const Extent& other) const { return lowX < other.lowX; }
    };
    std::vector<Extent> extents(n);
    std::vector<double> length(n);
    for (std::size_t k = 0; k < n; ++k) {
        const ColouredPiece& p = pieces[k];
        extents[k] = {std::min(p.ax, p.bx), std::max(p.ax, p.bx), std::min(p.ay, p.by), std::max(p.ay, p.by), k};
        length[k] = std::sqrt((p.bx - p.ax) * (p.bx - p.ax) + (p.by - p.ay) * (p.by - p.ay));
    }
    std::sort(extents.begin(), extents.end());
    std::vector<PiecePair> pairs;
    // Pieces packed denser than any glyph's (a hostile outline, thousands of
    // pieces within a pixel) would make every two a pair: past these bounds
    // the rest go unweighed and the colouring keeps to what was found.
    std::size_t comparisonsLeft = kMostComparisons;
    for (std::size_t a = 0; a < n; ++a) {
        const Extent& e = extents[a];
        const ColouredPiece& p = pieces[e.piece];
        const double high = e.highX + kNear, pLow = e.lowY - kNear, pHigh = e.highY + kNear;
        const double px = p.bx - p.ax, py = p.by - p.ay, pLength = length[e.piece];
        const std::size_t r = runOf[e.piece];
        for (std::size_t b = a + 1; b < n && extents[b].lowX <= high; ++b) {
            if (comparisonsLeft-- == 0) return pairs;
            const Extent& f = extents[b];
            if (f.highY < pLow || f.lowY > pHigh) continue;
            const std::size_t other = f.piece, s = runOf[other];
            // Neighbours in a run never fold it.
            if (r == s && (other + 1 == e.piece || e.piece + 1 == other)) continue;
            const ColouredPiece& q = pieces[other];
            const double qx = q.bx - q.ax, qy = q.by - q.ay, qLength = length[other];
            // Both run with the filled side on their left: the sides of a
            // stroke or of a gap run opposite ways.
            const double opposed = -(px * qx + py * qy), lengths = pLength * qLength;
            if (!(opposed > (r == s ? kFolded * lengths : 0.0))) continue;
            const double squared = std::min({SquaredToPiece(p.ax, p.ay, q), SquaredToPiece(p.bx, p.by, q),
                                             SquaredToPiece(q.ax, q.ay, p), SquaredToPiece(q.bx, q.by, p)});
            if (!(squared < kNear * kNear)) continue;
            const double weight = std::min(pLength, qLength) * (1.0 - std::sqrt(squared) / kNear) * opposed / lengths;
            pairs.push_back({std::min(e.piece, other), std::max(e.piece, other), weight});
            if (pairs.size() == kMostPairs) return pairs;
        }
    }
    return pairs;
}

// Sums the weights of pairs of the same two runs.
void MergePairs(std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>>& pairs)
{
    std::sort(pairs.begin(), pairs.end());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (kept > 0 && pairs[kept - 1].first == pairs[k].first) {
            pairs[kept - 1].second += pairs[k].second;
        } else {
            pairs[kept++] = pairs[k];
        }
    }
    pairs.resize(kept);
}

// The pairs of runs whose pieces face each other, with the summed weights,
// sorted.
std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>>
NearRuns(const std::vector<PiecePair>& near, const std::vector<std::size_t>& runOf)
{
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>> pairs;
    for (const PiecePair& pair : near) {
        const std::size_t r = runOf[pair.a], s = runOf[pair.b];
        if (r != s) pairs.push_back({{std::min(r, s), std::max(r, s)}, pair.weight});
    }
    MergePairs(pairs);
    return pairs;
}

// Cuts each run that folds back on itself between the two pieces of its
// heaviest fold; true when any was cut. The new run is appended, linked to
// its neighbours at the cut.
bool CutFolds(std::vector<Run>& runs, std::vector<ColouredPiece>& pieces, const std::vector<std::size_t>& runOf,
              const std::vector<PiecePair>& near)
{
    std::vector<const PiecePair*> heaviest(runs.size(), nullptr);
    for (const PiecePair& fold : near) {
        const std::size_t r = runOf[fold.a];
        // A loop without corners is left whole: cut once, its two runs
        // would also meet where the loop happens to start.
        if (runOf[fold.b] != r || runs[r].fixed || runs[r].previous == r || fold.b - fold.a < 2) continue;
        if (heaviest[r] == nullptr || fold.weight > heaviest[r]->weight) heaviest[r] = &fold;
    }
    bool cut = false;
    for (std::size_t r = 0; r < heaviest.size(); ++r) {
        if (heaviest[r] == nullptr) continue;
        const std::size_t at = (heaviest[r]->a + heaviest[r]->b + 1) / 2;
        const std::size_t added = runs.size();
        const Run second{at, runs[r].first + runs[r].count - at, r, runs[r].next, false, 0};
        runs[runs[r].next].previous = added;
        runs[r].next = added;
        runs[r].count = at - runs[r].first;
        runs.push_back(second);
        pieces[at - 1].extendB = true;
        pieces[at].extendA = true;
        cut = true;
    }
    return cut;
}

// How near (pixels) a concave corner the far side of a stroke must come
// for the corner to be that stroke's root, and the weight of the stroke's
// two sides being alike there, against their being near.
constexpr double kRootWidth = 2.0;
constexpr double kRootWeight = 0.45;

// Where a stroke leaves a stem (the arch of an 'h', the bowl of a 'p' or a
// 'd'), the stroke's side meets the stem's at a concave corner. Beyond the
// corner each of the two runs measures to its line, which runs on into the
// stroke's root and calls it outside. A channel holding that line and not
// the stroke's far side is then wrong in the root; where the stroke's two
// sides have one colour, the two channels that hold the line hold both of
// them. So each run at a concave corner and each run near it (a pair in
// `pairs`) that comes within kRootWidth of the corner on the stroke's side
// of the other run's line are asked to be alike: a negative weight, once
// per pair of runs, added to the sorted pairs (a < b, summed). Measured on
// TeX Gyre Termes: outline points missed 1,791, with this 1,560; with the
// weight added at each corner of a pair rather than once, 1,555 but a
// stroke's neck ('g') kept in one colour and 0.31 px off.
void KeepRoots(const std::vector<Run>& runs, const std::vector<ColouredPiece>& pieces,
               std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>>& pairs)
{
    const std::size_t known = pairs.size();
    // The distance from (x, y) to the nearest piece of run r, and that point.
    auto toRun = [&](double x, double y, const Run& r, double& nearX, double& nearY) {
        double best = HUGE_VAL;
        for (std::size_t i = r.first; i < r.first + r.count; ++i) {
            double t = 0.0;
            const double d = SquaredToPiece(x, y, pieces[i], &t);
            if (d < best) {
                const ColouredPiece& q = pieces[i];
                best = d, nearX = q.ax + t * (q.bx - q.ax), nearY = q.ay + t * (q.by - q.ay);
            }
        }
        return std::sqrt(best);
    };
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const std::size_t before = runs[k].previous;
        if (before == k) continue;
        const ColouredPiece& first = pieces[runs[k].first];
        const ColouredPiece& last = pieces[runs[before].first + runs[before].count - 1];
        const double ux = last.bx - last.ax, uy = last.by - last.ay, vx = first.bx - first.ax, vy = first.by - first.ay;
        // Concave: the boundary turns clockwise, away from the filled side.
        if (!(ux * vy - uy * vx < 0.0)) continue;
        // The run before the corner against the line of the one after it,
        // and the run after it against the line of the one before.
        for (int which = 0; which < 2; ++which) {
            const std::size_t side = which == 0 ? before : k, other = which == 0 ? k : before;
            const double lx = which == 0 ? vx : ux, ly = which == 0 ? vy : uy;
            for (std::size_t e = 0; e < known; ++e) {
                const std::pair<std::size_t, std::size_t> runsOf = pairs[e].first;
                if (!(pairs[e].second > 0.0) || (runsOf.first != side && runsOf.second != side)) continue;
                const std::size_t far = runsOf.first == side ? runsOf.second : runsOf.first;
                if (far == other) continue;
                double nearX = 0.0, nearY = 0.0;
                if (!(toRun(first.ax, first.ay, runs[far], nearX, nearY) < kRootWidth)) continue;
                // On the stroke's side of the line: right of it.
                if (!(lx * (nearY - first.ay) - ly * (nearX - first.ax) < 0.0)) continue;
                bool added = false;
                for (std::size_t z = known; z < pairs.size() && !added; ++z) added = pairs[z].first == runsOf;
                if (!added) pairs.push_back({runsOf, -kRootWeight});
            }
        }
    }
    if (pairs.size() > known) MergePairs(pairs);
}

// Chooses the colours of the runs that are not fixed: runs meeting at a
// corner always differ; among the colourings that keep that, one where the
// pairs of runs near each other share a colour as little as their weights
// allow (a negative weight: a pair that should be alike, differing as
// little).
void ChooseColours(std::vector<Run>& runs, const std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>>& pairs)
{
    const std::size_t n = runs.size();
    // Each run's near runs, with weights.
    std::vector<std::size_t> start(n + 1, 0);
    for (const auto& pair : pairs) ++start[pair.first.first + 1], ++start[pair.first.second + 1];
    for (std::size_t k = 0; k < n; ++k) start[k + 1] += start[k];
    std::vector<std::pair<std::size_t, double>> near(start[n]);
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (const auto& pair : pairs) {
            near[fill[pair.first.first]++] = {pair.first.second, pair.second};
            near[fill[pair.first.second]++] = {pair.first.first, pair.second};
        }
    }
    std::vector<int> colour(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        if (runs[k].fixed) colour[k] = 3 + static_cast<int>(runs[k].channels); // never a free run's
    }
    // Whether run `other`, already coloured, has colour c.
    auto same = [&](std::size_t other, int c) {
        return colour[other] == c || (colour[other] >= 3 && kColours[c] == runs[other].channels);
    };
    // The weight of the pairs run k breaks with colour c: near runs that
    // have it, runs to be alike that have another.
    auto cost = [&](std::size_t k, int c) {
        double sum = 0.0;
        for (std::size_t e = start[k]; e < start[k + 1]; ++e) {
            const std::size_t other = near[e].first;
            const double w = near[e].second;
            if (w > 0.0 ? same(other, c) : colour[other] >= 0 && !same(other, c)) sum += std::fabs(w);
        }
        return sum;
    };
    auto allowed = [&](std::size_t k, int c) {
        return runs[k].previous == k || (colour[runs[k].previous] != c && colour[runs[k].next] != c);
    };
    auto best = [&](std::size_t k) {
        int chosen = -1;
        double least = HUGE_VAL;
        for (int c = 0; c < 3; ++c) {
            if (!allowed(k, c)) continue;
            const double w = cost(k, c);
            if (w < least) least = w, chosen = c;
        }
        return chosen;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (colour[k] < 0) colour[k] = best(k);
    }
    if (pairs.empty()) {
        for (std::size_t k = 0; k < n; ++k) {
            if (!runs[k].fixed) runs[k].channels = kColours[colour[k]];
        }
        return;
    }
    // Branch and bound from the greedy colouring, in loop order (so that a
    // run's previous run is chosen before it), within a budget of steps.
    // The greedy colouring's weight as the search counts it: a pair of two
    // fixed runs is the same in every colouring, and counted in none.
    double bound = 0.0;
    for (const auto& pair : pairs) {
        const std::size_t a = pair.first.first, b = pair.first.second;
        if (colour[a] >= 3 && colour[b] >= 3) continue;
        const bool alike = colour[a] >= 3 ? colour[b] >= 3 ? colour[a] == colour[b] : same(a, colour[b]) : same(b, colour[a]);
        if (alike == (pair.second > 0.0)) bound += std::fabs(pair.second);
    }
    std::vector<std::size_t> free;
    for (std::size_t k = 0; k < n; ++k) {
        if (!runs[k].fixed) free.push_back(k);
    }
    std::vector<int> chosen = colour;
    for (std::size_t k : free) colour[k] = -1;
    std::vector<double> partial(free.size() + 1, 0.0);
    std::vector<int> tried(free.size() + 1, 0);
    std::ptrdiff_t level = 0;
    for (int budget = kSearchSteps; level >= 0 && budget > 0 && bound > 0.0; --budget) {
        const auto at = static_cast<std::size_t>(level);
        if (at == free.size()) {
            chosen = colour;
            bound = partial[at];
            --level;
            continue;
        }
        const std::size_t k = free[at];
        colour[k] = -1;
        const int c = tried[at]++;
        if (c >= 3) {
            --level;
            continue;
        }
        if (!allowed(k, c)) continue;
        const double total = partial[at] + cost(k, c);
        if (!(total < bound)) continue;
        colour[k] = c;
        partial[at + 1] = total;
        tried[at + 1] = 0;
        ++level;
    }
    colour = chosen;
    for (std::size_t k = 0; k < n; ++k) {
        if (!runs[k].fixed) runs[k].channels = kColours[colour[k]];
    }
}

// A run shorter than kShortEdge pixels between two corners (the end of a
// serif or of a spur) puts a third colour within a cell of its neighbours'
// corners, which three channels cannot hold there. It takes the colour of
// the neighbour it meets at the gentler corner, where that turns less than
// kJoinTurn radians and the other neighbour's colour differs: the cell then
// holds two colours, and the gentler corner, still extended on both sides,
// keeps its shape. Not where the run faces another across a stroke or a
// gap (a thin strip's point): its own colour keeps the two apart. Measured
// (outline points missed): TeX Gyre Termes 1,367, with this 1,336; Inter
// 128 and 110, its worst 0.234 px and 0.219; runs up to 1.2 px change
// nothing, turns up to 1.2 radians lose on Termes.
constexpr double kShortEdge = 1.4;
constexpr double kJoinTurn = 1.1;

// A run shorter still, under kTipEdge pixels, is the flat end of a point
// (the tip of a brace, where its two arms meet): joined as well where its
// gentler corner turns less than kTipTurn radians. Its third colour sat in
// the cell of the point, where the arms' colours bent the median off the
// outline by 0.22 px. Measured on Inter ('}': off by 0.219 px, then within
// 1/8; outline points missed 110, with this 69); TeX Gyre Termes and DejaVu
// Sans unchanged, with a tip up to 0.9 px Termes misses more.
constexpr double kTipEdge = 0.7;
constexpr double kTipTurn = 1.45;

void JoinShortRuns(std::vector<Run>& runs, const std::vector<ColouredPiece>& pieces,
                   const std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>>& pairs)
{
    // The colours as chosen, so that joins do not chain.
    std::vector<unsigned> chosen(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) chosen[r] = runs[r].channels;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        if (run.fixed || run.previous == r || run.previous == run.next) continue;
        double length = 0.0;
        for (std::size_t i = run.first; i < run.first + run.count && length < kShortEdge; ++i) {
            length += std::hypot(pieces[i].bx - pieces[i].ax, pieces[i].by - pieces[i].ay);
        }
        if (!(length < kShortEdge)) continue;
        const Run& before = runs[run.previous];
        const double turnA = Turn(pieces[before.first + before.count - 1], pieces[run.first]);
        const double turnB = Turn(pieces[run.first + run.count - 1], pieces[runs[run.next].first]);
        const std::size_t with = turnA < turnB ? run.previous : run.next;
        const std::size_t other = turnA < turnB ? run.next : run.previous;
        const double gentler = std::min(turnA, turnB);
        if (!(gentler < (length < kTipEdge ? kTipTurn : kJoinTurn)) || chosen[with] == chosen[other]) continue;
        bool facing = false;
        for (const auto& pair : pairs) {
            const std::size_t a = pair.first.first, b = pair.first.second;
            if (pair.second > 0.0 && (a == r || b == r) && a != run.previous && b != run.previous && a != run.next &&
                b != run.next) {
                facing = true;
                break;
            }
        }
        if (!facing) runs[r].channels = chosen[with];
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
    std::vector<char> visited;
    const std::vector<std::size_t> next = Successors(pieces, joinTolerance, visited);
    std::vector<char> joint;
    std::vector<char> corners;
    std::vector<Run> runs;
    LoopScratch scratch;
    out.reserve(pieces.size());
    for (std::size_t first = 0; first < pieces.size(); ++first) {
        if (visited[first]) continue;
        const std::size_t from = out.size();
        joint.clear();
        std::size_t last = first;
        for (std::size_t k = first; k != SIZE_MAX && !visited[k]; k = next[k]) {
            visited[k] = 1;
            out.push_back(pieces[k].piece);
            joint.push_back(pieces[k].jointA);
            last = k;
        }
        const ColouredPiece* loop = out.data() + from;
        const std::size_t n = out.size() - from;
        // An open chain (pieces that meet no other) starts a run at its start.
        const bool closed = next[last] == first;
        // Turn at the start of each piece, from the piece before it.
        std::vector<double>& turn = scratch.turn;
        turn.resize(n);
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
        TightCurves(loop, n, scratch, corners);
        DropShallowCorners(loop, n, turn, scratch, corners);
        if (!closed) corners[0] = 1;
        if (n == 1) corners[0] = 0;
        SplitLoop(out, from, corners, runs);
    }
    std::vector<std::size_t> runOf(out.size());
    auto number = [&] {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            for (std::size_t i = runs[r].first; i < runs[r].first + runs[r].count; ++i) runOf[i] = r;
        }
    };
    number();
    const std::vector<PiecePair> near = NearPieces(out, runOf);
    if (CutFolds(runs, out, runOf, near)) number();
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, double>> pairs = NearRuns(near, runOf);
    KeepRoots(runs, out, pairs);
    ChooseColours(runs, pairs);
    JoinShortRuns(runs, out, pairs);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t i = runs[r].first; i < runs[r].first + runs[r].count; ++i) out[i].channels = runs[r].channels;
    }
    // Back to the pieces' own directions.
    for (ColouredPiece& p : out) {
        if (!p.fillLeft) {
            std::swap(p.ax, p.bx);
            std::swap(p.ay, p.by);
            std::swap(p.extendA, p.extendB);
        }
    }
}

} // namespace Velquin
