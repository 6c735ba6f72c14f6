// Outlines that once made the Triangle library end the process, overflow the
// stack, dereference null or loop forever (found by fuzz/FuzzOutline.cpp; the
// fuzzer's own inputs are kept as fuzz/corpus/fuzz_outline/regression-*),
// and the guard that keeps the process alive should Triangle still give up.
#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include "geometry/PlanarGraphRepair.h"
#include "geometry/TriangulatorGuard.h"

#include "OutputCapture.h"

#include <gtest/gtest.h>

#if defined(__ELF__)
#include <dlfcn.h>
#endif

#include <cstdlib>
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

namespace {

struct Contour {
    int kind; // 1 filled, anything else a hole
    std::vector<vqk::Vector2> points;
};

// An outline drawn by hand, with the invariants of one loaded from a face.
class HandOutline : public GlyphOutline {
public:
    explicit HandOutline(const std::vector<Contour>& contours)
    {
        for (const Contour& contour : contours) {
            const auto first = static_cast<std::int32_t>(points.size());
            points.insert(points.end(), contour.points.begin(), contour.points.end());
            const auto last = static_cast<std::int32_t>(points.size()) - 1;
            for (std::int32_t k = first; k <= last; ++k) {
                edges.push_back({points[k], points[k == last ? first : k + 1]});
            }
            contourRanges.push_back(first);
            contourRanges.push_back(last);
            contourKinds.push_back(contour.kind);
        }
    }
};

struct DegenerateCase {
    const char* name;
    std::vector<Contour> contours;
    bool expectTriangles;
};

class DegenerateOutlineTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateOutlineTest, MeshesSilentlyWithEveryIndexNamingAVertex)
{
    const auto character = std::make_shared<VFontChar>(std::make_shared<HandOutline>(GetParam().contours));
    std::vector<vqk::Vector3> vertices(3);
    std::vector<unsigned int> indices;
    bool meshed = false;
    std::string printed;
    {
        VelquinTest::OutputCapture capture;
        meshed = VFontFT::CharTo3DMesh(character, 64.0f, vertices, indices);
        printed = capture.Finish();
    }
    EXPECT_EQ(printed, "");
    ASSERT_TRUE(meshed);
    const std::size_t appended = vertices.size() - 3;
    EXPECT_GE(appended, character->outline->points.size());
    EXPECT_EQ(indices.size() % 3, 0u);
    for (unsigned int index : indices) {
        EXPECT_LT(index, appended);
    }
    EXPECT_EQ(!indices.empty(), GetParam().expectTriangles);
}

INSTANTIATE_TEST_SUITE_P(
    Regressions, DegenerateOutlineTest,
    ::testing::Values(
        // A point 2^-47 away from another, next to a crossing: Triangle's
        // crossing point met parallel segments ("Internal error in
        // segmentintersection") and it ended the process.
        DegenerateCase{"near_coincident_crossing",
                       {{0, {{448, 896}, {512, 640}, {-0x1p-47f, 0}, {0, 0}}}},
                       true},
        // The same with a point 1.7e-21 from the origin, among repeats of it.
        DegenerateCase{"near_coincident_repeats",
                       {{0, {{768, 768}, {832, 576}, {-1.6940658945086007e-21f, 0}, {0, 0}, {0, 0}, {0, 0}}}},
                       true},
        // Coordinates from 1e34 down to whole numbers in one contour: on the
        // grid of the largest, the small ones fall together and no triangle
        // is left.
        DegenerateCase{"huge_and_small_mixed",
                       {{0, {{256, 448}, {2.5856e34f, 1.28e32f}, {-256, 0}, {0, 0}, {0, 0}}}},
                       false},
        // A contour running back along itself and through another contour's
        // points: collinear overlapping segments.
        DegenerateCase{"collinear_overlap",
                       {{1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
                        {1, {{200, 0}, {800, 0}, {500, -300}}},
                        {1, {{278, 1300}, {474, 1300}, {534, 1300}, {278, 1300}, {400, 1500}}}},
                       true},
        // Two squares crossing each other, and a bow tie crossing itself:
        // crossing points are added vertices.
        DegenerateCase{"crossing_squares",
                       {{1, {{0, 0}, {128, 0}, {128, 128}, {0, 128}}},
                        {1, {{64, 64}, {192, 64}, {192, 192}, {64, 192}}}},
                       true},
        DegenerateCase{"bow_tie", {{1, {{0, 0}, {256, 256}, {256, 0}, {0, 256}}}}, true},
        // Crossings whose rounded crossing points land next to each other.
        DegenerateCase{"many_crossings_near_one_point",
                       {{1, {{0, 0}, {30000, 1}, {0, 2}}},
                        {1, {{1, -30000}, {2, 30000}, {3, -30000}}},
                        {1, {{-30000, 3}, {30000, 0}, {30000, 5}}}},
                       true}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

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
