// The bevelled CharTo3DSolid on hand-built outlines whose solids are known
// exactly (a chamfered square's rings, counts and volume; a hole; overlapping
// contours; a stroke thinner than twice the bevel), the unbevelled solid it
// equals, the text form, and the failures.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VSolidMesh.h>

#include "BevelTestSupport.h"
#include "HandOutline.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::HandOutline;

namespace {

HandOutline Square(float x0, float y0, float size, bool counterClockwise = true, std::int32_t kind = 1,
                   HandOutline outline = HandOutline())
{
    const float x1 = x0 + size, y1 = y0 + size;
    if (counterClockwise) {
        return outline.Contour(kind, {x0, y0, x1, y0, x1, y1, x0, y1});
    }
    return outline.Contour(kind, {x0, y0, x0, y1, x1, y1, x1, y0});
}

VSolidStyle Style(float depth, float width, float bevelDepth, int segments, float crease = 30.0f)
{
    VSolidStyle style;
    style.depth = depth;
    style.bevelWidth = width;
    style.bevelDepth = bevelDepth;
    style.bevelSegments = segments;
    style.creaseAngle = crease;
    return style;
}

// The distinct (x, y) of the side vertices at height z.
std::set<std::pair<float, float>> RingAt(const VSolidMesh& mesh, float z)
{
    std::set<std::pair<float, float>> ring;
    for (std::size_t i = 1; i < mesh.sideIndices.size(); ++i) {
        const vqk::Vector3& p = mesh.positions[mesh.sideIndices[i]];
        if (p.z == z) ring.insert({p.x, p.y});
    }
    return ring;
}

// A 100 x 100 square with a 45-degree chamfer 10 wide and 10 deep, 40 deep
// in all: ring 1 is the square 10 to 90, the front face 80 x 80. Every
// joint turns by 45 degrees or more and every corner of a ring by 60, so
// each quad of the sides has four vertices of its own.
TEST(BevelChamfer, SquareHasItsRingsCountsAndFrustumVolume)
{
    const HandOutline outline = Square(0, 0, 100);
    const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(outline.Record(), 1.0f, Style(40, 10, 10, 1));
    ASSERT_EQ(check.problem, "");
    const VSolidMesh& mesh = check.mesh;
    EXPECT_EQ(mesh.faceIndices.size() - 1, 3u * 4u);       // two triangles a face
    EXPECT_EQ(mesh.sideIndices.size() - 1, 3u * (8u + 8u + 8u)); // two bands, the walls
    EXPECT_EQ(mesh.positions.size() - 1, 8u + 16u + 16u + 16u);
    const std::set<std::pair<float, float>> outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::set<std::pair<float, float>> inner{{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    EXPECT_EQ(RingAt(mesh, -10.0f), outer);
    EXPECT_EQ(RingAt(mesh, -30.0f), outer);
    EXPECT_EQ(RingAt(mesh, 0.0f), inner);
    EXPECT_EQ(RingAt(mesh, -40.0f), inner);
    // Two frusta of height 10 between 100^2 and 80^2, a prism of 20 between.
    const double frustum = 10.0 / 3.0 * (10000.0 + 6400.0 + 8000.0);
    EXPECT_NEAR(check.volume, 2 * frustum + 10000.0 * 20.0, 1e-6 * check.volume);
    // The chamfer's normals lean out at 45 degrees.
    const float d = static_cast<float>(1.0 / std::sqrt(2.0));
    for (std::size_t i = 1; i < mesh.sideIndices.size(); ++i) {
        const unsigned int k = mesh.sideIndices[i];
        const vqk::Vector3& n = mesh.normals[k];
        if (n.z != 0.0f) {
            EXPECT_NEAR(std::fabs(n.z), d, 1e-6);
            EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y), d, 1e-6);
        }
    }
}

// With many segments the steps of the profile turn by less than the crease
// angle and share their vertices: the normals along the profile rise
// smoothly from the wall's to the face's.
TEST(BevelRound, ProfileStepsShareVerticesBelowTheCreaseAngle)
{
    const HandOutline outline = Square(0, 0, 100);
    const VSolidStyle style = Style(40, 10, 10, 8);
    const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(outline.Record(), 1.0f, style);
    ASSERT_EQ(check.problem, "");
    const double pi = 3.14159265358979323846;
    // Every ring has its corner on the diagonal, at its step's inset.
    std::set<float> insets;
    for (std::size_t i = 1; i < check.mesh.sideIndices.size(); ++i) {
        const vqk::Vector3& p = check.mesh.positions[check.mesh.sideIndices[i]];
        if (p.z >= -10.0f && p.x == p.y && p.x < 50.0f) insets.insert(p.x);
    }
    ASSERT_EQ(insets.size(), 9u);
    int k = 0;
    for (const float inset : insets) {
        EXPECT_NEAR(inset, 10.0 * (1.0 - std::cos(pi * k / 16.0)), 1e-3) << k;
        ++k;
    }
    // Seen from the corner's diagonal, a side vertex's normal never turns
    // downward on the front half.
    for (std::size_t i = 1; i < check.mesh.sideIndices.size(); ++i) {
        const unsigned int v = check.mesh.sideIndices[i];
        if (check.mesh.positions[v].z > -10.0f) {
            EXPECT_GE(check.mesh.normals[v].z, 0.0f);
        }
    }
}

double DistanceToOutline(const Velquin::GlyphOutline& outline, double x, double y, double divisor)
{
    double best = std::numeric_limits<double>::infinity();
    for (const VelquinTest::Segment& s : VelquinTest::OutlineSegments(outline)) {
        const double ax = s.ax / divisor, ay = s.ay / divisor, bx = s.bx / divisor, by = s.by / divisor;
        const double dx = bx - ax, dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
    return best;
}

// Every ring lies at its inset from the outline: its vertices within 1/64
// pixel, on straight stretches, convex and concave curves, and on the round
// arcs inside a right-angled inner corner. A smooth letter with both kinds
// of curve, one with a hole and a tight bowl, and an L.
TEST(BevelRings, LieAtTheirInsetsFromTheOutline)
{
    std::vector<std::pair<std::string, std::shared_ptr<VFontChar>>> records;
    {
        HandOutline outline;
        outline.Contour(1, {0, 0, 3200, 0, 3200, 960, 960, 960, 960, 3200, 0, 3200});
        records.emplace_back("L", outline.Record());
    }
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face;
    if (VelquinTest::FileExists(VelquinTest::kDejaVuSans)) {
        face = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
        records.emplace_back("S", face->DecomposeSmooth(U'S', 0.1f));
        records.emplace_back("g", face->DecomposeSmooth(U'g', 0.1f));
    }
    const VSolidStyle style = Style(8.0f, 2.0f, 1.5f, 4);
    const double pi = 3.14159265358979323846;
    const double pixel = 1.0; // output units at divisor 64
    for (const auto& named : records) {
        const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(named.second, 64.0f, style);
        ASSERT_EQ(check.problem, "") << named.first;
        std::map<float, double> insetAt; // front ring heights
        for (int k = 0; k <= 4; ++k) {
            insetAt[static_cast<float>(-1.5 * (1.0 - (k == 4 ? 1.0 : std::sin(pi * k / 8.0))))] =
                2.0 * (1.0 - std::cos(pi * k / 8.0));
        }
        std::size_t measured = 0;
        const VSolidMesh& mesh = check.mesh;
        std::set<std::pair<float, float>> seen;
        for (std::size_t i = 1; i < mesh.sideIndices.size(); ++i) {
            const vqk::Vector3& a = mesh.positions[mesh.sideIndices[i]];
            const auto found = insetAt.find(a.z);
            if (found == insetAt.end() || !seen.insert({a.x, a.y}).second) continue; // the back, or met before
            const double vertex = DistanceToOutline(*named.second->outline, a.x, a.y, 64.0);
            EXPECT_NEAR(vertex, found->second, pixel / 64) << named.first << " at z = " << a.z;
            ++measured;
        }
        EXPECT_GT(measured, 30u) << named.first;
    }
}

// Whether two counter-clockwise triangles of the plane share inner points:
// unless an edge of one has the other wholly on its outer side (touching
// allowed), as two triangles that share an edge or a corner do.
bool InteriorsOverlap(const std::array<vqk::Vector3, 3>& a, const std::array<vqk::Vector3, 3>& b)
{
    auto separates = [](const std::array<vqk::Vector3, 3>& edges, const std::array<vqk::Vector3, 3>& other) {
        for (int e = 0; e < 3; ++e) {
            const vqk::Vector3& p = edges[e];
            const vqk::Vector3& q = edges[(e + 1) % 3];
            bool outside = true;
            for (const vqk::Vector3& r : other) {
                const double side = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
                if (side > 0.0) outside = false;
            }
            if (outside) return true;
        }
        return false;
    };
    return !separates(a, b) && !separates(b, a);
}

struct ShapeCase {
    std::string name;
    std::function<HandOutline()> outline;
    VSolidStyle style;
    double area;       // filled
    double perimeter;  // of ring 0
    int wallQuads;     // ring 0's edges
};

void PrintTo(const ShapeCase& shape, std::ostream* os) { *os << shape.name; }

class BevelShapes : public testing::TestWithParam<ShapeCase> {};

// Closed, outward, each half covering the filled area once, walls only
// along the region's own boundary (their area its perimeter times their
// height).
TEST_P(BevelShapes, AreClosedHeightFieldsWithWallsOnlyAroundTheRegion)
{
    const ShapeCase& shape = GetParam();
    const VelquinTest::BevelCheck check =
        VelquinTest::CheckBevelledSolid(shape.outline().Record(), 1.0f, shape.style, shape.area);
    ASSERT_EQ(check.problem, "");
    double wallArea = 0.0;
    int wallTriangles = 0;
    const VSolidMesh& mesh = check.mesh;
    for (std::size_t t = 1; t + 2 < mesh.sideIndices.size(); t += 3) {
        const vqk::Vector3& a = mesh.positions[mesh.sideIndices[t]];
        const vqk::Vector3& b = mesh.positions[mesh.sideIndices[t + 1]];
        const vqk::Vector3& c = mesh.positions[mesh.sideIndices[t + 2]];
        const double doubled = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        if (doubled != 0.0) continue;
        ++wallTriangles;
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        wallArea += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    const double wallHeight = shape.style.depth - 2.0 * shape.style.bevelDepth;
    EXPECT_EQ(wallTriangles, 2 * shape.wallQuads);

    // The front half seen along z: its triangles (above the walls, facing up)
    // pairwise without a shared inner point.
    std::vector<std::array<vqk::Vector3, 3>> front;
    for (const std::vector<unsigned int>* indices : {&mesh.faceIndices, &mesh.sideIndices}) {
        for (std::size_t t = 1; t + 2 < indices->size(); t += 3) {
            const std::array<vqk::Vector3, 3> triangle{mesh.positions[(*indices)[t]], mesh.positions[(*indices)[t + 1]],
                                                       mesh.positions[(*indices)[t + 2]]};
            const vqk::Vector3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
            const double doubled = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
            if (std::min({a.z, b.z, c.z}) >= -shape.style.bevelDepth && doubled > 0.0) {
                front.push_back(triangle);
            }
        }
    }
    std::size_t overlapping = 0;
    for (std::size_t i = 0; i < front.size(); ++i) {
        for (std::size_t j = i + 1; j < front.size(); ++j) overlapping += InteriorsOverlap(front[i], front[j]) ? 1 : 0;
    }
    EXPECT_GT(front.size(), 0u);
    EXPECT_EQ(overlapping, 0u);
    EXPECT_NEAR(wallArea, shape.perimeter * wallHeight, 1e-5 * shape.perimeter * wallHeight);
}

INSTANTIATE_TEST_SUITE_P(
    HandBuilt, BevelShapes,
    testing::Values(
        ShapeCase{"square_with_hole",
                  [] { return Square(30, 30, 40, false, 0, Square(0, 0, 100)); },
                  Style(40, 5, 5, 4), 8400, 560, 8},
        // The overlap of two squares has winding 2: one bevel around the
        // union's eight edges, none inside.
        ShapeCase{"overlapping_squares",
                  [] { return Square(50, 50, 100, true, 1, Square(0, 0, 100)); },
                  Style(40, 8, 6, 4), 17500, 600, 8},
        ShapeCase{"overlapping_squares_chamfer",
                  [] { return Square(50, 50, 100, true, 1, Square(0, 0, 100)); },
                  Style(40, 8, 6, 1), 17500, 600, 8},
        // A bar 10 wide under a bevel 20 wide: ring 1 (inset 1.5) stays,
        // ring 2 (inset 5.9) vanishes; the bevel ends in a flat strip.
        ShapeCase{"bar_thinner_than_the_bevel", [] {
                      HandOutline outline;
                      return outline.Contour(1, {0, 0, 10, 0, 10, 200, 0, 200});
                  },
                  Style(40, 20, 10, 4), 2000, 420, 4},
        // A thin stem below a block: the block keeps its face, the stem's
        // bevel ends flat; the bevels meet halfway down (no walls).
        ShapeCase{"stem_under_a_block", [] {
                      HandOutline outline;
                      return outline.Contour(1, {40, 0, 46, 0, 46, 100, 100, 100, 100, 160, 0, 160, 0, 100, 40, 100});
                  },
                  Style(20, 12, 10, 4), 6600, 520, 0}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// The thin bar's front: no face, and a flat strip at ring 1's height.
TEST(BevelThinStroke, EndsInAFlatStripAtTheLastRingsHeight)
{
    HandOutline outline;
    outline.Contour(1, {0, 0, 10, 0, 10, 200, 0, 200});
    const VSolidStyle style = Style(40, 20, 10, 4);
    const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(outline.Record(), 1.0f, style, 2000);
    ASSERT_EQ(check.problem, "");
    EXPECT_EQ(check.mesh.faceIndices.size(), 1u);
    const float ring1 = static_cast<float>(-10.0 * (1.0 - std::sin(3.14159265358979323846 / 8.0)));
    double flatArea = 0.0;
    for (std::size_t t = 1; t + 2 < check.mesh.sideIndices.size(); t += 3) {
        const vqk::Vector3& a = check.mesh.positions[check.mesh.sideIndices[t]];
        const vqk::Vector3& b = check.mesh.positions[check.mesh.sideIndices[t + 1]];
        const vqk::Vector3& c = check.mesh.positions[check.mesh.sideIndices[t + 2]];
        if (a.z == ring1 && b.z == ring1 && c.z == ring1) {
            flatArea += 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
        }
    }
    const double inset1 = 20.0 * (1.0 - std::cos(3.14159265358979323846 / 8.0));
    EXPECT_NEAR(flatArea, (10.0 - 2 * inset1) * (200.0 - 2 * inset1), 1e-2);
}

// With no bevel width or no bevel depth, the solid is CharTo3DSolid's to the
// bit: positions, normals and triangles, caps as faces, walls as sides.
TEST(BevelUnbevelled, EqualsThePlainSolid)
{
    std::vector<std::shared_ptr<VFontChar>> records{
        Square(30, 30, 40, false, 0, Square(0, 0, 100)).Record(),
        Square(50, 50, 100, true, 1, Square(0, 0, 100)).Record(),
        Square(100, 100, 100, true, 1, Square(0, 0, 100)).Record()};
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face;
    if (VelquinTest::FileExists(VelquinTest::kInterVariable)) {
        face = library.CreateFontFT(VelquinTest::kInterVariable, 0, 48);
        for (const char32_t c : {U'a', U'@', U'\u00C5', U'\u01FA'}) records.push_back(face->DecomposeSmooth(c, 0.1f));
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (const bool noWidth : {true, false}) {
            std::vector<vqk::Vector3> vertices, normals;
            std::vector<unsigned int> indices;
            ASSERT_TRUE(VFontFT::CharTo3DSolid(records[r], 4.0f, 7.0f, 25.0f, vertices, normals, indices));
            std::vector<vqk::Vector3> meshVertices;
            std::vector<unsigned int> meshIndices;
            ASSERT_TRUE(VFontFT::CharTo3DMesh(records[r], 4.0f, meshVertices, meshIndices));
            const std::size_t capIndices = 2 * meshIndices.size();

            VSolidMesh mesh;
            mesh.positions.emplace_back(1.0f, 2.0f, 3.0f); // the call counts from the record's start
            mesh.normals.emplace_back(0.0f, 0.0f, 1.0f);
            mesh.texCoords.emplace_back(0.0f, 0.0f);
            const VSolidStyle style = Style(7.0f, noWidth ? 0.0f : 2.0f, noWidth ? 2.0f : 0.0f, 4, 25.0f);
            ASSERT_TRUE(VFontFT::CharTo3DSolid(records[r], 4.0f, style, mesh));
            ASSERT_EQ(mesh.positions.size(), vertices.size() + 1) << r;
            EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), mesh.positions.begin() + 1)) << r;
            EXPECT_TRUE(std::equal(normals.begin(), normals.end(), mesh.normals.begin() + 1)) << r;
            ASSERT_EQ(mesh.faceIndices.size(), capIndices) << r;
            ASSERT_EQ(mesh.faceIndices.size() + mesh.sideIndices.size(), indices.size()) << r;
            for (std::size_t i = 0; i < indices.size(); ++i) {
                const unsigned int got = i < capIndices ? mesh.faceIndices[i] : mesh.sideIndices[i - capIndices];
                ASSERT_EQ(got, indices[i] + 1) << r << " index " << i;
            }
            for (const unsigned int f : mesh.faceIndices) {
                EXPECT_EQ(mesh.texCoords[f].x, mesh.positions[f].x);
                EXPECT_EQ(mesh.texCoords[f].y, mesh.positions[f].y);
            }
            for (const unsigned int s : mesh.sideIndices) EXPECT_EQ(mesh.texCoords[s].y, mesh.positions[s].z);
        }
    }
}

// Texture u runs along each ring from its first point: on the walls of the
// chamfered square, the corners' u are 0, 100, 200, 300 and 400 at the seam.
TEST(BevelTexture, RunsAlongTheRingFromItsFirstPoint)
{
    const HandOutline outline = Square(0, 0, 100);
    const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(outline.Record(), 1.0f, Style(40, 10, 10, 1));
    ASSERT_EQ(check.problem, "");
    std::set<float> wallU;
    for (std::size_t i = 1; i < check.mesh.sideIndices.size(); ++i) {
        const unsigned int v = check.mesh.sideIndices[i];
        if (check.mesh.positions[v].z == -30.0f) wallU.insert(check.mesh.texCoords[v].x);
    }
    EXPECT_EQ(wallU, (std::set<float>{0.0f, 100.0f, 200.0f, 300.0f, 400.0f}));
}

struct FailureCase {
    std::string name;
    float divisor;
    VSolidStyle style;
};

void PrintTo(const FailureCase& failure, std::ostream* os) { *os << failure.name; }

class BevelFailures : public testing::TestWithParam<FailureCase> {};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Each refused argument: false with the record unchanged, and the text form
// throws std::invalid_argument with its record unchanged.
TEST_P(BevelFailures, AreRefusedByBothForms)
{
    const FailureCase& failure = GetParam();
    VSolidMesh mesh;
    mesh.positions.emplace_back(1.0f, 2.0f, 3.0f);
    mesh.normals.emplace_back(0.0f, 0.0f, 1.0f);
    mesh.texCoords.emplace_back(5.0f, 6.0f);
    mesh.faceIndices.push_back(0);
    mesh.sideIndices.push_back(0);
    EXPECT_FALSE(VFontFT::CharTo3DSolid(Square(0, 0, 100).Record(), failure.divisor, failure.style, mesh));
    EXPECT_EQ(mesh.positions.size(), 1u);
    EXPECT_EQ(mesh.normals.size(), 1u);
    EXPECT_EQ(mesh.texCoords.size(), 1u);
    EXPECT_EQ(mesh.faceIndices.size(), 1u);
    EXPECT_EQ(mesh.sideIndices.size(), 1u);

    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 24);
    ASSERT_TRUE(face);
    EXPECT_THROW(face->TextTo3DSolid("Ab", 0.25f, failure.divisor, failure.style, mesh), std::invalid_argument);
    EXPECT_EQ(mesh.positions.size(), 1u);
    EXPECT_EQ(mesh.faceIndices.size(), 1u);
    EXPECT_EQ(mesh.sideIndices.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BevelFailures,
    testing::Values(FailureCase{"divisor_zero", 0.0f, Style(10, 1, 1, 4)},
                    FailureCase{"divisor_infinite", kInf, Style(10, 1, 1, 4)},
                    FailureCase{"divisor_nan", kNaN, Style(10, 1, 1, 4)},
                    FailureCase{"depth_zero", 1.0f, Style(0, 0, 0, 4)},
                    FailureCase{"depth_negative", 1.0f, Style(-10, 1, 1, 4)},
                    FailureCase{"depth_infinite", 1.0f, Style(kInf, 1, 1, 4)},
                    FailureCase{"depth_nan", 1.0f, Style(kNaN, 1, 1, 4)},
                    FailureCase{"width_negative", 1.0f, Style(10, -1, 1, 4)},
                    FailureCase{"width_infinite", 1.0f, Style(10, kInf, 1, 4)},
                    FailureCase{"width_nan", 1.0f, Style(10, kNaN, 1, 4)},
                    FailureCase{"bevel_depth_negative", 1.0f, Style(10, 1, -1, 4)},
                    FailureCase{"bevel_depth_infinite", 1.0f, Style(10, 1, kInf, 4)},
                    FailureCase{"bevel_depth_nan", 1.0f, Style(10, 1, kNaN, 4)},
                    FailureCase{"bevels_deeper_than_the_solid", 1.0f, Style(10, 1, 5.001f, 4)},
                    FailureCase{"no_segments", 1.0f, Style(10, 1, 1, 0)},
                    FailureCase{"too_many_segments", 1.0f, Style(10, 1, 1, 65)},
                    FailureCase{"crease_negative", 1.0f, Style(10, 1, 1, 4, -1.0f)},
                    FailureCase{"crease_above_180", 1.0f, Style(10, 1, 1, 4, 180.5f)},
                    FailureCase{"crease_nan", 1.0f, Style(10, 1, 1, 4, kNaN)},
                    // Refused even where no bevel is asked for.
                    FailureCase{"unbevelled_negative_width", 1.0f, Style(10, -1, 0, 4)}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(BevelFailures, NullRecordAndEmptyOutline)
{
    VSolidMesh mesh;
    EXPECT_FALSE(VFontFT::CharTo3DSolid(nullptr, 1.0f, Style(10, 1, 1, 4), mesh));
    EXPECT_FALSE(VFontFT::CharTo3DSolid(HandOutline().Record(), 1.0f, Style(10, 1, 1, 4), mesh));
    EXPECT_TRUE(mesh.positions.empty());
    // The edge cases that are allowed: bevels meeting halfway, 64 segments,
    // crease angles 0 and 180, a bevel too narrow for the rings' grid (then
    // a part of the wall) and one wider than the square (no face left).
    for (const VSolidStyle& style : {Style(10, 1, 5, 64), Style(10, 1, 1, 4, 0.0f), Style(10, 1, 1, 4, 180.0f),
                                     Style(10, 1e-7f, 1, 4), Style(10, 1e6f, 1, 4)}) {
        EXPECT_EQ(VelquinTest::CheckBevelledSolid(Square(0, 0, 100).Record(), 1.0f, style, 10000).problem, "");
    }
}

// The text form: each glyph's faces and sides where its entry says, moved
// to its place, the whole a closed solid per glyph.
TEST(BevelText, ListsEachGlyphsFacesAndSides)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 24);
    ASSERT_TRUE(face);
    VSolidMesh mesh;
    const VSolidStyle style = Style(6.0f, 0.75f, 0.5f, 4);
    const VTextMesh text = face->TextTo3DSolid("Ho o", 0.25f, 64.0f, style, mesh);
    ASSERT_EQ(text.meshes.size(), 3u);
    EXPECT_TRUE(text.skipped.empty());
    std::size_t faces = 0, sides = 0, vertices = 0;
    for (const VGlyphMesh& glyph : text.meshes) {
        EXPECT_EQ(glyph.firstIndex, faces);
        EXPECT_EQ(glyph.firstSideIndex, sides);
        EXPECT_EQ(glyph.firstVertex, vertices);
        faces += glyph.indexCount;
        sides += glyph.sideIndexCount;
        vertices += glyph.vertexCount;
        EXPECT_GT(glyph.sideIndexCount, 0u);
        for (std::size_t i = glyph.firstSideIndex; i < glyph.firstSideIndex + glyph.sideIndexCount; ++i) {
            EXPECT_GE(mesh.sideIndices[i], glyph.firstVertex);
            EXPECT_LT(mesh.sideIndices[i], glyph.firstVertex + glyph.vertexCount);
        }
    }
    EXPECT_EQ(faces, mesh.faceIndices.size());
    EXPECT_EQ(sides, mesh.sideIndices.size());
    EXPECT_EQ(vertices, mesh.positions.size());
    EXPECT_EQ(mesh.normals.size(), vertices);
    EXPECT_EQ(mesh.texCoords.size(), vertices);
    // The two o's are one solid moved by the pen's travel.
    const VGlyphMesh& first = text.meshes[1];
    const VGlyphMesh& second = text.meshes[2];
    ASSERT_EQ(first.vertexCount, second.vertexCount);
    const float dx = (text.layout.glyphs[second.glyph].x - text.layout.glyphs[first.glyph].x) / 64.0f;
    for (std::size_t i = 0; i < first.vertexCount; ++i) {
        EXPECT_NEAR(mesh.positions[second.firstVertex + i].x - mesh.positions[first.firstVertex + i].x, dx, 1e-4);
    }
}

} // namespace
