// The triangulator's input as CleanOutline and AddHolePoints build it.
#include "mesh/HolePoints.h"
#include "mesh/OutlineCleaning.h"
#include "mesh/TriangleMesher.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::HandOutline;

namespace {

// A record's array as a plain vector, to compare with one.
template <class T>
std::vector<T> Plain(const CallVector<T>& values)
{
    return std::vector<T>(values.begin(), values.end());
}

CleanedOutline Cleaned(const HandOutline& outline)
{
    CleanedOutline cleaned;
    CleanOutline(outline.edges, outline.contourRanges, cleaned);
    AddHolePoints(outline, cleaned);
    return cleaned;
}

TEST(MeshInput, OutlineWithoutCoincidentPointsGoesInAsItIs)
{
    const HandOutline outline = HandOutline()
                                    .Contour(1, {0, 0, 64, 0, 64, 64, 0, 64})
                                    .Contour(0, {16, 16, 16, 48, 48, 48, 48, 16});
    const CleanedOutline cleaned = Cleaned(outline);
    ASSERT_TRUE(cleaned.triangulable);
    EXPECT_EQ(Plain(cleaned.input.coordinates),
              (std::vector<double>{0, 0, 64, 0, 64, 64, 0, 64, 16, 16, 16, 48, 48, 48, 48, 16}));
    EXPECT_EQ(Plain(cleaned.input.pointMarkers), (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(Plain(cleaned.input.segments), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4}));
    EXPECT_EQ(Plain(cleaned.input.segmentMarkers), (std::vector<int>{2, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(Plain(cleaned.outlinePointOf), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The hole's plain average lies inside it and stays its hole point.
    EXPECT_EQ(Plain(cleaned.input.holes), (std::vector<double>{32, 32}));
}

// DejaVu Sans U+239F at 48 pixels: a rectangle whose last point repeats the
// one before. Its duplicate made the triangulator read uninitialised memory
// while inserting the segments and crash, depending on what the heap held.
TEST(MeshInput, RepeatedCornerOfDejaVuU239FBecomesOnePoint)
{
    const HandOutline outline =
        HandOutline().Contour(1, {1272, 2894, 1272, -774, 980, -774, 980, 2894, 980, 2894});
    const CleanedOutline cleaned = Cleaned(outline);
    ASSERT_TRUE(cleaned.triangulable);
    EXPECT_EQ(cleaned.input.PointCount(), 4);
    EXPECT_EQ(Plain(cleaned.input.segments), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
    EXPECT_EQ(Plain(cleaned.outlinePointOf), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// DejaVu Sans U+25C4 at 48 pixels: a triangle with every corner twice.
TEST(MeshInput, DoubledCornersOfDejaVuU25C4BecomeOnePointEach)
{
    const HandOutline outline =
        HandOutline().Contour(1, {9, 798, 9, 798, 2354, 1563, 2354, 1563, 2354, 33, 2354, 33});
    const CleanedOutline cleaned = Cleaned(outline);
    ASSERT_TRUE(cleaned.triangulable);
    EXPECT_EQ(cleaned.input.PointCount(), 3);
    EXPECT_EQ(Plain(cleaned.input.segments), (std::vector<int>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(Plain(cleaned.outlinePointOf), (std::vector<std::uint32_t>{0, 2, 4}));
}

TEST(MeshInput, PointsOfDifferentContoursAtOnePositionMerge)
{
    const HandOutline outline = HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}).Contour(0, {64, 64});
    const CleanedOutline cleaned = Cleaned(outline);
    EXPECT_EQ(cleaned.input.PointCount(), 4);
    EXPECT_EQ(Plain(cleaned.input.segmentMarkers), (std::vector<int>{2, 2, 2, 2}));
    // A one-point contour has no inside and gives no hole point.
    EXPECT_TRUE(cleaned.input.holes.empty());
}

TEST(MeshInput, FewerThanThreeDistinctPointsStayAwayFromTheTriangulator)
{
    EXPECT_FALSE(Cleaned(HandOutline().Contour(1, {5, 5, 5, 5, 5, 5})).triangulable);
    EXPECT_FALSE(Cleaned(HandOutline().Contour(1, {0, 0, 9, 0}).Contour(0, {9, 0})).triangulable);
    EXPECT_TRUE(Cleaned(HandOutline().Contour(1, {0, 0, 9, 0}).Contour(0, {9, 9})).triangulable);
}

TEST(MeshInput, HolePointMovesOffTheIslandThatCoversTheAverage)
{
    const HandOutline outline = HandOutline()
                                    .Contour(1, {0, 0, 96, 0, 96, 96, 0, 96})
                                    .Contour(0, {16, 16, 16, 80, 80, 80, 80, 16})
                                    .Contour(1, {40, 40, 56, 40, 56, 56, 40, 56});
    const CleanedOutline cleaned = Cleaned(outline);
    ASSERT_EQ(cleaned.input.holes.size(), 2u);
    const double x = cleaned.input.holes[0];
    const double y = cleaned.input.holes[1];
    // Inside the hole, off the island.
    EXPECT_TRUE(x > 16 && x < 80 && y > 16 && y < 80);
    EXPECT_FALSE(x >= 40 && x <= 56 && y >= 40 && y <= 56);
}

// Where the average lies on an island, the hole point lies beside one of the
// hole contour's segments, halfway from its middle to the next segment
// across; a later segment with more room replaces an earlier one.
TEST(MeshInput, HolePointLiesHalfwayAcrossFromTheSegmentWithTheMostRoom)
{
    struct Case {
        const char* name;
        std::vector<float> island;
        double x, y;
    };
    const std::vector<Case> cases = {
        // Beside the left side, halfway to the island; the other sides have
        // no more room.
        {"centred island", {40, 40, 56, 40, 56, 56, 40, 56}, 28, 48},
        // The left side has room 2 up to the island, the top side 32 down to
        // the bottom side.
        {"island near the left side", {20, 40, 30, 40, 30, 56, 20, 56}, 48, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandOutline outline = HandOutline()
                                        .Contour(1, {0, 0, 96, 0, 96, 96, 0, 96})
                                        .Contour(0, {16, 16, 16, 80, 80, 80, 80, 16})
                                        .Contour(1, c.island);
        const CleanedOutline cleaned = Cleaned(outline);
        ASSERT_EQ(cleaned.input.holes.size(), 2u);
        EXPECT_EQ(cleaned.input.holes[0], c.x);
        EXPECT_EQ(cleaned.input.holes[1], c.y);
    }
}

// With PositionMerging::Repeats only a point that repeats the one before it
// (or, last on its contour, the first) merges; the result equals the whole
// cleaning's wherever no other points share a position.
struct RepeatsCase {
    std::string name;
    HandOutline outline;
    int pointsWithRepeatsOnly;
    bool sameAsWholeCleaning;
    // What the repeat-only cleaning tells the repair of its segments.
    bool segmentsWellFormed = true;
};

class CleaningRepeatsOnly : public testing::TestWithParam<RepeatsCase> {};

TEST_P(CleaningRepeatsOnly, MergesRepeatsOnly)
{
    const RepeatsCase& c = GetParam();
    CleanedOutline whole;
    CleanOutline(c.outline.edges, c.outline.contourRanges, whole, PositionMerging::All);
    CleanedOutline repeats;
    CleanOutline(c.outline.edges, c.outline.contourRanges, repeats, PositionMerging::Repeats);
    EXPECT_EQ(repeats.input.PointCount(), c.pointsWithRepeatsOnly);
    const bool same = repeats.input.coordinates == whole.input.coordinates &&
                      repeats.input.pointMarkers == whole.input.pointMarkers &&
                      repeats.input.segments == whole.input.segments &&
                      repeats.input.segmentMarkers == whole.input.segmentMarkers &&
                      repeats.outlinePointOf == whole.outlinePointOf &&
                      repeats.contourSegmentBegin == whole.contourSegmentBegin &&
                      repeats.contourDoubledArea == whole.contourDoubledArea && repeats.triangulable == whole.triangulable;
    EXPECT_EQ(same, c.sameAsWholeCleaning);
    if (repeats.triangulable) {
        EXPECT_EQ(repeats.facts.segmentsWellFormed, c.segmentsWellFormed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeshInput, CleaningRepeatsOnly,
    testing::Values(
        RepeatsCase{"distinct_points", HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}), 4, true},
        RepeatsCase{"repeated_last_corner",
                    HandOutline().Contour(1, {1272, 2894, 1272, -774, 980, -774, 980, 2894, 980, 2894}), 4, true},
        RepeatsCase{"every_corner_twice",
                    HandOutline().Contour(1, {9, 798, 9, 798, 2354, 1563, 2354, 1563, 2354, 33, 2354, 33}), 3, true},
        RepeatsCase{"last_repeats_first", HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 0}), 3, true},
        RepeatsCase{"one_point_contour", HandOutline().Contour(1, {5, 5, 5, 5, 5, 5}), 1, true},
        RepeatsCase{"closing_repeat_of_the_first_point",
                    HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 0, 0, 0}), 4, false, false},
        RepeatsCase{"one_point_contour_beside_a_square",
                    HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}).Contour(1, {9, 9, 9, 9}), 5, true, false},
        RepeatsCase{"corner_shared_by_two_contours",
                    HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}).Contour(1, {64, 64, 128, 64, 128, 128}), 7,
                    false},
        RepeatsCase{"contour_meeting_itself", HandOutline().Contour(1, {0, 0, 64, 0, 32, 32, 64, 64, 0, 64, 32, 32}), 6,
                    false}),
    [](const testing::TestParamInfo<RepeatsCase>& info) { return info.param.name; });

// The triangulator adds a point where two segments cross (the mesh's own
// graphs never have crossings; a hand-built one does), and the caller gets
// its coordinates.
TEST(MeshTriangulator, PointsItAddsComeBackWithTheirCoordinates)
{
    TriangulationInput graph;
    graph.coordinates = {0, 0, 64, 0, 64, 64, 0, 64};
    graph.pointMarkers = {1, 1, 1, 1};
    graph.segments = {0, 1, 1, 2, 2, 3, 3, 0, 0, 2, 1, 3};
    graph.segmentMarkers = {1, 1, 1, 1, 1, 1};
    TriangulationOutput output;
    ASSERT_TRUE(RunTriangulator(graph, {}, output));
    EXPECT_EQ(output.addedPoints, (std::vector<double>{32, 32}));
    EXPECT_EQ(output.triangles.size(), 3u * 4u);
    for (const std::uint32_t index : output.triangles) {
        EXPECT_LT(index, 5u);
    }
}

} // namespace
