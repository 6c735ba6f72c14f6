// Edge colouring on hand-built boundaries: the shapes where a colouring by
// corners alone lets one channel span both sides of a feature thinner than
// the field can resolve (a thin strip's two sides, a serif tip's three
// edges, a rounded point finer than a pixel), and the invariants every
// colouring keeps.

#include "distancefield/MultiChannel.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Velquin::BoundaryPiece;
using Velquin::ColouredPiece;

struct Point { double x, y; };

// The boundary of a counter-clockwise polygon (filled on the left), every
// vertex a joint unless `smooth` marks it (a point inside a flattened curve).
std::vector<BoundaryPiece> Loop(const std::vector<Point>& points, const std::vector<bool>& smooth = {})
{
    std::vector<BoundaryPiece> boundary;
    const std::size_t n = points.size();
    auto joint = [&](std::size_t i) { return smooth.empty() || !smooth[i % n]; };
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        boundary.push_back({a.x, a.y, b.x, b.y, true, joint(i), joint(i + 1)});
    }
    return boundary;
}

std::vector<ColouredPiece> Coloured(const std::vector<BoundaryPiece>& boundary)
{
    std::vector<ColouredPiece> out;
    Velquin::ColourBoundary(boundary, 1e-9, out);
    return out;
}

// The coloured piece with the given start, or null.
const ColouredPiece* StartingAt(const std::vector<ColouredPiece>& pieces, double x, double y)
{
    for (const ColouredPiece& p : pieces) {
        if (std::fabs(p.ax - x) < 1e-9 && std::fabs(p.ay - y) < 1e-9) return &p;
    }
    return nullptr;
}

int Channels(unsigned colour) { return static_cast<int>(std::bitset<3>(colour).count()); }

double DistanceBetween(const ColouredPiece& p, const ColouredPiece& q)
{
    auto toPiece = [](double x, double y, const ColouredPiece& s) {
        const double dx = s.bx - s.ax, dy = s.by - s.ay;
        const double t = std::min(1.0, std::max(0.0, ((x - s.ax) * dx + (y - s.ay) * dy) / (dx * dx + dy * dy)));
        return std::hypot(x - s.ax - t * dx, y - s.ay - t * dy);
    };
    return std::min({toPiece(p.ax, p.ay, q), toPiece(p.bx, p.by, q), toPiece(q.ax, q.ay, p), toPiece(q.bx, q.by, p)});
}

struct ThinShape {
    const char* name;
    std::vector<Point> points;
};

void PrintTo(const ThinShape& shape, std::ostream* out) { *out << shape.name; }

class ThinShapeColouringTest : public ::testing::TestWithParam<ThinShape> {};

// Wherever two pieces run opposite ways less than a pixel apart (the two
// sides of the shape), they share one channel only: the channel of each
// side's own then keeps its distance straight across the shape, where a
// channel shared by both folds at the middle and the bilinear sample moves
// the edge. Pieces meeting at a corner share exactly one channel.
TEST_P(ThinShapeColouringTest, FacingSidesAndCornersShareOneChannel)
{
    const std::vector<ColouredPiece> pieces = Coloured(Loop(GetParam().points));
    ASSERT_EQ(pieces.size(), GetParam().points.size());
    int facingPairs = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ColouredPiece& p = pieces[i];
        EXPECT_EQ(Channels(p.channels), 2) << "piece " << i;
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const ColouredPiece& q = pieces[j];
            const bool meet = (p.bx == q.ax && p.by == q.ay) || (q.bx == p.ax && q.by == p.ay);
            const double px = p.bx - p.ax, py = p.by - p.ay, qx = q.bx - q.ax, qy = q.by - q.ay;
            const bool facing = px * qx + py * qy < -0.9 * std::hypot(px, py) * std::hypot(qx, qy);
            if (meet || (facing && DistanceBetween(p, q) < 1.0)) {
                facingPairs += meet ? 0 : 1;
                EXPECT_EQ(Channels(p.channels & q.channels), 1) << "pieces " << i << " and " << j;
            }
        }
    }
    EXPECT_GT(facingPairs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ThinShapeColouringTest,
    ::testing::Values(
        // Cut square: the short ends are serif tips, whose two neighbours
        // face each other, so that all three differ.
        ThinShape{"StripWithSquareEnds", {{0, 0}, {20, 0}, {20, 0.8}, {0, 0.8}}},
        // Six corners: coloured round the loop in a cycle of three, the two
        // long sides would take one colour.
        ThinShape{"StripWithPointedEnds", {{0, 0}, {20, 0}, {20.6, 0.4}, {20, 0.8}, {0, 0.8}, {-0.6, 0.4}}},
        // A bar whose two long sides are three corners apart on one side
        // and five on the other.
        ThinShape{"StripWithNotchedEnd",
                  {{0, 0}, {20, 0}, {20, 0.3}, {19.8, 0.4}, {20, 0.5}, {20, 0.8}, {0, 0.8}, {-0.5, 0.4}}}),
    [](const ::testing::TestParamInfo<ThinShape>& info) { return std::string(info.param.name); });

// A point rounded off finer than a pixel turns as a corner does within a
// pixel, with no joint to mark it: its two sides are told apart all the
// same, on either side of where it turns most.
TEST(EdgeColouringTest, TightCurveIsSplitAtItsApex)
{
    // A wedge whose point is a curve of 0.4 px across, in eight chords
    // (quadratic, tangent to both sides).
    std::vector<Point> points{{0, 10}};
    std::vector<bool> smooth{false};
    const Point p0{4.8, 0.4}, control{5.0, 0.0}, p2{5.2, 0.4};
    for (int k = 0; k <= 8; ++k) {
        const double t = k / 8.0;
        points.push_back({(1 - t) * (1 - t) * p0.x + 2 * t * (1 - t) * control.x + t * t * p2.x,
                          (1 - t) * (1 - t) * p0.y + 2 * t * (1 - t) * control.y + t * t * p2.y});
        smooth.push_back(k != 0 && k != 8);
    }
    points.push_back({10, 10});
    smooth.push_back(false);
    const std::vector<ColouredPiece> pieces = Coloured(Loop(points, smooth));
    ASSERT_EQ(pieces.size(), points.size());
    const ColouredPiece* left = StartingAt(pieces, points[0].x, points[0].y);   // down to the point
    const ColouredPiece* right = StartingAt(pieces, p2.x, p2.y);                // up from it
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(left->channels, right->channels);
    // The colour changes once across the point, at a piece end extended
    // as a corner's is.
    int changes = 0;
    for (int k = 1; k <= 8; ++k) {
        const ColouredPiece* before = StartingAt(pieces, points[k].x, points[k].y);
        const ColouredPiece* after = StartingAt(pieces, points[k + 1].x, points[k + 1].y);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        if (before->channels != after->channels) {
            ++changes;
            EXPECT_TRUE(before->extendB && after->extendA);
        }
    }
    EXPECT_EQ(changes, 1);
}

// A thin stroke leaving a stem, as an 'h' arch does: the stem's side runs on
// in one line above and below the stroke's root, and beyond their ends at
// the root's concave corners each of those runs measures to that line,
// which calls the root outside. The root stays inside where the stroke's
// two sides share both channels (two channels then hold them both beside
// the line), though the sides are near each other there.
TEST(EdgeColouringTest, ThinStrokeLeavingAStemKeepsItsRoot)
{
    // The stem 3 px wide; the stroke's sides leave its right side 1.4 px
    // apart and part as they rise to the right, in chords of half a pixel.
    const Point below{3, 12}, above{3, 13.4}, lowEnd{10, 16}, highEnd{10, 19};
    std::vector<Point> points{{0, 0}, {3, 0}, below};
    std::vector<bool> smooth{false, false, false};
    auto side = [&](const Point& from, const Point& to) {
        for (int k = 1; k < 14; ++k) {
            points.push_back({from.x + (to.x - from.x) * k / 14.0, from.y + (to.y - from.y) * k / 14.0});
            smooth.push_back(true);
        }
        points.push_back(to);
        smooth.push_back(false);
    };
    side(below, lowEnd);
    points.push_back(highEnd);
    smooth.push_back(false);
    side(highEnd, above);
    points.push_back({3, 20});
    points.push_back({0, 20});
    smooth.push_back(false);
    smooth.push_back(false);
    const std::vector<ColouredPiece> pieces = Coloured(Loop(points, smooth));
    ASSERT_EQ(pieces.size(), points.size());
    const ColouredPiece* stemBelow = StartingAt(pieces, 3, 0);
    const ColouredPiece* stemAbove = StartingAt(pieces, above.x, above.y);
    const ColouredPiece* underside = StartingAt(pieces, below.x, below.y);
    const ColouredPiece* top = StartingAt(pieces, points[points.size() - 4].x, points[points.size() - 4].y);
    ASSERT_NE(stemBelow, nullptr);
    ASSERT_NE(stemAbove, nullptr);
    ASSERT_NE(underside, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->bx, above.x);
    ASSERT_EQ(top->by, above.y);
    // The two sides are near each other at the root.
    EXPECT_LT(DistanceBetween(*underside, *top), 1.25);
    EXPECT_EQ(underside->channels, top->channels);
    EXPECT_TRUE(stemBelow->extendB && stemAbove->extendA);
}

// A square whose top-left corner is cut by one short piece, from `from` on
// the top side's line to `to` on the left side's: the short piece's own
// colour would put three colours within a cell or so. A corner that turns
// little beside it is dropped (a corner that shallow rounds off little);
// else the piece takes the colour of the side it meets at the gentler
// corner, which stays a corner (extended on both sides).
struct ShortPieceCase {
    const char* name;
    Point from, to;
    bool cornerAtEnd; // the corner between the short piece and the left side stays
    bool takesTop;    // the short piece has the top side's colour, else the left side's
};

void PrintTo(const ShortPieceCase& c, std::ostream* out) { *out << c.name; }

class ShortPieceColouringTest : public ::testing::TestWithParam<ShortPieceCase> {};

TEST_P(ShortPieceColouringTest, ShortPieceSharesANeighboursColour)
{
    const ShortPieceCase& c = GetParam();
    const std::vector<ColouredPiece> pieces = Coloured(Loop({{0, 0}, {10, 0}, {10, 10}, c.from, c.to}));
    ASSERT_EQ(pieces.size(), 5u);
    const ColouredPiece* top = StartingAt(pieces, 10, 10);
    const ColouredPiece* cut = StartingAt(pieces, c.from.x, c.from.y);
    const ColouredPiece* left = StartingAt(pieces, c.to.x, c.to.y);
    ASSERT_TRUE(top != nullptr && cut != nullptr && left != nullptr);
    const ColouredPiece* same = c.takesTop ? top : left;
    const ColouredPiece* other = c.takesTop ? left : top;
    EXPECT_EQ(cut->channels, same->channels);
    EXPECT_EQ(Channels(cut->channels & other->channels), 1);
    EXPECT_TRUE(top->extendB && cut->extendA);
    EXPECT_EQ(cut->extendB, c.cornerAtEnd);
    EXPECT_EQ(left->extendA, c.cornerAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ShortPieceColouringTest,
    ::testing::Values(
        // 0.41 px, turned 0.25 rad from the rest of the left side.
        ShortPieceCase{"ShallowCornerDropped", {0, 10}, {0.1, 9.6}, false, false},
        // 1.28 px, turned 0.67 rad from the top and 0.90 rad into the left.
        ShortPieceCase{"TakesTheGentlerCornersSide", {1, 10}, {0, 9.2}, true, true}),
    [](const ::testing::TestParamInfo<ShortPieceCase>& info) { return std::string(info.param.name); });

// Two contours sharing an edge both bound the filled region there, so the
// boundary holds that piece twice. The repeat is left out: chained as well,
// it took the successor of the piece it repeats and left the loop open,
// which started a run (and a change of colour) in the middle of a side.
TEST(EdgeColouringTest, RepeatedPieceLeavesTheLoopClosed)
{
    // A square with its bottom side split in two, and the first half given twice.
    std::vector<BoundaryPiece> boundary = Loop({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    boundary.insert(boundary.begin() + 1, boundary[0]);
    const std::vector<ColouredPiece> pieces = Coloured(boundary);
    ASSERT_EQ(pieces.size(), 5u);
    const ColouredPiece* first = StartingAt(pieces, 0, 0);
    const ColouredPiece* second = StartingAt(pieces, 5, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->channels, second->channels);
    EXPECT_FALSE(first->extendB);
    EXPECT_FALSE(second->extendA);
}

} // namespace

namespace {

// Pieces packed far denser than any glyph's: a loop of 20,000 around a
// circle of 0.6 pixel, where every two face each other within the near
// distance. The colouring bounds its comparisons and pairs, so it finishes
// (it once took minutes and gigabytes here) and still colours every piece.
TEST(EdgeColouring, DenseLoopIsColouredWithinBounds)
{
    constexpr int kPieces = 20000;
    std::vector<Point> points;
    for (int k = 0; k < kPieces; ++k) {
        const double angle = 6.283185307179586 * k / kPieces;
        points.push_back({0.6 * std::cos(angle), 0.6 * std::sin(angle)});
    }
    const std::vector<ColouredPiece> coloured = Coloured(Loop(points, std::vector<bool>(kPieces, true)));
    ASSERT_EQ(coloured.size(), static_cast<std::size_t>(kPieces));
    for (const ColouredPiece& piece : coloured) ASSERT_NE(piece.channels, 0u);
}

} // namespace
