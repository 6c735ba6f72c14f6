// CharTo3DMesh on hand-built outlines: the exact results for simple shapes,
// and outlines that once crashed the triangulator or were meshed wrongly.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <velquin/VFontLibraryFT.h>

#include "MeshTestSupport.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vqk {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
} // namespace vqk

using namespace Velquin;
// The hand-drawn shapes: HandOutline, kFilled, kHole, Square, ClockwiseSquare.
using namespace VelquinTest;

namespace {

double DoubledArea(const vqk::Vector3& a, const vqk::Vector3& b, const vqk::Vector3& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

// Whether some triangle of the mesh contains the point strictly inside.
bool MeshCovers(const std::vector<vqk::Vector3>& vertices, const std::vector<unsigned int>& indices,
                std::size_t firstVertex, float x, float y)
{
    const vqk::Vector3 p(x, y, 0.0f);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const vqk::Vector3& a = vertices[firstVertex + indices[t]];
        const vqk::Vector3& b = vertices[firstVertex + indices[t + 1]];
        const vqk::Vector3& c = vertices[firstVertex + indices[t + 2]];
        if (DoubledArea(a, b, p) > 0 && DoubledArea(b, c, p) > 0 && DoubledArea(c, a, p) > 0) {
            return true;
        }
    }
    return false;
}

void ExpectExactMesh(const std::shared_ptr<VFontChar>& record)
{
    const VelquinTest::MeshCheck check = VelquinTest::CheckMesh(record);
    EXPECT_TRUE(check.ok) << check.problem;
}

TEST(MeshNothingToMesh, NullRecordLeavesBothVectors)
{
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    std::vector<unsigned int> indices{7, 8, 9};
    EXPECT_FALSE(VFontFT::CharTo3DMesh(nullptr, 64.0f, vertices, indices));
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{1, 2, 3}}));
    EXPECT_EQ(indices, (std::vector<unsigned int>{7, 8, 9}));
}

TEST(MeshNothingToMesh, RecordWithoutOutlineLeavesBothVectors)
{
    const auto record = std::make_shared<VFontChar>(std::shared_ptr<GlyphOutline>());
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    std::vector<unsigned int> indices{7, 8, 9};
    EXPECT_FALSE(VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices, (std::vector<unsigned int>{7, 8, 9}));
}

TEST(MeshNothingToMesh, OutlineWithoutPointsLeavesBothVectors)
{
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    std::vector<unsigned int> indices{7, 8, 9};
    EXPECT_FALSE(VFontFT::CharTo3DMesh(HandOutline().Record(), 64.0f, vertices, indices));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices, (std::vector<unsigned int>{7, 8, 9}));
}

// A divisor that is 0 or not finite would give infinite or NaN vertices.
struct DivisorCase {
    const char* name;
    float divisor;
};

void PrintTo(const DivisorCase& c, std::ostream* os) { *os << c.name; }

class UnusableDivisor : public testing::TestWithParam<DivisorCase> {};

TEST_P(UnusableDivisor, MeshLeavesBothVectors)
{
    const auto record = HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Record();
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    std::vector<unsigned int> indices{7, 8, 9};
    EXPECT_FALSE(VFontFT::CharTo3DMesh(record, GetParam().divisor, vertices, indices));
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{1, 2, 3}}));
    EXPECT_EQ(indices, (std::vector<unsigned int>{7, 8, 9}));
}

TEST_P(UnusableDivisor, SegmentsLeaveTheVector)
{
    const auto record = HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Record();
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    EXPECT_FALSE(VFontFT::CharTo3DSegements(record, GetParam().divisor, vertices));
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{1, 2, 3}}));
}

INSTANTIATE_TEST_SUITE_P(
    Divisors, UnusableDivisor,
    testing::Values(DivisorCase{"Zero", 0.0f}, DivisorCase{"NegativeZero", -0.0f},
                    DivisorCase{"NotANumber", std::numeric_limits<float>::quiet_NaN()},
                    DivisorCase{"Infinite", std::numeric_limits<float>::infinity()},
                    DivisorCase{"NegativeInfinite", -std::numeric_limits<float>::infinity()}),
    [](const testing::TestParamInfo<DivisorCase>& info) { return std::string(info.param.name); });

TEST(MeshShapes, NegativeAndTinyDivisorsStillScale)
{
    const auto record = HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, -64.0f, vertices, indices));
    EXPECT_EQ(vertices[2], vqk::Vector3(-1, -1, 0));
    EXPECT_EQ(indices.size(), 6u);
}

TEST(MeshShapes, SquareGivesTwoCounterClockwiseTriangles)
{
    const auto record = HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}}));
    ASSERT_EQ(indices.size(), 6u);
    for (std::size_t t = 0; t < 6; t += 3) {
        EXPECT_EQ(DoubledArea(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]), 64.0 * 64.0);
    }
    EXPECT_EQ(std::set<unsigned int>(indices.begin(), indices.end()), (std::set<unsigned int>{0, 1, 2, 3}));
}

//   +--------+      filled square 0..64, clockwise hole 16..48:
//   |  +--+  |      eight vertices, eight triangles, none over the hole
//   |  |  |  |
//   |  +--+  |
//   +--------+
TEST(MeshShapes, SquareWithHoleLeavesTheHoleOpen)
{
    const auto record = HandOutline()
                            .Contour(kFilled, Square(0, 0, 64, 64))
                            .Contour(kHole, ClockwiseSquare(16, 16, 48, 48))
                            .Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    EXPECT_EQ(vertices.size(), 8u);
    EXPECT_EQ(indices.size(), 24u);
    EXPECT_FALSE(MeshCovers(vertices, indices, 0, 32, 32));
    EXPECT_FALSE(MeshCovers(vertices, indices, 0, 17, 47));
    EXPECT_TRUE(MeshCovers(vertices, indices, 0, 5, 10));
    ExpectExactMesh(record);
}

TEST(MeshShapes, DivisorScalesVertices)
{
    const auto record = HandOutline().Contour(kFilled, {0, 0, 640, -128, 0, 640}).Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[1], vqk::Vector3(10, -2, 0));
    EXPECT_EQ(vertices[2], vqk::Vector3(0, 10, 0));
    EXPECT_EQ(indices.size(), 3u);
}

TEST(MeshShapes, AppendsVerticesAndReplacesIndices)
{
    const auto record = HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Record();
    const std::vector<vqk::Vector3> existing{{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {6, 6, 6}, {5, 5, 5}};
    std::vector<vqk::Vector3> vertices = existing;
    std::vector<unsigned int> indices(100, 42);
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_EQ(std::vector<vqk::Vector3>(vertices.begin(), vertices.begin() + 5), existing);
    EXPECT_EQ(vertices[5], vqk::Vector3(0, 0, 0));
    ASSERT_EQ(indices.size(), 6u);
    for (const unsigned int index : indices) {
        EXPECT_LT(index, 4u); // counted from the first appended vertex
    }
}

TEST(MeshShapes, CoincidentPointsAreAllAppendedAndOneIsUsed)
{
    // The point (64, 0) twice in a row.
    const auto record = HandOutline().Contour(kFilled, {0, 0, 64, 0, 64, 0, 64, 64, 0, 64}).Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    EXPECT_EQ(vertices.size(), 5u);
    EXPECT_EQ(vertices[1], vertices[2]);
    const std::set<unsigned int> used(indices.begin(), indices.end());
    EXPECT_EQ(used, (std::set<unsigned int>{0, 1, 3, 4}));
    ExpectExactMesh(record);
}

TEST(MeshShapes, CrossingContoursAppendTheirCrossingPoints)
{
    // Two overlapping filled squares; their edges cross at (64, 32) and (32, 64).
    const auto record = HandOutline()
                            .Contour(kFilled, Square(0, 0, 64, 64))
                            .Contour(kFilled, Square(32, 32, 96, 96))
                            .Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 32.0f, vertices, indices));
    ASSERT_EQ(vertices.size(), 10u);
    const std::set<std::pair<float, float>> added{{vertices[8].x, vertices[8].y}, {vertices[9].x, vertices[9].y}};
    EXPECT_EQ(added, (std::set<std::pair<float, float>>{{2.0f, 1.0f}, {1.0f, 2.0f}}));
    EXPECT_EQ(vertices[8].z, 0.0f);
    ExpectExactMesh(record);
}

// Four squares around an empty one from (10, 10) to (20, 20), each touching
// the next at a corner, as in a shade pattern: the gap has no hole contour of
// its own.
HandOutline SquaresAroundAGap()
{
    return HandOutline()
        .Contour(kFilled, Square(10, 0, 20, 10))
        .Contour(kFilled, Square(20, 10, 30, 20))
        .Contour(kFilled, Square(10, 20, 20, 30))
        .Contour(kFilled, Square(0, 10, 10, 20));
}

struct Point2 {
    float x, y;
};

// A shape whose holes are not where a naive hole point would put them: the
// open points must stay uncovered, the filled ones covered, and the mesh be
// exact (ExpectExactMesh).
struct HoleCase {
    const char* name;
    HandOutline outline;
    std::vector<Point2> open;
    std::vector<Point2> filled;
    std::size_t fewestVertices = 0, mostVertices = 1u << 20;
};

void PrintTo(const HoleCase& c, std::ostream* os) { *os << c.name; }

class MeshHoles : public testing::TestWithParam<HoleCase> {};

TEST_P(MeshHoles, OpenWhereTheWindingIsZeroAndFilledElsewhere)
{
    const HoleCase& c = GetParam();
    const auto record = c.outline.Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    for (const Point2& p : c.open) {
        EXPECT_FALSE(MeshCovers(vertices, indices, 0, p.x, p.y)) << "(" << p.x << ", " << p.y << ")";
    }
    for (const Point2& p : c.filled) {
        EXPECT_TRUE(MeshCovers(vertices, indices, 0, p.x, p.y)) << "(" << p.x << ", " << p.y << ")";
    }
    EXPECT_GE(vertices.size(), c.fewestVertices);
    EXPECT_LE(vertices.size(), c.mostVertices);
    ExpectExactMesh(record);
}

INSTANTIATE_TEST_SUITE_P(
    HandDrawn, MeshHoles,
    testing::Values(
        // The hole's average (48, 48) lies on the island inside it.
        HoleCase{"HoleAroundAnIsland",
                 HandOutline()
                     .Contour(kFilled, Square(0, 0, 96, 96))
                     .Contour(kHole, ClockwiseSquare(16, 16, 80, 80))
                     .Contour(kFilled, Square(40, 40, 56, 56)),
                 {{20, 20}}, {{45, 43}}},
        // A U-shaped hole; its average (50, 55) lies between the arms, on
        // filled material.
        HoleCase{"BentHoleKeepsTheMaterialBetweenItsArms",
                 HandOutline()
                     .Contour(kFilled, Square(0, 0, 100, 100))
                     .Contour(kHole, {20, 20, 20, 80, 40, 80, 40, 40, 60, 40, 60, 80, 80, 80, 80, 20}),
                 {{30, 60}}, {{50, 55}}},
        // A one-point contour of the hole kind, as PostScript-oriented
        // outlines classify one, inside the filled square: removes nothing.
        HoleCase{"HoleContourWithoutInside",
                 HandOutline().Contour(kFilled, Square(0, 0, 64, 64)).Contour(kHole, {32, 32}),
                 {}, {{30, 33}}, 5, 5},
        HoleCase{"GapEnclosedByShapesTouchingAtCorners", SquaresAroundAGap(), {{15, 15}}, {}},
        // The gap above (100 square units, winding 0) and, beside it, a
        // square nested in another of the same turn (100 square units of
        // winding 2): the signed areas sum to the area the triangulator
        // covers, though the gap is not filled.
        HoleCase{"GapBesideAnEqualAreaFilledTwice",
                 SquaresAroundAGap().Contour(kFilled, Square(40, 0, 70, 30)).Contour(kFilled, Square(50, 10, 60, 20)),
                 {{15, 15}}, {{52, 13}}},
        // An A-like shape from two filled contours, as variable fonts draw
        // it: an inverted V and a bar across its legs; the counter above the
        // bar is filled by neither.
        HoleCase{"GapEnclosedByOverlappingFilledContours",
                 HandOutline()
                     .Contour(kFilled, {0, 0, 20, 0, 50, 80, 80, 0, 100, 0, 60, 100, 40, 100})
                     .Contour(kFilled, Square(10, 20, 90, 35)),
                 // the crossings add vertices to the 11 points
                 {{50, 45}}, {}, 12}),
    [](const testing::TestParamInfo<HoleCase>& info) { return std::string(info.param.name); });

//   +-----------+   a filled 300 x 300 square with a bow tie inside whose two
//   |   +   +   |   lobes have equal area: the bow tie's signed area is 0, and
//   |   |\ /|   |   one lobe turns against the square, so the winding there is
//   |   | X |   |   0 and it stays open (87,500 of the 90,000 square units are
//   |   |/ \|   |   filled). A Hangul glyph has such a contour, a few units
//   |   +   +   |   across.
//   +-----------+
struct BowTieCase {
    const char* name;
    std::vector<float> square;
    std::int32_t bowTieKind;
    float openX; // a point of the open lobe, at y = 150
};

void PrintTo(const BowTieCase& c, std::ostream* os) { *os << c.name; }

class MeshZeroAreaBowTie : public testing::TestWithParam<BowTieCase> {};

TEST_P(MeshZeroAreaBowTie, LeavesTheLobeOfWindingZeroOpen)
{
    const BowTieCase& c = GetParam();
    const auto record = HandOutline()
                            .Contour(kFilled, c.square)
                            .Contour(c.bowTieKind, {100, 100, 200, 200, 200, 100, 100, 200})
                            .Record();
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    double doubled = 0.0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        doubled += DoubledArea(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
    }
    EXPECT_EQ(doubled, 2.0 * 87500.0);
    EXPECT_FALSE(MeshCovers(vertices, indices, 0, c.openX, 150));
    EXPECT_TRUE(MeshCovers(vertices, indices, 0, 300 - c.openX, 150));
    ExpectExactMesh(record);
}

INSTANTIATE_TEST_SUITE_P(
    Regressions, MeshZeroAreaBowTie,
    testing::Values(
        // Counter-clockwise square: the right lobe turns clockwise, against it.
        BowTieCase{"InCounterClockwiseSquare", Square(0, 0, 300, 300), kFilled, 175},
        // Clockwise square: the left lobe turns against it.
        BowTieCase{"InClockwiseSquare", ClockwiseSquare(0, 0, 300, 300), kFilled, 125},
        // The bow tie classified as a hole (its average lies on its crossing).
        BowTieCase{"MarkedAsHole", Square(0, 0, 300, 300), kHole, 175}),
    [](const testing::TestParamInfo<BowTieCase>& info) { return std::string(info.param.name); });

TEST(MeshHoles, CapitalThetaKeepsItsBar)
{
    // DejaVu Sans U+0398: the average of the counter falls on the bar.
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    const std::shared_ptr<VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_TRUE(font);
    const std::shared_ptr<VFontChar> record = font->Decompose(wchar_t(0x0398));
    ASSERT_TRUE(record);
    const GlyphOutline& outline = *record->outline;
    float sumX = 0;
    float sumY = 0;
    std::size_t count = 0;
    for (std::size_t c = 0; c < outline.contourKinds.size(); ++c) {
        if (outline.contourKinds[c] != 1) {
            for (auto k = outline.contourRanges[2 * c]; k <= outline.contourRanges[2 * c + 1]; ++k) {
                sumX += outline.points[static_cast<std::size_t>(k)].x;
                sumY += outline.points[static_cast<std::size_t>(k)].y;
                ++count;
            }
        }
    }
    ASSERT_GT(count, 0u);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
    EXPECT_TRUE(MeshCovers(vertices, indices, 0, sumX / float(count), sumY / float(count)));
    ExpectExactMesh(record);
}

} // namespace
