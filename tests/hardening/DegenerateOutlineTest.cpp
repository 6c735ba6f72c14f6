// Outlines that once made the Triangle library end the process, overflow the
// stack, dereference null or loop forever (many found by fuzz/FuzzOutline.cpp;
// the fuzzer's own inputs are kept as fuzz/corpus/fuzz_outline/regression-*),
// or that were meshed wrongly, and the guard that keeps the process alive
// should Triangle still give up.
#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include "mesh/TriangulatorGuard.h"

#include "HandOutline.h"
#include "MeshTestSupport.h"
#include "OutputCapture.h"

#include <gtest/gtest.h>

#if defined(__ELF__)
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__ELF__)
extern "C" {
// Triangle's hooks, as this library defines them (TriangulatorGuard.cpp).
void triexit(int status);
void* trimalloc(int size);
void trifree(void* block);
}
#endif

using namespace Velquin;
// The hand-drawn shapes: HandOutline, kFilled, kHole, Square, ClockwiseSquare.
using namespace VelquinTest;

namespace {

HandOutline Shape(std::initializer_list<std::pair<std::int32_t, std::vector<float>>> contours)
{
    HandOutline outline;
    for (const auto& contour : contours) {
        outline.Contour(contour.first, contour.second);
    }
    return outline;
}

HandOutline WithRanges(HandOutline outline, std::vector<std::int32_t> ranges)
{
    outline.contourRanges = std::move(ranges);
    return outline;
}

HandOutline WithoutLastEdge(HandOutline outline)
{
    outline.edges.pop_back();
    return outline;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Outlines that once crashed the process inside the triangulator (stack
// overflow, endless recursion, null dereference, endless walks) or made it
// print and exit. Each must mesh silently to exactly its filled area, or to
// no triangles when it has none.
enum class Area {
    None,
    Exact,
    // Crossing points rounded to the repair's grid move the edges that meet
    // there; on edges tens of thousands of units long the filled area moves
    // by a few units.
    Rounded,
};

struct DegenerateCase {
    const char* name;
    HandOutline outline;
    Area area;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateOutlineTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateOutlineTest, MeshesSilentlyToItsFilledArea)
{
    const DegenerateCase& c = GetParam();
    const auto record = c.outline.Record();
    std::vector<vqk::Vector3> vertices{{5, 5, 5}};
    std::vector<unsigned int> indices{1, 2, 3};
    bool meshed = false;
    std::string printed;
    {
        VelquinTest::OutputCapture capture;
        meshed = VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices);
        printed = capture.Finish();
    }
    EXPECT_EQ(printed, "");
    ASSERT_TRUE(meshed);
    EXPECT_EQ(vertices.front(), vqk::Vector3(5, 5, 5));
    const std::size_t appended = vertices.size() - 1;
    EXPECT_GE(appended, c.outline.points.size());
    EXPECT_EQ(indices.size() % 3, 0u);
    for (unsigned int index : indices) {
        EXPECT_LT(index, appended);
    }
    EXPECT_EQ(!indices.empty(), c.area != Area::None);
    if (c.area == Area::Exact) {
        const VelquinTest::MeshCheck check = VelquinTest::CheckMesh(record);
        EXPECT_TRUE(check.ok) << check.problem;
    } else if (c.area == Area::Rounded) {
        double doubled = 0.0;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const vqk::Vector3& a = vertices[1 + indices[t]];
            const vqk::Vector3& b = vertices[1 + indices[t + 1]];
            const vqk::Vector3& d = vertices[1 + indices[t + 2]];
            doubled += (double(b.x) - a.x) * (double(d.y) - a.y) - (double(d.x) - a.x) * (double(b.y) - a.y);
        }
        const double filled = VelquinTest::NonZeroWindingArea(*record->outline);
        EXPECT_NEAR(doubled * 0.5, filled, 1e-4 * filled);
    } else {
        // The points are appended all the same, and there are no triangles.
        EXPECT_EQ(appended, c.outline.points.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regressions, DegenerateOutlineTest,
    ::testing::Values(
        // A point 2^-47 away from another, next to a crossing: Triangle's
        // crossing point met parallel segments ("Internal error in
        // segmentintersection") and it ended the process.
        DegenerateCase{"near_coincident_crossing", Shape({{kHole, {448, 896, 512, 640, -0x1p-47f, 0, 0, 0}}}), Area::Exact},
        // The same with a point 1.7e-21 from the origin, among repeats of it.
        DegenerateCase{"near_coincident_repeats",
                       Shape({{kHole, {768, 768, 832, 576, -1.6940658945086007e-21f, 0, 0, 0, 0, 0, 0, 0}}}), Area::Exact},
        // Coordinates from 1e34 down to whole numbers in one contour: on the
        // grid of the largest, the small ones fall together and no triangle
        // is left.
        DegenerateCase{"huge_and_small_mixed", Shape({{kHole, {256, 448, 2.5856e34f, 1.28e32f, -256, 0, 0, 0, 0, 0}}}),
                       Area::None},
        // A contour running back along itself and through another contour's
        // points: collinear overlapping segments.
        DegenerateCase{"collinear_overlap",
                       Shape({{kFilled, {0, 0, 1000, 0, 1000, 1000, 0, 1000}},
                              {kFilled, {200, 0, 800, 0, 500, -300}},
                              {kFilled, {278, 1300, 474, 1300, 534, 1300, 278, 1300, 400, 1500}}}),
                       Area::Exact},
        // Two squares crossing each other, and a bow tie crossing itself:
        // crossing points are added vertices.
        DegenerateCase{"crossing_squares",
                       Shape({{kFilled, {0, 0, 128, 0, 128, 128, 0, 128}}, {kFilled, {64, 64, 192, 64, 192, 192, 64, 192}}}),
                       Area::Exact},
        DegenerateCase{"bow_tie", Shape({{kFilled, {0, 0, 256, 256, 256, 0, 0, 256}}}), Area::Exact},
        // Crossings whose rounded crossing points land next to each other.
        DegenerateCase{"many_crossings_near_one_point",
                       Shape({{kFilled, {0, 0, 30000, 1, 0, 2}},
                              {kFilled, {1, -30000, 2, 30000, 3, -30000}},
                              {kFilled, {-30000, 3, 30000, 0, 30000, 5}}}),
                       Area::Rounded},
        // Shapes with too few distinct points, repeated points, contours that
        // retrace or touch one another, coordinates that are huge or not
        // finite, and hand-built records whose ranges or edges do not match.
        DegenerateCase{"OnePoint", Shape({{kFilled, {5, 5}}}), Area::None},
        DegenerateCase{"TwoPoints", Shape({{kFilled, {0, 0, 64, 0}}}), Area::None},
        DegenerateCase{"ThreeCoincidentPoints", Shape({{kFilled, {5, 5, 5, 5, 5, 5}}}), Area::None},
        DegenerateCase{"OnePointContoursAtOnePosition", Shape({{kFilled, {5, 5}}, {kHole, {5, 5}}, {kFilled, {5, 5}}, {kHole, {5, 5}}}), Area::None},
        DegenerateCase{"TwoDistinctPointsOfFour", Shape({{kFilled, {0, 0, 0, 0, 9, 9, 9, 9}}}), Area::None},
        DegenerateCase{"CollinearPoints", Shape({{kFilled, {0, 0, 32, 0, 64, 0, 32, 0}}}), Area::None},
        DegenerateCase{"ConsecutiveDuplicatePoint", Shape({{kFilled, {0, 0, 64, 0, 64, 0, 64, 64, 0, 64}}}), Area::Exact},
        DegenerateCase{"LastPointRepeatsFirst", Shape({{kFilled, {0, 0, 64, 0, 64, 64, 0, 64, 0, 0}}}), Area::Exact},
        DegenerateCase{"OnePointContourOnAnotherContoursPoint", Shape({{kFilled, Square(0, 0, 64, 64)}, {kFilled, {64, 64}}}), Area::Exact},
        DegenerateCase{"OnePointHoleOnAnotherContoursPoint", Shape({{kFilled, Square(0, 0, 64, 64)}, {kHole, {64, 0}}}), Area::Exact},
        DegenerateCase{"HoleSharingAPointWithItsContour", Shape({{kFilled, Square(0, 0, 64, 64)}, {kHole, {0, 0, 32, 48, 48, 32}}}), Area::Exact},
        DegenerateCase{"ContourRetracingAnother", Shape({{kFilled, Square(0, 0, 64, 64)}, {kHole, ClockwiseSquare(0, 0, 64, 64)}, {kFilled, Square(16, 16, 48, 48)}}), Area::Exact},
        DegenerateCase{"NearlyCoincidentCrossings", Shape({{kFilled, Square(0, 0, 64, 64)}, {kFilled, {32, -1, 33, -1, 32.5f, 100}}, {kFilled, {31, -1, 32, -1, 32.5f, 100}}}), Area::Exact},
        DegenerateCase{"HugeCoordinates", Shape({{kFilled, Square(-1e30f, -1e30f, 1e30f, 1e30f)}, {kHole, ClockwiseSquare(-1e29f, -1e29f, 1e29f, 1e29f)}}), Area::Exact},
        DegenerateCase{"NotANumber", Shape({{kFilled, {0, 0, kNaN, 0, 64, 64, 0, 64}}}), Area::None},
        DegenerateCase{"Infinite", Shape({{kFilled, {0, 0, kInfinity, 0, 64, 64, 0, 64}}}), Area::None},
        DegenerateCase{"RangesOutsideTheEdges", WithRanges(Shape({{kFilled, Square(0, 0, 64, 64)}}), {0, 3, 2, 9, -4, 1, 3, 2}), Area::Exact},
        DegenerateCase{"FewerEdgesThanPoints", WithoutLastEdge(Shape({{kFilled, Square(0, 0, 64, 64)}})), Area::None}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// Where the hooks cannot replace Triangle's own (see TriangulatorGuard.h),
// only the repair of the input keeps Triangle from giving up.
#if defined(__ELF__)

TEST(TriangulatorGuard, AnExitDuringTheCallReturnsFalseAndFreesWhatTriangleHeld)
{
    ASSERT_TRUE(TriangulatorExitIsGuarded());
    // The blocks left allocated are freed by the guard; the leak checker of
    // the sanitizer build would report them otherwise.
    const bool returned = RunTriangulatorGuarded(
        [](void*) {
            trimalloc(64);
            void* freed = trimalloc(16);
            trifree(freed);
            trimalloc(1 << 20);
            triexit(1);
        },
        nullptr);
    EXPECT_FALSE(returned);
}

TEST(TriangulatorGuard, ANegativeSizeGivesUpInsteadOfAllocating)
{
    // Triangle computes sizes in int; an overflowed, negative one must not
    // become a small block that it then writes past.
    EXPECT_FALSE(RunTriangulatorGuarded([](void*) { trimalloc(-8); }, nullptr));
}

TEST(TriangulatorGuard, ACallThatFinishesLeavesItsOutputToTheCaller)
{
    void* output = nullptr;
    EXPECT_TRUE(RunTriangulatorGuarded([](void* context) { *static_cast<void**>(context) = trimalloc(32); },
                                       &output));
    ASSERT_NE(output, nullptr);
    std::free(output);
}

TEST(TriangulatorGuard, TheHooksAreTheOnesTriangleCalls)
{
    ASSERT_TRUE(TriangulatorExitIsGuarded());
    // Triangle's shared library calls its hooks through the global symbol
    // lookup, which must find these definitions before its own.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "triexit"), reinterpret_cast<void*>(&triexit));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "trimalloc"), reinterpret_cast<void*>(&trimalloc));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "trifree"), reinterpret_cast<void*>(&trifree));
}

#endif // __ELF__

} // namespace
