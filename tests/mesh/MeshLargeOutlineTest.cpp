// Outlines of up to 65535 points, the most a glyph record can hold, with
// thousands of hole contours: the mesh must stay sound (the work on them is
// bounded; its time is measured in the benchmarks, not here).
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using VelquinTest::HandOutline;

namespace {

constexpr std::size_t kMaxOutlinePoints = 65535;

// Clockwise contours (holes) laid out in a square grid of cells inside one
// filled square, as many as fit in the point limit.
struct LargeCase {
    std::string name;
    // One hole's points (x, y pairs) within a cell of kCell units, clockwise.
    std::vector<float> hole;
    // Its area, in square units.
    double holeArea;
};

constexpr float kCell = 16.0f;

std::ostream& operator<<(std::ostream& out, const LargeCase& c) { return out << c.name; }

class MeshLargeOutline : public ::testing::TestWithParam<LargeCase> {};

TEST_P(MeshLargeOutline, MeshIsSoundAndCoversExactlyTheFilledArea)
{
    const LargeCase& c = GetParam();
    const std::size_t holePoints = c.hole.size() / 2;
    const std::size_t holes = (kMaxOutlinePoints - 4) / holePoints;
    std::size_t perRow = 1;
    while (perRow * perRow < holes) {
        ++perRow;
    }
    const float side = static_cast<float>(perRow + 1) * kCell;
    HandOutline outline;
    outline.Contour(1, {0, 0, side, 0, side, side, 0, side});
    for (std::size_t h = 0; h < holes; ++h) {
        const float x0 = static_cast<float>(h % perRow) * kCell + kCell * 0.125f;
        const float y0 = static_cast<float>(h / perRow) * kCell + kCell * 0.125f;
        std::vector<float> points = c.hole;
        for (std::size_t i = 0; i < points.size(); i += 2) {
            points[i] += x0;
            points[i + 1] += y0;
        }
        outline.Contour(0, points);
    }
    ASSERT_LE(outline.points.size(), kMaxOutlinePoints);
    ASSERT_GT(outline.points.size(), kMaxOutlinePoints - holePoints - 4);

    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(Velquin::VFontFT::CharTo3DMesh(outline.Record(), 1.0f, vertices, indices));
    ASSERT_EQ(indices.size() % 3, 0u);
    ASSERT_GE(vertices.size(), outline.points.size());
    // Twice the areas, in whole numbers: exact in double.
    double doubledArea = 0.0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        ASSERT_LT(indices[t], vertices.size());
        ASSERT_LT(indices[t + 1], vertices.size());
        ASSERT_LT(indices[t + 2], vertices.size());
        const vqk::Vector3& a = vertices[indices[t]];
        const vqk::Vector3& b = vertices[indices[t + 1]];
        const vqk::Vector3& d = vertices[indices[t + 2]];
        const double cross = (double(b.x) - a.x) * (double(d.y) - a.y) - (double(b.y) - a.y) * (double(d.x) - a.x);
        ASSERT_GT(cross, 0.0) << "triangle " << t / 3 << " is not counter-clockwise";
        doubledArea += cross;
    }
    const double filled = double(side) * side - static_cast<double>(holes) * c.holeArea;
    EXPECT_EQ(doubledArea, 2.0 * filled);
}

INSTANTIATE_TEST_SUITE_P(
    Holes, MeshLargeOutline,
    ::testing::Values(
        // Squares: each hole's average lies inside it.
        LargeCase{"squares", {0, 0, 0, 8, 8, 8, 8, 0}, 64.0},
        // U shapes opening upwards: each average lies in the material between
        // the arms, so a point inside the hole has to be searched for.
        LargeCase{"u_shapes", {0, 0, 0, 12, 2, 12, 2, 2, 10, 2, 10, 12, 12, 12, 12, 0}, 12.0 * 12.0 - 8.0 * 10.0}),
    [](const ::testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

} // namespace
