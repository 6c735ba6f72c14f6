// The distance raster on hand-built polygons, against a brute-force signed
// distance to a reference drawn by hand as simple polygons whose edges are
// exactly the boundary of the filled region.

#include "distancefield/DistanceRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Velquin::DistanceGrid;
using Velquin::DistancePolygon;

using Contour = std::vector<DistancePolygon::Point>;

// Flattens the contours into one point list. Each entry of contourEnds is the index just past a
// contour's last point, so two boxes give ends 4 and 8. The closing edge is not stored; whoever
// walks the points must join the last one back to the first.
DistancePolygon Polygon(const std::vector<Contour>& contours)
{
    DistancePolygon polygon;
    for (const Contour& contour : contours) {
        polygon.points.insert(polygon.points.end(), contour.begin(), contour.end());
        polygon.contourEnds.push_back(polygon.points.size());
    }
    return polygon;
}

// Counter-clockwise (filled) or clockwise box.
Contour Box(double x0, double y0, double x1, double y1, bool clockwise = false)
{
    // These corners run counter-clockwise with y pointing up; reversing their order flips the sign
    // of the winding and leaves the shape as it is.
    Contour box{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise) std::reverse(box.begin(), box.end());
    return box;
}

struct Segment { double ax, ay, bx, by; };

// Turns every contour into directed segments, keeping the point order because SignedDistance reads
// the winding from it.
std::vector<Segment> Edges(const DistancePolygon& polygon)
{
    std::vector<Segment> edges;
    std::size_t start = 0;
    for (std::size_t end : polygon.contourEnds) {
        for (std::size_t i = start; i < end; ++i) {
            const auto& a = polygon.points[i];
            // The last point of a contour joins to its own first point, not to the next contour's:
            // with ends 4 and 8, point 7 joins to point 4.
            const auto& b = polygon.points[i + 1 < end ? i + 1 : start];
            edges.push_back({a.x, a.y, b.x, b.y});
        }
        // An end is exclusive, so it is also where the next contour starts.
        start = end;
    }
    return edges;
}

// Takes the smallest distance to any segment and gets the sign from the winding number: positive
// inside, negative outside. It tests every edge for every point, which is slow but shares no code
// with the rasteriser under test. The edges must be the true boundary, since an edge buried inside
// the filled region would shorten the distance.
double SignedDistance(const std::vector<Segment>& edges, double px, double py)
{
    double best = INFINITY;
    int winding = 0;
    for (const Segment& e : edges) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay;
        const double length2 = dx * dx + dy * dy;
        // t is how far along the edge the nearest point lies. A zero-length edge would divide by
        // zero, so it is treated as its start point; the clamp that follows keeps t on the
        // segment.
        double t = length2 > 0 ? ((px - e.ax) * dx + (py - e.ay) * dy) / length2 : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        best = std::min(best, std::hypot(px - e.ax - t * dx, py - e.ay - t * dy));
        // Cross product: positive when the point lies to the left of the directed edge.
        const double side = dx * (py - e.ay) - dy * (px - e.ax);
        // Counts edges crossing the point's row to its right, up as +1 and down as -1. Including
        // the lower end and leaving out the upper one means a vertex exactly on the row is counted
        // once, and horizontal edges are not counted at all.
        if (e.ay <= py && e.by > py && side > 0) ++winding;
        if (e.ay > py && e.by <= py && side < 0) --winding;
    }
    return winding != 0 ? best : -best;
}

struct RasterCase {
    std::string name;
    DistancePolygon input;
    DistancePolygon reference; // simple contours tracing the filled region's boundary
};

// Draws the pixels as text for a failure message. Row 0 is the bottom row, so rows are printed
// from the last one down. The shift by 5 maps 0 to 255 onto the 8 characters; an edge value of 128
// gives index 4, 'o'.
std::string Show(const std::vector<std::uint8_t>& pixels, int width, int height)
{
    std::ostringstream out;
    for (int j = height - 1; j >= 0; --j) {
        for (int i = 0; i < width; ++i) out << " .:ioVM@"[pixels[j * width + i] >> 5];
        out << "\n";
    }
    return out.str();
}

// GoogleTest finds this overload by argument type and prints the case name instead of the object's
// raw bytes.
void PrintTo(const RasterCase& c, std::ostream* out) { *out << c.name; }

class DistanceRasterTest : public ::testing::TestWithParam<RasterCase> {};

TEST_P(DistanceRasterTest, EveryPixelWithinRoundingOfTheExactSignedDistance)
{
    const RasterCase& c = GetParam();
    for (double spread : {2.0, 8.0}) {
        DistanceGrid grid;
        // The fractions put pixel centres at x = n + 0.25 and y = n + 0.625. The cases use
        // whole-number corners, so no centre falls exactly on an edge, where the sign would be
        // ambiguous.
        grid.originX = -spread - 0.25;
        grid.originY = -spread + 0.125;
        // The shapes reach at most 20 in x and y, so 26 pixels at spread 2 and 38 at spread 8 take
        // in the shape and the falloff around it.
        grid.width = static_cast<int>(22 + 2 * spread);
        grid.height = static_cast<int>(22 + 2 * spread);
        grid.spread = spread;
        std::vector<std::uint8_t> pixels;
        Velquin::RasteriseDistanceField(c.input, grid, pixels);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(grid.width * grid.height));
        const std::vector<Segment> reference = Edges(c.reference);
        int wrong = 0;
        for (int j = 0; j < grid.height; ++j) {
            for (int i = 0; i < grid.width; ++i) {
                const double exact =
                    SignedDistance(reference, grid.originX + i + 0.5, grid.originY + j + 0.5);
                const std::uint8_t v = pixels[j * grid.width + i];
                // 128 stands for the edge and 127 steps for one spread, so 1 decodes to -spread
                // and 255 to +spread. A 0 would decode below -spread and fail the check.
                const double decoded = (v - 128.0) / 127.0 * spread;
                const double clamped = std::min(spread, std::max(-spread, exact));
                // One step is spread / 127, so correct rounding is off by at most half of that,
                // about 0.031 at spread 8; 1e-9 allows for floating-point error. The increment
                // runs only for a bad pixel, so all of them are counted but just the first five
                // are reported.
                if (std::fabs(decoded - clamped) > spread / 254.0 + 1e-9 && wrong++ < 5) {
                    ADD_FAILURE() << "spread " << spread << ", pixel (" << i << ", " << j
                                  << "): decoded " << decoded << ", exact " << exact;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << Show(pixels, grid.width, grid.height);
    }
}

// Each case pairs the contours given to the rasteriser with the outline it should see. The two
// differ where contours overlap, repeat or cancel, and the reference must then leave out every
// edge with filled area on both sides.
std::vector<RasterCase> Cases()
{
    std::vector<RasterCase> cases;
    cases.push_back({"Square", Polygon({Box(0, 0, 10, 10)}), Polygon({Box(0, 0, 10, 10)})});
    cases.push_back({"ClockwiseSquare", Polygon({Box(0, 0, 10, 10, true)}),
                     Polygon({Box(0, 0, 10, 10)})});
    cases.push_back({"SquareWithHole", Polygon({Box(0, 0, 20, 20), Box(6, 6, 14, 14, true)}),
                     Polygon({Box(0, 0, 20, 20), Box(6, 6, 14, 14, true)})});
    // Two filled squares overlapping: the boundary is the union's outline,
    // not the inner corners of either square.
    const Contour unionOutline{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}};
    cases.push_back({"OverlappingSquares", Polygon({Box(0, 0, 10, 10), Box(5, 5, 15, 15)}),
                     Polygon({unionOutline})});
    // Opposite turns cancel where they overlap: two L shapes meeting at corners.
    cases.push_back({"OverlappingOppositeTurns",
                     Polygon({Box(0, 0, 10, 10), Box(5, 5, 15, 15, true)}),
                     Polygon({{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}},
                              {{10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {10, 10}}})});
    // The inner box has winding 2 and is still filled, so its edges are no boundary and pixels
    // near them must measure to the outer box.
    cases.push_back({"NestedSameTurn", Polygon({Box(0, 0, 20, 20), Box(5, 5, 15, 15)}),
                     Polygon({Box(0, 0, 20, 20)})});
    // The edge at x = 10 runs up in one box and down in the other. Were it kept as boundary,
    // pixels beside it would read as close to an edge.
    cases.push_back({"SharedEdge", Polygon({Box(0, 0, 10, 10), Box(10, 0, 20, 10)}),
                     Polygon({Box(0, 0, 20, 10)})});
    cases.push_back({"SameSquareTwice", Polygon({Box(0, 0, 10, 10), Box(0, 0, 10, 10)}),
                     Polygon({Box(0, 0, 10, 10)})});
    const Contour plus{{0, 7}, {7, 7}, {7, 0}, {13, 0}, {13, 7}, {20, 7},
                       {20, 13}, {13, 13}, {13, 20}, {7, 20}, {7, 13}, {0, 13}};
    cases.push_back({"CrossingBars", Polygon({Box(0, 7, 20, 13), Box(7, 0, 13, 20)}),
                     Polygon({plus})});
    // A figure eight: both lobes filled under the non-zero rule, with
    // windings of opposite signs.
    cases.push_back({"Bowtie", Polygon({{{0, 0}, {20, 20}, {20, 0}, {0, 20}}}),
                     Polygon({{{0, 0}, {10, 10}, {0, 20}}, {{20, 0}, {20, 20}, {10, 10}}})});
    // A spike folding back along itself encloses nothing.
    cases.push_back({"SquareWithSpike",
                     Polygon({{{0, 0}, {10, 0}, {10, 5}, {18, 5}, {10, 5}, {10, 10}, {0, 10}}}),
                     Polygon({Box(0, 0, 10, 10)})});
    // Repeated points and a one-point contour change nothing.
    cases.push_back({"RepeatedPointsAndLonePoint",
                     Polygon({{{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}, {{4, 4}}}),
                     Polygon({Box(0, 0, 10, 10)})});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HandBuilt, DistanceRasterTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RasterCase>& info) { return info.param.name; });

TEST(DistanceRasterTest, CancellingContoursLeaveNothingFilled)
{
    // The second box retraces the first backwards, so the winding is 1 - 1 = 0 everywhere inside.
    DistancePolygon polygon = Polygon({Box(0, 0, 10, 10), Box(0, 0, 10, 10, true)});
    std::vector<Velquin::BoundaryPiece> boundary;
    Velquin::FilledBoundary(polygon, boundary);
    EXPECT_TRUE(boundary.empty());
    DistanceGrid grid;
    grid.width = 10;
    grid.height = 10;
    grid.spread = 4;
    std::vector<std::uint8_t> pixels;
    Velquin::RasteriseDistanceField(polygon, grid, pixels);
    // 1 is the code for -spread, the value of a pixel with no boundary within reach.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 1; }));
}

// The contours FilledBoundary marks for a finer flattening (sine 0 where
// the flattening's error could hide a meeting): with the tolerance of the
// field's flattening, 1/64 pixel, edges within two tolerances count as
// touching.
TEST(DistanceRasterTest, MarksWhereTheCurvesCouldMeet)
{
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::vector<double> sines;
    };
    const std::vector<Case> cases = {
        // Short chords either side of a sharp tip: curves within the
        // tolerance of them could cross beside it.
        {"SpikeOfShortChords", {{{0, 0}, {0.1, 0.02}, {0.1, -0.02}}, Box(5, 5, 6, 6)}, {0.0, 1.0}},
        // The same spike a hundred times longer: they could not.
        {"SpikeOfLongChords", {{{0, 0}, {10, 2}, {10, -2}}}, {1.0}},
        // Edges a hundredth of a pixel apart, one above the other, whose
        // boxes do not overlap.
        {"BoxesAHundredthApart", {Box(0, 0, 1, 1), Box(0, 1.01, 1, 2)}, {0.0, 0.0}},
        {"BoxesATenthApart", {Box(0, 0, 1, 1), Box(0, 1.1, 1, 2)}, {1.0, 1.0}},
    };
    for (const Case& c : cases) {
        std::vector<Velquin::BoundaryPiece> boundary;
        std::vector<double> sines;
        Velquin::FilledBoundary(Polygon(c.contours), boundary, &sines, 2.0 / 64.0);
        EXPECT_EQ(sines, c.sines) << c.name;
    }
}

// 4,096 holes, none touching another: each contour's side is decided once,
// by the winding of the edges near it, so the work stays near linear.
TEST(DistanceRasterTest, ManyHolesKeepTheirSigns)
{
    std::vector<Contour> contours{Box(0, 0, 256, 256)};
    for (int j = 0; j < 64; ++j) {
        // Holes are 2 wide on a pitch of 4, from 1 to 3 in the first cell and up to 255 in the
        // last, which leaves walls of 2 between holes and 1 at the outer square.
        for (int i = 0; i < 64; ++i) contours.push_back(Box(4 * i + 1, 4 * j + 1, 4 * i + 3, 4 * j + 3, true));
    }
    DistanceGrid grid;
    grid.originX = -2;
    grid.originY = -2;
    grid.width = 260;
    grid.height = 260;
    grid.spread = 2;
    std::vector<std::uint8_t> pixels;
    Velquin::RasteriseDistanceField(Polygon(contours), grid, pixels);
    // Undoes the grid mapping: with the origin at -2, a centre at 1.5 gives index 1.5 - 0.5 + 2 =
    // 3. Coordinates must be pixel centres inside the grid, since nothing is checked here.
    auto at = [&](double x, double y) { // pixel whose centre is (x, y)
        return pixels[static_cast<std::size_t>(y - 0.5 - grid.originY) * grid.width +
                      static_cast<std::size_t>(x - 0.5 - grid.originX)];
    };
    for (int k = 0; k < 64; k += 7) {
        // Half a pixel at spread 2 is a quarter of 127, or 31.75: 128 - 31.75 rounds to 96 in the
        // hole, and 128 + 31.75 rounds to 160 in the wall.
        EXPECT_EQ(at(4 * k + 1.5, 4 * k + 1.5), 96) << k;  // in a hole, 1/2 pixel from its edges
        EXPECT_EQ(at(4 * k + 1.5, 4 * k + 0.5), 160) << k; // below a hole, 1/2 pixel from it
    }
    // 1.5 / 2 * 127 = 95.25, and 128 - 95.25 rounds to 33.
    EXPECT_EQ(at(-1.5, 100.5), 33); // outside, 1.5 pixels from the square
}

// A grid far from the polygon: nothing in reach, and no coordinate that
// overflows a pixel index.
TEST(DistanceRasterTest, GridFarFromThePolygon)
{
    DistanceGrid grid;
    // The offset is far beyond what a 32-bit int can hold, so converting the polygon's position to
    // a pixel index before limiting it would overflow.
    grid.originX = 1e15;
    grid.originY = -1e15;
    grid.width = 4;
    grid.height = 4;
    grid.spread = 2;
    std::vector<std::uint8_t> pixels;
    Velquin::RasteriseDistanceField(Polygon({Box(0, 0, 10, 10)}), grid, pixels);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(16, 1));
}

TEST(DistanceRasterTest, EmptyPolygonIsOutsideEverywhere)
{
    DistanceGrid grid;
    grid.width = 3;
    grid.height = 2;
    grid.spread = 1;
    // Starts with the wrong size and stale values, so the call must both resize the vector to 3 *
    // 2 = 6 and overwrite what was there.
    std::vector<std::uint8_t> pixels{9, 9};
    Velquin::RasteriseDistanceField(DistancePolygon{}, grid, pixels);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(6, 1));
}

} // namespace
