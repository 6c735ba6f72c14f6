// The clash correction of multi-channel fields on hand-built polygons: the
// field of a clean outline is left as it is, and a clash put into it by hand
// is removed without rounding the corners next to it, judged as a GPU shows
// the field (each channel bilinear, the median against 128) against the
// polygon's exact inside. And the channels beyond a corner, where a piece
// across a gap is nearly as near as the corner.

#include "distancefield/MultiChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Velquin::DistanceGrid;
using Velquin::DistancePolygon;

using Contour = std::vector<DistancePolygon::Point>;

// One counter-clockwise contour, every point a corner.
DistancePolygon Polygon(const Contour& contour)
{
    DistancePolygon polygon;
    polygon.points = contour;
    polygon.contourEnds.push_back(polygon.points.size());
    return polygon;
}

// Calls visit(a, b) for each edge of the closed contour.
template <typename Visit>
void ForEachEdge(const Contour& contour, Visit visit)
{
    for (std::size_t k = 0, n = contour.size(); k < n; ++k) visit(contour[k], contour[(k + 1) % n]);
}

// Whether (x, y) is inside the simple contour (even-odd).
bool Inside(const Contour& contour, double x, double y)
{
    bool inside = false;
    ForEachEdge(contour, [&](const DistancePolygon::Point& a, const DistancePolygon::Point& b) {
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
    });
    return inside;
}

// The distance (pixels) from (x, y) to the contour's edges.
double DistanceToEdges(const Contour& contour, double x, double y)
{
    double best = HUGE_VAL;
    ForEachEdge(contour, [&](const DistancePolygon::Point& a, const DistancePolygon::Point& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::min(1.0, std::max(0.0, ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy)));
        best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    });
    return best;
}

// A multi-channel field before its correction, and what the correction needs.
struct Field {
    DistanceGrid grid;
    std::vector<Velquin::ColouredPiece> pieces;
    std::vector<std::uint8_t> single, channels, flags;
};

Field Channels(const Contour& contour, int width, int height, double spread)
{
    Field field;
    field.grid.width = width;
    field.grid.height = height;
    field.grid.spread = spread;
    const DistancePolygon polygon = Polygon(contour);
    std::vector<Velquin::BoundaryPiece> boundary;
    Velquin::FilledBoundary(polygon, boundary);
    std::vector<char> inside;
    Velquin::InsideMask(polygon, field.grid, inside);
    Velquin::ColourBoundary(boundary, 1e-9, field.pieces);
    Velquin::RasteriseChannels(field.pieces, field.grid, inside, field.single, field.channels, field.flags);
    return field;
}

double Median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The shader's value at (x, y), pixels of the grid (pixel i's centre at i + 0.5).
double Reconstructed(const Field& field, double x, double y)
{
    const int width = field.grid.width;
    const double fx = x - 0.5, fy = y - 0.5;
    const int i = std::min(width - 2, std::max(0, static_cast<int>(std::floor(fx))));
    const int j = std::min(field.grid.height - 2, std::max(0, static_cast<int>(std::floor(fy))));
    const double u = fx - i, v = fy - j;
    double m[3];
    for (int c = 0; c < 3; ++c) {
        auto at = [&](int a, int b) { return static_cast<double>(field.channels[(static_cast<std::size_t>(b) * width + a) * 3 + c]); };
        const double bottom = at(i, j) + (at(i + 1, j) - at(i, j)) * u;
        const double top = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * u;
        m[c] = bottom + (top - bottom) * v;
    }
    return Median(m[0], m[1], m[2]);
}

// The points, every 1/16 pixel, where the reconstruction is on the wrong
// side of the contour although more than `bound` pixels from it (a speck,
// a notch or a rounded corner), listed for the failure message.
std::string WrongSides(const Field& field, const Contour& contour, double bound, int& count)
{
    std::ostringstream where;
    count = 0;
    for (int b = 8; b <= (field.grid.height - 1) * 16 - 8; ++b) {
        for (int a = 8; a <= (field.grid.width - 1) * 16 - 8; ++a) {
            const double x = a / 16.0, y = b / 16.0;
            if (DistanceToEdges(contour, x, y) <= bound) continue;
            if ((Reconstructed(field, x, y) > 128.0) != Inside(contour, x, y) && count++ < 8) {
                where << " (" << x << ", " << y << ")";
            }
        }
    }
    return where.str();
}

struct Shape {
    const char* name;
    Contour contour;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

// A square, an L (a concave corner) and a triangle with a corner of 45
// degrees, placed off the pixel grid so that no corner falls on a centre.
std::vector<Shape> Shapes()
{
    return {
        {"Square", {{4.3, 4.2}, {15.7, 4.2}, {15.7, 15.6}, {4.3, 15.6}}},
        {"ConcaveCorner", {{4.3, 4.2}, {15.7, 4.2}, {15.7, 9.4}, {9.6, 9.4}, {9.6, 15.6}, {4.3, 15.6}}},
        {"AcuteCorner", {{4.3, 4.2}, {15.7, 4.2}, {15.7, 15.6}}},
    };
}

class ClashCorrectionTest : public ::testing::TestWithParam<Shape> {};

// The channels of a clean outline need no correction: every corner is sharp
// already, and a correction could only round one.
TEST_P(ClashCorrectionTest, CleanFieldIsLeftAsItIs)
{
    const Shape& shape = GetParam();
    Field field = Channels(shape.contour, 20, 20, 4.0);
    int wrong = 0;
    const std::string where = WrongSides(field, shape.contour, 1.0 / 8.0, wrong);
    ASSERT_EQ(wrong, 0) << "before any correction:" << where;
    const std::vector<std::uint8_t> before = field.channels;
    Velquin::CorrectClashes(field.pieces, field.grid, field.single, field.channels, field.flags);
    EXPECT_EQ(field.channels, before);
}

// Two neighbouring pixels outside the shape, beside its bottom left corner,
// each with one channel pushed far up (so that each median is still right)
// in different channels: between them the median rises above 128, a speck.
// The correction removes it and leaves every corner sharp: the
// reconstruction is on the right side of the outline wherever the outline is
// more than 1/8 pixel away. Giving the speck's cells the single-channel
// values instead rounds the corner off.
TEST_P(ClashCorrectionTest, SpeckBesideACornerGoesAndTheCornerStaysSharp)
{
    const Shape& shape = GetParam();
    Field field = Channels(shape.contour, 20, 20, 4.0);
    // Pixels (3, 3) and (2, 3): centres (3.5, 3.5) and (2.5, 3.5), below and
    // left of the corner at (4.3, 4.2); the first is a corner of its cell.
    const std::size_t a = 3 * 20 + 3, b = 3 * 20 + 2;
    field.channels[3 * a + 2] = 230;
    field.channels[3 * b] = 230;
    for (std::size_t k : {a, b}) field.flags[k] = Velquin::ChannelFlags(&field.channels[3 * k], field.single[k]);
    ASSERT_GT(Reconstructed(field, 3.0, 3.5), 128.0) << "the speck was not made";
    ASSERT_LT(Reconstructed(field, 3.5, 3.5), 128.0);
    ASSERT_LT(Reconstructed(field, 2.5, 3.5), 128.0);

    Velquin::CorrectClashes(field.pieces, field.grid, field.single, field.channels, field.flags);
    EXPECT_LT(Reconstructed(field, 3.0, 3.5), 128.0);
    int wrong = 0;
    const std::string where = WrongSides(field, shape.contour, 1.0 / 8.0, wrong);
    EXPECT_EQ(wrong, 0) << "wrong side at" << where;
}

// Two neighbouring pixels just inside the shape's bottom edge whose
// channels disagree so that each median is right but the median between
// them falls below 128: a notch in the edge, two pixels from a corner (a
// corner of 45 degrees for the triangle, where the cell's corners prove
// nothing and the exact distance must tell). The correction removes it and
// leaves the corners sharp.
TEST_P(ClashCorrectionTest, NotchNearACornerGoesAndTheCornersStaySharp)
{
    const Shape& shape = GetParam();
    Field field = Channels(shape.contour, 20, 20, 4.0);
    // Pixels (5, 4) and (6, 4): centres (5.5, 4.5) and (6.5, 4.5), 0.3 pixel
    // above the bottom edge.
    const std::size_t a = 4 * 20 + 5, b = 4 * 20 + 6;
    ASSERT_TRUE(Inside(shape.contour, 5.5, 4.5) && Inside(shape.contour, 6.5, 4.5));
    const std::uint8_t low = 60;
    field.channels[3 * a + 2] = low;
    field.channels[3 * a] = field.channels[3 * a + 1] = field.single[a];
    field.channels[3 * b] = low;
    field.channels[3 * b + 1] = field.channels[3 * b + 2] = field.single[b];
    for (std::size_t k : {a, b}) field.flags[k] = Velquin::ChannelFlags(&field.channels[3 * k], field.single[k]);
    ASSERT_LT(Reconstructed(field, 6.0, 4.5), 128.0) << "the notch was not made";

    Velquin::CorrectClashes(field.pieces, field.grid, field.single, field.channels, field.flags);
    EXPECT_GT(Reconstructed(field, 6.0, 4.5), 128.0);
    int wrong = 0;
    const std::string where = WrongSides(field, shape.contour, 1.0 / 8.0, wrong);
    EXPECT_EQ(wrong, 0) << "wrong side at" << where;
}

// Beyond a corner, the channel of a run ending there against a piece of
// another run, of the same channel, across a gap: pixel (9, 8), centre
// (9.5, 8.5), lies squarely beyond the left end (9.8, 10) of a bar's top
// edge (filled below, its line 1.5 pixels above the centre, the end 1.530
// away) and left of it a vertical edge, filled on its left, `gap` pixels
// away. Both have the red channel. Nearer by less than 1 % in squared
// distance and of the other sign, the vertical edge leaves red to the top
// edge's line (+1.5 pixels, the corner kept sharp); nearer by more, or of
// the same sign, it takes red.
struct CornerCase {
    const char* name;
    double gap;            // pixels from the centre to the vertical edge
    bool filledAway;       // the vertical edge filled on the side away from the centre
    double expectedRed;    // the red channel's distance (pixels)
};

void PrintTo(const CornerCase& c, std::ostream* out) { *out << c.name; }

class CornerLineTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerLineTest, LineBeyondTheCornerWinsANearTieAcrossAGap)
{
    const CornerCase& c = GetParam();
    DistanceGrid grid;
    grid.width = 20;
    grid.height = 16;
    grid.spread = 4.0;
    const double x = 9.5 - c.gap;
    std::vector<Velquin::ColouredPiece> pieces = {
        // The top edge, right to left (filled on its left: below), ending at
        // the corner.
        {16.0, 10.0, 9.8, 10.0, Velquin::kRed | Velquin::kBlue, false, true, true},
        // The vertical edge, downwards: filled on its left is +x, towards
        // the centre; upwards, away from it.
        c.filledAway ? Velquin::ColouredPiece{x, 6.0, x, 11.0, Velquin::kRed | Velquin::kGreen, false, false, true}
                     : Velquin::ColouredPiece{x, 11.0, x, 6.0, Velquin::kRed | Velquin::kGreen, false, false, true},
    };
    const std::vector<char> inside(static_cast<std::size_t>(grid.width) * grid.height, 0);
    std::vector<std::uint8_t> single, channels, flags;
    Velquin::RasteriseChannels(pieces, grid, inside, single, channels, flags);
    const std::size_t k = 8 * 20 + 9;
    const double red = (channels[3 * k] - 128.0) * grid.spread / 127.0;
    EXPECT_NEAR(red, c.expectedRed, grid.spread / 127.0);
}

INSTANTIATE_TEST_SUITE_P(HandBuilt, CornerLineTest,
                         ::testing::Values(CornerCase{"NearTieAcrossAGap", 1.525, true, 1.5},
                                           CornerCase{"ClearlyNearer", 1.45, true, -1.45},
                                           CornerCase{"SameSign", 1.525, false, 1.525}),
                         [](const ::testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(HandBuilt, ClashCorrectionTest, ::testing::ValuesIn(Shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name; });

} // namespace
