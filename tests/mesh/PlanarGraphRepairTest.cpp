// The planar-graph repair on graphs given directly, without an outline.
#include "mesh/PlanarGraphRepair.h"

#include <gtest/gtest.h>

using namespace Velquin;

namespace {

// Two points at one position, joined by a segment that nothing else touches,
// still become one point: the triangulator must never see them apart.
TEST(PlanarGraphRepair, MergesPointsAtOnePositionThatNothingElseTouches)
{
    TriangulationInput input;
    input.coordinates = {0, 0, 100, 0, 0, 100, 20, 20, 20, 20};
    input.pointMarkers = {2, 2, 2, 3, 3};
    input.segments = {0, 1, 1, 2, 2, 0, 3, 4};
    input.segmentMarkers = {2, 2, 2, 3};
    RepairedGraph repaired;
    ASSERT_TRUE(RepairPlanarGraph(input, repaired));
    EXPECT_FALSE(repaired.unchanged);
    EXPECT_EQ(repaired.input.PointCount(), 4);
    EXPECT_EQ(repaired.input.segmentMarkers.size(), 3u);
}

// A graph whose first two points coincide is judged by its distinct points.
TEST(PlanarGraphRepair, FirstPointsAtOnePositionDoNotMakeAGraphFlat)
{
    TriangulationInput input;
    input.coordinates = {0, 0, 0, 0, 100, 0, 0, 100};
    input.pointMarkers = {2, 2, 2, 2};
    input.segments = {0, 2, 2, 3, 3, 0};
    input.segmentMarkers = {2, 2, 2};
    RepairedGraph repaired;
    EXPECT_TRUE(RepairPlanarGraph(input, repaired));
}

} // namespace
