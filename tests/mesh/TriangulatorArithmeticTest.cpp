// When the mesh lets the triangulator skip its exact arithmetic (X), and
// that the triangles are then the very ones that exact arithmetic gives.
#include "mesh/TriangleMesher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace Velquin;

namespace {

// Builds one closed ring from flat x, y pairs: segment i runs from point i to point i + 1, and the
// remainder brings the last segment back to point 0. Four points give 0-1, 1-2, 2-3, 3-0. Points
// and segments all carry marker 2.
TriangulationInput Graph(const std::vector<double>& coordinates, const std::vector<double>& holes = {})
{
    TriangulationInput graph;
    graph.coordinates.assign(coordinates.begin(), coordinates.end());
    const std::size_t points = coordinates.size() / 2;
    graph.pointMarkers.assign(points, 2);
    for (std::size_t i = 0; i < points; ++i) {
        graph.segments.push_back(static_cast<int>(i));
        graph.segments.push_back(static_cast<int>((i + 1) % points));
        graph.segmentMarkers.push_back(2);
    }
    graph.holes.assign(holes.begin(), holes.end());
    return graph;
}

struct ExactCase {
    std::string name;
    std::vector<double> coordinates;
    std::vector<double> holes;
    // True where plain arithmetic is expected to be exact, which also decides the switch string
    // expected.
    bool exact;
};

// Lets a failing case print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const ExactCase& c)
{
    return out << c.name;
}

class PlainArithmetic : public testing::TestWithParam<ExactCase> {};

TEST_P(PlainArithmetic, OnlyWhereEveryTestIsExact)
{
    const ExactCase& c = GetParam();
    // The graph is built without its holes, which go in as a separate argument, so both calls must
    // take the hole points from there.
    const TriangulationInput graph = Graph(c.coordinates);
    const CallVector<double> holes(c.holes.begin(), c.holes.end());
    EXPECT_EQ(PlainArithmeticIsExact(graph, holes), c.exact);
    // Compares the text of the switches, not their addresses, and ties the choice of switches to
    // the same answer as the check above.
    EXPECT_STREQ(TriangulatorSwitchesFor(graph, holes), c.exact ? kPlainArithmeticSwitches : kTriangulatorSwitches);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
const double kTwoTo24 = 16777216.0;

// Most cases stand next to a neighbour just across a limit: an extent of 6224 passes and 6225
// fails, a coordinate of 2^24 - 1 passes and 2^24 fails. Hole points count towards the extent, so
// one at 7000 fails a square only 64 wide. The case names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainArithmetic,
    testing::Values(
        ExactCase{"whole_square", {0, 0, 64, 0, 64, 64, 0, 64}, {}, true},
        ExactCase{"half_unit_point", {0, 0, 64.5, 0, 64, 64}, {}, false},
        ExactCase{"extent_at_the_limit", {0, 0, 6224, 0, 6224, 6224}, {}, true},
        ExactCase{"extent_over_the_limit_along_x", {0, 0, 6225, 0, 0, 64}, {}, false},
        ExactCase{"extent_over_the_limit_along_y", {0, 0, 64, 0, 0, -6225}, {}, false},
        ExactCase{"small_extent_far_from_the_origin",
                  {kTwoTo24 - 64, 0, kTwoTo24 - 1, 0, kTwoTo24 - 1, 64}, {}, true},
        ExactCase{"coordinate_at_2_24", {kTwoTo24 - 64, 0, kTwoTo24, 0, kTwoTo24, 64}, {}, false},
        ExactCase{"not_a_number", {0, 0, 64, kNaN, 64, 64}, {}, false},
        ExactCase{"infinite", {0, 0, kInfinity, 0, 64, 64}, {}, false},
        ExactCase{"hole_on_a_fine_grid", {0, 0, 64, 0, 64, 64, 0, 64}, {32.125, 16.5}, true},
        ExactCase{"hole_at_a_third", {0, 0, 64, 0, 64, 64, 0, 64}, {1.0 / 3.0, 16}, false},
        ExactCase{"hole_widening_the_extent_past_the_limit", {0, 0, 64, 0, 64, 64, 0, 64}, {7000, 32}, false},
        // Extent 5000: differences from a hole must be multiples of 2^-12.
        ExactCase{"hole_on_the_grid_the_extent_allows",
                  {0, 0, 5000, 0, 5000, 5000, 0, 5000}, {2500 + std::ldexp(1.0, -12), 10}, true},
        ExactCase{"hole_finer_than_the_extent_allows",
                  {0, 0, 5000, 0, 5000, 5000, 0, 5000}, {2500 + std::ldexp(1.0, -13), 10}, false},
        ExactCase{"hole_not_a_number", {0, 0, 64, 0, 64, 64, 0, 64}, {kNaN, 32}, false}),
    [](const testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

TEST(PlainArithmeticFacts, TheMakersFactsStandForTheScan)
{
    const TriangulationInput graph = Graph({0, 0, 64, 0, 64, 64, 0, 64});
    GraphFacts facts;
    facts.whole = true;
    facts.low = {0, 0};
    facts.high = {64, 64};
    EXPECT_TRUE(PlainArithmeticIsExact(graph, {}, &facts));
    // The coordinates are still whole, so a false answer can only come from the facts given.
    facts.whole = false;
    EXPECT_FALSE(PlainArithmeticIsExact(graph, {}, &facts));
    facts.whole = true;
    // The graph itself still spans 64; only the stated corner goes past the limit.
    facts.high = {7000, 64};
    EXPECT_FALSE(PlainArithmeticIsExact(graph, {}, &facts));
}

// The triangles of one triangulator call with the given switches.
std::vector<std::uint32_t> Triangles(const TriangulationInput& graph, const char* switches)
{
    TriangulationOutput output;
    EXPECT_TRUE(RunTriangulatorWith(switches, graph, graph.holes, output));
    // With no points added, the triangle indices refer to input points alone, so the lists of two
    // calls can be compared directly.
    EXPECT_TRUE(output.addedPoints.empty());
    return output.triangles;
}

// Point sets at the extent limit where the in-circle test meets its
// largest values and many exact zeros: a lattice (cocircular points
// everywhere) and scattered points, each inside a square frame, the
// scattered ones around a square hole with its hole point off the whole
// numbers. Plain arithmetic must give the same triangles, in the same order.
TEST(PlainArithmeticFacts, GivesTheTrianglesOfExactArithmetic)
{
    const double limit = kPlainExactExtent;
    std::vector<TriangulationInput> graphs;

    TriangulationInput lattice = Graph({0, 0, limit, 0, limit, limit, 0, limit});
    for (int i = 1; i < 12; ++i) {
        for (int j = 1; j < 12; ++j) {
            // Rounding keeps the lattice on whole numbers: with a limit of 6224, the first step of
            // 518.67 becomes 519.
            lattice.coordinates.push_back(std::round(i * limit / 12));
            lattice.coordinates.push_back(std::round(j * limit / 12));
            lattice.pointMarkers.push_back(0);
        }
    }
    graphs.push_back(lattice);

    TriangulationInput scattered = Graph({0, 0, limit, 0, limit, limit, 0, limit});
    // Read before the hole's corners are appended, so it is the index of the first of them: 4,
    // after the frame's four points. The hole's segments are then 4-5, 5-6, 6-7 and 7-4.
    const int holeBase = scattered.PointCount();
    for (const double xy : {2000.0, 2000.0, 3000.0, 2000.0, 3000.0, 3000.0, 2000.0, 3000.0}) {
        scattered.coordinates.push_back(xy);
    }
    for (int k = 0; k < 4; ++k) {
        scattered.pointMarkers.push_back(3);
        scattered.segments.push_back(holeBase + k);
        scattered.segments.push_back(holeBase + (k + 1) % 4);
        scattered.segmentMarkers.push_back(3);
    }
    scattered.holes = {2500 + std::ldexp(1.0, -12), 2500.5};
    // A fixed seed and unsigned arithmetic that wraps at 2^32 give the same points on every run.
    std::uint32_t state = 12345;
    auto next = [&state, limit] {
        state = state * 1664525u + 1013904223u;
        // Sixteen bits of the state are scaled to 0 through limit - 2. With the 1 added below,
        // each point lies strictly inside the frame, never on its border.
        return static_cast<double>(state >> 8 & 0xffffu) * (limit - 2) / 65535.0;
    };
    for (int i = 0; i < 400; ++i) {
        const double x = 1 + std::round(next());
        const double y = 1 + std::round(next());
        // Keeps points out of the hole and at least 10 units clear of its border, which runs from
        // 2000 to 3000, so that none falls on a hole segment.
        if (x >= 1990 && x <= 3010 && y >= 1990 && y <= 3010) {
            continue;
        }
        scattered.coordinates.push_back(x);
        scattered.coordinates.push_back(y);
        scattered.pointMarkers.push_back(0);
    }
    graphs.push_back(scattered);

    for (const TriangulationInput& graph : graphs) {
        // The comparison below means something only for graphs that the check accepts for plain
        // arithmetic.
        ASSERT_TRUE(PlainArithmeticIsExact(graph, graph.holes));
        const std::vector<std::uint32_t> exact = Triangles(graph, kTriangulatorSwitches);
        // Without this, two empty results would compare as equal.
        ASSERT_FALSE(exact.empty());
        EXPECT_EQ(Triangles(graph, kPlainArithmeticSwitches), exact);
    }
}

} // namespace
