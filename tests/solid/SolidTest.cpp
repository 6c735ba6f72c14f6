// CharTo3DSolid on hand-built outlines whose solids are known exactly: the
// counts of triangles and vertices, the volume, the walls' area (the filled
// region's perimeter times the depth), the crease rule, and the failures.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include "HandOutline.h"
#include "SolidTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::HandOutline;

namespace {

constexpr float kDepth = 10.0f;

HandOutline SquareOutline(float x0, float y0, float size, bool counterClockwise = true, std::int32_t kind = 1)
{
    HandOutline outline;
    const float x1 = x0 + size, y1 = y0 + size;
    if (counterClockwise) {
        outline.Contour(kind, {x0, y0, x1, y0, x1, y1, x0, y1});
    } else {
        outline.Contour(kind, {x0, y0, x0, y1, x1, y1, x1, y0});
    }
    return outline;
}

HandOutline& AddSquare(HandOutline& outline, float x0, float y0, float size, bool counterClockwise,
                       std::int32_t kind)
{
    const float x1 = x0 + size, y1 = y0 + size;
    if (counterClockwise) {
        return outline.Contour(kind, {x0, y0, x1, y0, x1, y1, x0, y1});
    }
    return outline.Contour(kind, {x0, y0, x0, y1, x1, y1, x1, y0});
}

struct ShapeCase {
    std::string name;
    std::function<HandOutline()> outline;
    double area;            // of the filled region
    double perimeter;       // of its boundary
    int triangles;          // in all, -1 where the cap triangulation is Triangle's choice
    int vertices;           // in all, -1 likewise
    int wallTriangles;
    int wallVertices;       // at a crease angle of 30 degrees
};

void PrintTo(const ShapeCase& shape, std::ostream* os) { *os << shape.name; }

class SolidShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(SolidShapes, HaveTheirExactCountsVolumeAndWalls)
{
    const ShapeCase& shape = GetParam();
    const HandOutline outline = shape.outline();
    const VelquinTest::SolidCheck check =
        VelquinTest::CheckSolid(outline.Record(), 1.0f, kDepth, 30.0f);
    ASSERT_EQ(check.problem, "");
    EXPECT_DOUBLE_EQ(check.capArea, shape.area);
    EXPECT_DOUBLE_EQ(check.volume, shape.area * kDepth);
    EXPECT_NEAR(check.wallArea, shape.perimeter * kDepth, 1e-6 * shape.perimeter * kDepth);
    EXPECT_EQ(check.wallTriangles, static_cast<std::size_t>(shape.wallTriangles));
    EXPECT_EQ(check.wallVertices, static_cast<std::size_t>(shape.wallVertices));
    if (shape.triangles >= 0) {
        EXPECT_EQ(check.triangleCount, static_cast<std::size_t>(shape.triangles));
    }
    if (shape.vertices >= 0) {
        EXPECT_EQ(check.vertexCount, static_cast<std::size_t>(shape.vertices));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HandBuilt, SolidShapes,
    testing::Values(
        // Two triangles a cap, two a side; four right-angle corners, split.
        ShapeCase{"square", [] { return SquareOutline(0, 0, 100); }, 10000, 400, 12, 24, 8, 16},
        ShapeCase{"square_clockwise", [] { return SquareOutline(0, 0, 100, false); }, 10000, 400, 12, 24, 8,
                  16},
        // 300 x 300 with a 100 x 100 hole: eight triangles a cap, a wall
        // inside facing into the hole.
        ShapeCase{"square_with_hole",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 300);
                      return AddSquare(outline, 100, 100, 100, false, 0);
                  },
                  80000, 1600, 32, 48, 16, 32},
        // Two 200 x 200 squares overlapping by 100 x 100: one boundary of
        // eight edges around the union, no wall inside.
        ShapeCase{"overlapping_squares",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 200);
                      return AddSquare(outline, 100, 100, 200, true, 1);
                  },
                  70000, 1200, -1, -1, 16, 32},
        // The same squares, one of them clockwise: the overlap has winding 0
        // and becomes a hole with walls of its own.
        ShapeCase{"overlapping_squares_opposite",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 200);
                      return AddSquare(outline, 100, 100, 200, false, 1);
                  },
                  60000, 1600, -1, -1, 24, 48},
        // A bow-tie of equal lobes inside a square: one lobe turns with the
        // square (winding 2, no wall), the other against it (winding 0: a
        // triangular hole with three walls).
        ShapeCase{"bow_tie_in_square",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 300);
                      return outline.Contour(0, {100, 100, 200, 200, 200, 100, 100, 200});
                  },
                  87500, 1200 + 100 + 100 * std::sqrt(2.0), -1, -1, 14, 28},
        // The same bow-tie taken as filled, as a zero-area contour's kind
        // may come out.
        ShapeCase{"bow_tie_filled_kind_in_square",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 300);
                      return outline.Contour(1, {100, 100, 200, 200, 200, 100, 100, 200});
                  },
                  87500, 1200 + 100 + 100 * std::sqrt(2.0), -1, -1, 14, 28},
        ShapeCase{"bow_tie_in_clockwise_square",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 300, false);
                      return outline.Contour(0, {100, 100, 200, 200, 200, 100, 100, 200});
                  },
                  87500, 1200 + 100 + 100 * std::sqrt(2.0), -1, -1, 14, 28},
        // A one-point contour encloses nothing: the square's solid alone,
        // the point not among the vertices.
        ShapeCase{"one_point_beside_square",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 100);
                      return outline.Contour(1, {500, 500});
                  },
                  10000, 400, 12, 24, 8, 16},
        // A contour folded onto a line encloses nothing either.
        ShapeCase{"folded_contour_beside_square",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 100);
                      return outline.Contour(1, {200, 0, 300, 0, 250, 0});
                  },
                  10000, 400, 12, 24, 8, 16},
        // Two squares that touch at one corner, as in the shade characters:
        // two loops through one point, eight split corners.
        ShapeCase{"squares_touching_at_a_corner",
                  [] {
                      HandOutline outline = SquareOutline(0, 0, 100);
                      return AddSquare(outline, 100, 100, 100, true, 1);
                  },
                  20000, 800, -1, -1, 16, 32}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// Where two squares touch at a corner, each square's corner keeps its own
// pair of wall vertices: with a crease angle above 90 degrees the walls of a
// square share their corners, and the normals at the touching point are the
// two squares' diagonals, never a mix of one square's wall and the other's.
TEST(SolidTouchingRegions, ShareCornersOnlyWithinEachRegion)
{
    HandOutline outline = SquareOutline(0, 0, 100);
    AddSquare(outline, 100, 100, 100, true, 1);
    const VelquinTest::SolidCheck check = VelquinTest::CheckSolid(outline.Record(), 1.0f, kDepth, 100.0f);
    ASSERT_EQ(check.problem, "");
    EXPECT_EQ(check.wallVertices, 16u);
    const float d = static_cast<float>(1.0 / std::sqrt(2.0));
    int upRight = 0, downLeft = 0;
    const std::size_t firstWall = 2 * 3 * check.capTriangles;
    std::set<unsigned int> seen;
    for (std::size_t i = firstWall; i < check.indices.size(); ++i) {
        const unsigned int w = check.indices[i];
        if (!seen.insert(w).second) continue;
        if (check.vertices[w].x != 100.0f || check.vertices[w].y != 100.0f) continue;
        const vqk::Vector3& n = check.normals[w];
        if (std::fabs(n.x - d) < 1e-6f && std::fabs(n.y - d) < 1e-6f) ++upRight;
        else if (std::fabs(n.x + d) < 1e-6f && std::fabs(n.y + d) < 1e-6f) ++downLeft;
        else ADD_FAILURE() << "normal (" << n.x << ", " << n.y << ") at the touching point";
    }
    EXPECT_EQ(upRight, 2);  // the lower square's corner, top and bottom
    EXPECT_EQ(downLeft, 2); // the upper square's corner
}

// A teardrop: an arc of 240 degrees in 24 chords of 10 degrees on a circle of
// radius 1000, closed by its two tangents meeting at an apex 2000 below the
// centre. Corners turn by 120 degrees at the apex, 5 where the tangents meet
// the arc and 10 inside the arc: 26 corners, 26 wall quads.
HandOutline Teardrop()
{
    std::vector<float> coordinates{0.0f, -2000.0f};
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= 24; ++k) {
        const double angle = (-30.0 + 10.0 * k) * pi / 180.0;
        coordinates.push_back(static_cast<float>(1000.0 * std::cos(angle)));
        coordinates.push_back(static_cast<float>(1000.0 * std::sin(angle)));
    }
    HandOutline outline;
    return outline.Contour(1, coordinates);
}

struct CreaseCase {
    const char* name;
    float creaseAngle;
    int wallVertices; // 2 per shared corner, 4 per split one
    bool apexShared;
    bool tangentsShared;
    bool arcShared;
};

void PrintTo(const CreaseCase& c, std::ostream* os) { *os << c.name; }

class SolidCrease : public testing::TestWithParam<CreaseCase> {};

TEST_P(SolidCrease, SharesCornersThatTurnLessThanTheCreaseAngle)
{
    const CreaseCase& crease = GetParam();
    const HandOutline outline = Teardrop();
    const VelquinTest::SolidCheck check =
        VelquinTest::CheckSolid(outline.Record(), 1.0f, kDepth, crease.creaseAngle);
    ASSERT_EQ(check.problem, "");
    EXPECT_EQ(check.wallTriangles, 52u);
    EXPECT_EQ(check.wallVertices, static_cast<std::size_t>(crease.wallVertices));

    // Per corner, the distinct normals of the wall vertices at its top: one
    // (the average of its quads' normals) where shared, the two quads' own
    // where split.
    const std::size_t firstWall = 2 * 3 * check.capTriangles;
    std::map<std::pair<float, float>, std::set<std::pair<float, float>>> normalsAt;
    for (std::size_t i = firstWall; i < check.indices.size(); ++i) {
        const vqk::Vector3& p = check.vertices[check.indices[i]];
        const vqk::Vector3& n = check.normals[check.indices[i]];
        if (p.z == 0.0f) normalsAt[{p.x, p.y}].insert({n.x, n.y});
    }
    ASSERT_EQ(normalsAt.size(), 26u);
    for (std::size_t k = 0; k < outline.points.size(); ++k) {
        const vqk::Vector2& p = outline.points[k];
        const bool apex = k == 0;
        const bool tangent = k == 1 || k + 1 == outline.points.size();
        const bool shared = apex ? crease.apexShared : tangent ? crease.tangentsShared : crease.arcShared;
        const auto found = normalsAt.find({p.x, p.y});
        ASSERT_NE(found, normalsAt.end()) << "no wall at corner " << k;
        EXPECT_EQ(found->second.size(), shared ? 1u : 2u) << "corner " << k;
        if (shared && !found->second.empty()) {
            // The average of the two walls' normals: along the bisector,
            // away from the shape (the centre of the circle lies inside).
            const auto& n = *found->second.begin();
            const vqk::Vector2& previous = outline.points[(k + outline.points.size() - 1) % outline.points.size()];
            const vqk::Vector2& following = outline.points[(k + 1) % outline.points.size()];
            const double ax = double(p.x) - previous.x, ay = double(p.y) - previous.y;
            const double bx = double(following.x) - p.x, by = double(following.y) - p.y;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            double nx = ay / la + by / lb, ny = -ax / la - bx / lb;
            const double ln = std::hypot(nx, ny);
            nx /= ln;
            ny /= ln;
            EXPECT_NEAR(n.first, nx, 1e-6) << "corner " << k;
            EXPECT_NEAR(n.second, ny, 1e-6) << "corner " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Teardrop, SolidCrease,
    testing::Values(CreaseCase{"crease_0_splits_every_corner", 0.0f, 104, false, false, false},
                    CreaseCase{"crease_4", 4.0f, 104, false, false, false},
                    CreaseCase{"crease_8_shares_the_5_degree_corners", 8.0f, 100, false, true, false},
                    CreaseCase{"crease_30_splits_the_apex_only", 30.0f, 54, false, true, true},
                    CreaseCase{"crease_115", 115.0f, 54, false, true, true},
                    CreaseCase{"crease_125_shares_every_corner", 125.0f, 52, true, true, true},
                    CreaseCase{"crease_180", 180.0f, 52, true, true, true}),
    [](const testing::TestParamInfo<CreaseCase>& info) { return std::string(info.param.name); });

// A right angle is not below a crease angle of 90: it stays split.
TEST(SolidCreaseLimit, ATurnEqualToTheCreaseAngleIsSplit)
{
    const VelquinTest::SolidCheck atNinety =
        VelquinTest::CheckSolid(SquareOutline(0, 0, 100).Record(), 1.0f, kDepth, 90.0f);
    ASSERT_EQ(atNinety.problem, "");
    EXPECT_EQ(atNinety.wallVertices, 16u);
    const VelquinTest::SolidCheck above =
        VelquinTest::CheckSolid(SquareOutline(0, 0, 100).Record(), 1.0f, kDepth, 90.5f);
    ASSERT_EQ(above.problem, "");
    EXPECT_EQ(above.wallVertices, 8u);
}

// Positions are the outline's divided by the divisor, depth in those units;
// a negative divisor turns the shape by half a turn and keeps it outward.
TEST(SolidUnits, PositionsAreDividedAndDepthIsInOutputUnits)
{
    const VelquinTest::SolidCheck check =
        VelquinTest::CheckSolid(SquareOutline(0, 0, 128).Record(), 64.0f, 0.5f, 30.0f);
    ASSERT_EQ(check.problem, "");
    EXPECT_DOUBLE_EQ(check.capArea, 4.0);
    EXPECT_DOUBLE_EQ(check.volume, 2.0);
    const VelquinTest::SolidCheck turned =
        VelquinTest::CheckSolid(SquareOutline(0, 0, 128).Record(), -64.0f, 0.5f, 30.0f);
    ASSERT_EQ(turned.problem, "");
    EXPECT_DOUBLE_EQ(turned.volume, 2.0);
}

// Two outline points 2 units apart that division by 1.05 rounds to one
// float: one vertex of the solid, so the walls go round a plain rectangle
// and no wall of zero width stands between them.
TEST(SolidUnits, PositionsThatTheDivisionJoinsBecomeOneVertex)
{
    HandOutline outline;
    outline.Contour(1, {0, 0, 31876746, 0, 31876748, 0, 31876748, 1e7f, 0, 1e7f});
    ASSERT_EQ(31876746.0f / 1.05f, 31876748.0f / 1.05f);
    const VelquinTest::SolidCheck check = VelquinTest::CheckSolid(outline.Record(), 1.05f, kDepth, 30.0f);
    ASSERT_EQ(check.problem, "");
    EXPECT_EQ(check.wallTriangles, 8u);
    EXPECT_EQ(check.wallVertices, 16u);
}

// A one-point contour at the centre of a polygon of 8192 corners on a circle:
// the triangulation fans out from the centre (2660 of its triangles meet
// there). The walls go round the polygon alone, each gentle corner shared.
TEST(SolidLargeOutline, AVertexSharedByThousandsOfTriangles)
{
    constexpr int kCorners = 8192;
    std::vector<float> circle;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < kCorners; ++k) {
        circle.push_back(static_cast<float>(std::round(100000.0 * std::cos(2 * pi * k / kCorners))));
        circle.push_back(static_cast<float>(std::round(100000.0 * std::sin(2 * pi * k / kCorners))));
    }
    HandOutline outline;
    outline.Contour(1, {0, 0});
    outline.Contour(1, circle);
    const VelquinTest::SolidCheck check = VelquinTest::CheckSolid(outline.Record(), 1.0f, kDepth, 30.0f);
    ASSERT_EQ(check.problem, "");
    EXPECT_EQ(check.wallTriangles, 2u * kCorners);
    EXPECT_EQ(check.wallVertices, 2u * kCorners);
}

// The failures: false, and not one of the three vectors touched.
struct FailureCase {
    const char* name;
    std::function<std::shared_ptr<VFontChar>()> record;
    float divisor;
    float depth;
    float creaseAngle;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SolidFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(SolidFailures, ReturnFalseWithTheVectorsUnchanged)
{
    const FailureCase& failure = GetParam();
    std::vector<vqk::Vector3> vertices{vqk::Vector3(1, 2, 3)};
    std::vector<vqk::Vector3> normals{vqk::Vector3(4, 5, 6), vqk::Vector3(7, 8, 9)};
    std::vector<unsigned int> indices{1, 2, 3, 4};
    EXPECT_FALSE(VFontFT::CharTo3DSolid(failure.record(), failure.divisor, failure.depth,
                                        failure.creaseAngle, vertices, normals, indices));
    EXPECT_EQ(vertices, std::vector<vqk::Vector3>{vqk::Vector3(1, 2, 3)});
    EXPECT_EQ(normals, (std::vector<vqk::Vector3>{vqk::Vector3(4, 5, 6), vqk::Vector3(7, 8, 9)}));
    EXPECT_EQ(indices, (std::vector<unsigned int>{1, 2, 3, 4}));
}

std::shared_ptr<VFontChar> SquareRecord() { return SquareOutline(0, 0, 100).Record(); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, SolidFailures,
    testing::Values(
        FailureCase{"null_record", [] { return std::shared_ptr<VFontChar>(); }, 1, 1, 30},
        FailureCase{"null_outline",
                    [] { return std::make_shared<VFontChar>(std::shared_ptr<GlyphOutline>()); }, 1, 1,
                    30},
        FailureCase{"no_points", [] { return HandOutline().Record(); }, 1, 1, 30},
        FailureCase{"divisor_zero", SquareRecord, 0.0f, 1, 30},
        FailureCase{"divisor_negative_zero", SquareRecord, -0.0f, 1, 30},
        FailureCase{"divisor_nan", SquareRecord, kNaN, 1, 30},
        FailureCase{"divisor_infinite", SquareRecord, kInfinity, 1, 30},
        FailureCase{"divisor_negative_infinite", SquareRecord, -kInfinity, 1, 30},
        // So small that the outline's coordinates overflow float.
        FailureCase{"divisor_overflowing", SquareRecord, 1e-38f, 1, 30},
        FailureCase{"depth_zero", SquareRecord, 1, 0.0f, 30},
        FailureCase{"depth_negative", SquareRecord, 1, -1.0f, 30},
        FailureCase{"depth_nan", SquareRecord, 1, kNaN, 30},
        FailureCase{"depth_infinite", SquareRecord, 1, kInfinity, 30},
        FailureCase{"crease_negative", SquareRecord, 1, 1, -0.5f},
        FailureCase{"crease_above_180", SquareRecord, 1, 1, 180.5f},
        FailureCase{"crease_nan", SquareRecord, 1, 1, kNaN},
        FailureCase{"crease_infinite", SquareRecord, 1, 1, kInfinity}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Records with nothing to fill: true, nothing appended, indices emptied.
struct EmptyCase {
    const char* name;
    std::function<HandOutline()> outline;
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class SolidNothingToFill : public testing::TestWithParam<EmptyCase> {};

TEST_P(SolidNothingToFill, GivesTrueAndNothing)
{
    std::vector<vqk::Vector3> vertices{vqk::Vector3(1, 2, 3)};
    std::vector<vqk::Vector3> normals{vqk::Vector3(4, 5, 6)};
    std::vector<unsigned int> indices{1, 2, 3};
    EXPECT_TRUE(VFontFT::CharTo3DSolid(GetParam().outline().Record(), 1.0f, 1.0f, 30.0f, vertices,
                                       normals, indices));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(normals.size(), 1u);
    EXPECT_TRUE(indices.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SolidNothingToFill,
    testing::Values(EmptyCase{"one_point", [] { return HandOutline().Contour(1, {5, 5}); }},
                    EmptyCase{"two_points", [] { return HandOutline().Contour(1, {0, 0, 100, 0}); }},
                    EmptyCase{"one_position_three_times",
                              [] { return HandOutline().Contour(1, {7, 7, 7, 7, 7, 7}); }},
                    EmptyCase{"collinear",
                              [] { return HandOutline().Contour(1, {0, 0, 50, 50, 100, 100, 30, 30}); }},
                    EmptyCase{"not_finite",
                              [] { return HandOutline().Contour(1, {0, 0, kNaN, 0, 100, 100}); }}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

} // namespace
