// The flattening step on hand-drawn outlines: exact chord counts, every
// point within tolerance of the exact curve both ways, on-curve points kept.
#include "flatten/OutlineFlattening.h"

#include "CurveReference.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::CurveContours;
using VelquinTest::CurveSegment;
using VelquinTest::XY;

namespace {

constexpr char kOn = FT_CURVE_TAG_ON;
constexpr char kConic = FT_CURVE_TAG_CONIC;
constexpr char kCubic = FT_CURVE_TAG_CUBIC;

struct SourcePoint {
    long x, y;
    char tag;
};

// An FT_Outline over owned arrays.
struct HandOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    FT_Outline outline{};

    HandOutline(const std::vector<SourcePoint>& source, const std::vector<short>& ends)
        : contours(ends)
    {
        for (const SourcePoint& p : source) {
            points.push_back(FT_Vector{p.x, p.y});
            tags.push_back(p.tag);
        }
        outline.n_points = static_cast<short>(points.size());
        outline.n_contours = static_cast<short>(contours.size());
        outline.points = points.data();
        outline.tags = tags.data();
        outline.contours = contours.data();
    }
};

struct FlattenCase {
    const char* name;
    std::vector<SourcePoint> points;
    std::vector<short> contourEnds;
    double tolerance;
    std::vector<std::size_t> expectedEnds; // FlatOutline::contourEnds
    std::size_t expectedOnCurve;
};

void PrintTo(const FlattenCase& c, std::ostream* os)
{
    *os << c.name;
}

class Flatten : public ::testing::TestWithParam<FlattenCase> {};

const std::vector<SourcePoint> kCircle = {
    {640, 0, kOn},     {640, 640, kConic},   {0, 640, kOn},   {-640, 640, kConic},
    {-640, 0, kOn},    {-640, -640, kConic}, {0, -640, kOn},  {640, -640, kConic}};

TEST_P(Flatten, CountsAndDistances)
{
    const FlattenCase& c = GetParam();
    HandOutline hand(c.points, c.contourEnds);
    FlatOutline flat;
    FlattenOutline(hand.outline, c.tolerance, flat);

    ASSERT_EQ(flat.contourEnds, c.expectedEnds);
    ASSERT_EQ(flat.onCurve.size(), flat.points.size());
    std::size_t onCurve = 0;
    for (bool on : flat.onCurve) {
        onCurve += on ? 1 : 0;
    }
    EXPECT_EQ(onCurve, c.expectedOnCurve);

    // Every on-curve point of the source appears, in order, flagged.
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        if (c.points[i].tag != kOn) {
            continue;
        }
        bool found = false;
        for (std::size_t k = 0; k < flat.points.size(); ++k) {
            found = found || (flat.onCurve[k] && flat.points[k].x == c.points[i].x &&
                              flat.points[k].y == c.points[i].y);
        }
        EXPECT_TRUE(found) << "on-curve point " << i << " missing";
    }

    // Walk each contour's exact segments along the flat points: each
    // segment's points run from its start to the next flagged point.
    const auto contours = CurveContours(hand.outline);
    ASSERT_EQ(contours.size(), flat.contourEnds.size());
    std::size_t first = 0;
    for (std::size_t ci = 0; ci < contours.size(); ++ci) {
        const std::size_t end = flat.contourEnds[ci];
        ASSERT_LT(first, end);
        EXPECT_EQ(flat.points[first].x, contours[ci].start.x);
        EXPECT_EQ(flat.points[first].y, contours[ci].start.y);
        std::size_t at = first;
        for (const CurveSegment& segment : contours[ci].segments) {
            std::vector<XY> path{XY{flat.points[at].x, flat.points[at].y}};
            std::size_t k = at + 1;
            for (;; ++k) {
                const std::size_t index = k < end ? k : first; // closing point
                path.push_back(XY{flat.points[index].x, flat.points[index].y});
                if (k >= end || flat.onCurve[index]) {
                    break;
                }
            }
            const XY last = path.back();
            EXPECT_EQ(last.x, segment.End().x);
            EXPECT_EQ(last.y, segment.End().y);
            EXPECT_LE(VelquinTest::TwoWayDistance(segment, path), c.tolerance * (1 + 1e-9));
            if (segment.degree == 2) {
                // The quadratic count is the least uniform one.
                EXPECT_EQ(static_cast<int>(path.size()) - 1,
                          VelquinTest::LeastUniformCount(segment, c.tolerance, 256));
            }
            at = k < end ? k : end;
        }
        EXPECT_EQ(at, end) << "contour " << ci << " has points beyond its segments";
        first = end;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HandDrawn, Flatten,
    ::testing::Values(
        // |P0 - 2 P1 + P2| = 256: n = ceil(sqrt(256 / 4)) = 8 at 1, 4 at 4.
        FlattenCase{"QuadraticArc", {{0, 0, kOn}, {64, 128, kConic}, {128, 0, kOn}}, {2}, 1.0,
                    {9}, 2},
        FlattenCase{"QuadraticArcCoarse", {{0, 0, kOn}, {64, 128, kConic}, {128, 0, kOn}}, {2},
                    4.0, {5}, 2},
        // Wang's bound gives 12; the pieces' own test allows 10, the least
        // uniform count.
        FlattenCase{"CubicArc",
                    {{0, 0, kOn}, {0, 128, kCubic}, {128, 128, kCubic}, {128, 0, kOn}}, {3},
                    1.0, {11}, 2},
        // Four quadratics of |D| = 640 sqrt 2: 16 chords each.
        FlattenCase{"CircleOfFourQuadratics", kCircle, {7}, 1.0, {64}, 4},
        // Only control points: FreeType implies the four on-curve midpoints.
        FlattenCase{"CircleOfControlPoints",
                    {{640, 640, kConic}, {-640, 640, kConic}, {-640, -640, kConic},
                     {640, -640, kConic}},
                    {3}, 1.0, {64}, 4},
        // Starts at a control point: the walk starts at the last point.
        FlattenCase{"StartsOffCurve", {{64, 128, kConic}, {128, 0, kOn}, {0, 0, kOn}}, {2}, 1.0,
                    {9}, 2},
        FlattenCase{"OnePoint", {{32, 32, kOn}}, {0}, 1.0, {1}, 1},
        FlattenCase{"ZeroArea", {{0, 0, kOn}, {64, 0, kOn}, {128, 0, kOn}}, {2}, 1.0, {3}, 3},
        FlattenCase{"SquareNotClosedTwice",
                    {{0, 0, kOn}, {0, 64, kOn}, {64, 64, kOn}, {64, 0, kOn}}, {3}, 1.0, {4}, 4},
        FlattenCase{"CircleAndOnePoint",
                    {{640, 0, kOn}, {640, 640, kConic}, {0, 640, kOn}, {-640, 640, kConic},
                     {-640, 0, kOn}, {-640, -640, kConic}, {0, -640, kOn}, {640, -640, kConic},
                     {1000, 1000, kOn}},
                    {7, 8}, 1.0, {64, 65}, 5}),
    [](const ::testing::TestParamInfo<FlattenCase>& info) { return info.param.name; });

TEST(FlattenOutline, RejectsToleranceThatIsNotPositiveAndFinite)
{
    HandOutline hand(kCircle, {7});
    FlatOutline flat;
    for (double tolerance : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(FlattenOutline(hand.outline, tolerance, flat), std::invalid_argument)
            << tolerance;
    }
}

// With end halvings, a curve of n steps gets its first and last step cut
// into 1/2, 1/4, ... of a step: every point on the curve at exactly those
// parameters, also for a quadratic that one chord would do.
TEST(FlattenOutline, EndHalvingsCutTheEndStepsFiner)
{
    struct Case {
        const char* name;
        std::vector<SourcePoint> points;
        double tolerance;
        int steps; // without halvings
    };
    const std::vector<Case> cases = {
        {"QuadraticArc", {{0, 0, kOn}, {64, 128, kConic}, {128, 0, kOn}}, 1.0, 8},
        {"QuadraticOfOneChord", {{0, 0, kOn}, {64, 128, kConic}, {128, 0, kOn}}, 64.0, 1},
        {"CubicArc", {{0, 0, kOn}, {0, 128, kCubic}, {128, 128, kCubic}, {128, 0, kOn}}, 1.0, 10},
    };
    constexpr int kHalvings = 3;
    for (const Case& c : cases) {
        HandOutline hand(c.points, {static_cast<short>(c.points.size() - 1)});
        const auto contours = CurveContours(hand.outline);
        ASSERT_EQ(contours.size(), 1u);
        const CurveSegment& curve = contours[0].segments[0];
        std::vector<double> expected{0.0};
        const double step = 1.0 / c.steps;
        for (int m = kHalvings; m >= 1; --m) expected.push_back(std::ldexp(step, -m));
        for (int k = 1; k < c.steps; ++k) expected.push_back(k * step);
        for (int m = c.steps == 1 ? 2 : 1; m <= kHalvings; ++m)
            expected.push_back(1.0 - std::ldexp(step, -m));
        expected.push_back(1.0);
        FlatOutline flat;
        FlattenOutline(hand.outline, c.tolerance, flat, kHalvings);
        // The closing line back to the start adds no point.
        ASSERT_EQ(flat.points.size(), expected.size()) << c.name;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const XY exact = curve.At(expected[k]);
            EXPECT_NEAR(flat.points[k].x, exact.x, 1e-9) << c.name << " point " << k;
            EXPECT_NEAR(flat.points[k].y, exact.y, 1e-9) << c.name << " point " << k;
            EXPECT_EQ(flat.onCurve[k], k == 0 || k + 1 == expected.size()) << c.name << " point " << k;
        }
        FlattenOutline(hand.outline, c.tolerance, flat);
        EXPECT_EQ(flat.points.size(), static_cast<std::size_t>(c.steps) + 1) << c.name;
    }
    HandOutline hand(kCircle, {7});
    FlatOutline flat;
    EXPECT_THROW(FlattenOutline(hand.outline, 1.0, flat, -1), std::invalid_argument);
}

TEST(FlattenOutline, RejectsOutlinesFreeTypeCannotWalk)
{
    FlatOutline flat;
    HandOutline startsAtCubic({{0, 128, kCubic}, {128, 128, kCubic}, {128, 0, kOn}}, {2});
    EXPECT_THROW(FlattenOutline(startsAtCubic.outline, 1.0, flat), std::runtime_error);
    HandOutline endsOutOfOrder({{0, 0, kOn}, {64, 0, kOn}, {64, 64, kOn}, {0, 64, kOn}}, {3, 1});
    EXPECT_THROW(FlattenOutline(endsOutOfOrder.outline, 1.0, flat), std::runtime_error);
}

// The segment ends FT_Outline_Decompose gives for an outline, per contour,
// each contour's closing return to its start dropped as FlattenOutline
// drops it; false where FreeType refuses the outline.
bool FreeTypeSegmentEnds(const FT_Outline& outline, std::vector<std::vector<FT_Vector>>& ends)
{
    ends.clear();
    auto add = [](const FT_Vector* to, void* user) {
        static_cast<std::vector<std::vector<FT_Vector>>*>(user)->back().push_back(*to);
        return 0;
    };
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        static_cast<std::vector<std::vector<FT_Vector>>*>(user)->emplace_back(1, *to);
        return 0;
    };
    funcs.line_to = add;
    funcs.conic_to = [](const FT_Vector*, const FT_Vector* to, void* user) {
        static_cast<std::vector<std::vector<FT_Vector>>*>(user)->back().push_back(*to);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) {
        static_cast<std::vector<std::vector<FT_Vector>>*>(user)->back().push_back(*to);
        return 0;
    };
    if (FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &ends) != 0) {
        return false;
    }
    for (std::vector<FT_Vector>& contour : ends) {
        if (contour.size() > 1 && contour.back().x == contour.front().x &&
            contour.back().y == contour.front().y) {
            contour.pop_back();
        }
    }
    return true;
}

// The flattening walks outlines as FreeType does: over random contours of
// every tag (the fourth, 3, included: FreeType takes it for a cubic control
// point except at a contour's start), with odd and negative coordinates for
// the implied midpoints' integer halving, the same segment ends in the same
// contours, and the same outlines refused.
TEST(FlattenOutline, WalksSegmentsAsFreeTypeDoes)
{
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> coordinate(-301, 301);
    std::uniform_int_distribution<int> tag(0, 3);
    std::uniform_int_distribution<int> contourSize(1, 7);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<SourcePoint> source;
        std::vector<short> ends;
        const int contours = 1 + round % 3;
        for (int c = 0; c < contours; ++c) {
            const int size = contourSize(random);
            for (int k = 0; k < size; ++k) {
                // Mostly on-curve and conic points, as in real outlines.
                const int t = tag(random);
                const char kind = t == 3 ? (round % 5 == 0 ? char{3} : kOn) : static_cast<char>(t);
                source.push_back(SourcePoint{coordinate(random), coordinate(random), kind});
            }
            ends.push_back(static_cast<short>(source.size() - 1));
        }
        HandOutline hand(source, ends);
        std::vector<std::vector<FT_Vector>> expected;
        const bool walks = FreeTypeSegmentEnds(hand.outline, expected);
        FlatOutline flat;
        if (!walks) {
            ++refused;
            EXPECT_THROW(FlattenOutline(hand.outline, 4.0, flat), std::runtime_error) << round;
            continue;
        }
        ASSERT_NO_THROW(FlattenOutline(hand.outline, 4.0, flat)) << round;
        ASSERT_EQ(flat.contourEnds.size(), expected.size()) << round;
        std::size_t first = 0;
        for (std::size_t c = 0; c < expected.size(); ++c) {
            std::vector<FT_Vector> got;
            for (std::size_t k = first; k < flat.contourEnds[c]; ++k) {
                if (flat.onCurve[k]) {
                    got.push_back(FT_Vector{static_cast<FT_Pos>(flat.points[k].x),
                                            static_cast<FT_Pos>(flat.points[k].y)});
                }
            }
            ASSERT_EQ(got.size(), expected[c].size()) << round << " contour " << c;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].x, expected[c][k].x) << round << " contour " << c << " end " << k;
                EXPECT_EQ(got[k].y, expected[c][k].y) << round << " contour " << c << " end " << k;
            }
            first = flat.contourEnds[c];
        }
    }
    // Both kinds of outline were met.
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 2900);
}

TEST(FlattenOutline, ReplacesItsOutput)
{
    HandOutline circle(kCircle, {7});
    HandOutline point({{5, 5, kOn}}, {0});
    FlatOutline flat;
    FlattenOutline(circle.outline, 1.0, flat);
    FlattenOutline(point.outline, 1.0, flat);
    EXPECT_EQ(flat.points.size(), 1u);
    EXPECT_EQ(flat.onCurve.size(), 1u);
    EXPECT_EQ(flat.contourEnds, std::vector<std::size_t>{1});
}

TEST(FlattenOutline, EmptyOutline)
{
    HandOutline none({}, {});
    FlatOutline flat;
    FlattenOutline(none.outline, 1.0, flat);
    EXPECT_TRUE(flat.points.empty());
    EXPECT_TRUE(flat.contourEnds.empty());
}

// Cubics: never more chords than Wang's bound, and within a tenth of the
// least uniform count over a spread of shapes (arcs, S curves, a near cusp,
// a line with uneven speed) and tolerances. The near cusp at the coarsest
// tolerance is where the guaranteed test is loosest (9 chords for 5).
TEST(FlattenOutline, CubicCountsNearTheLeastUniformCount)
{
    const std::vector<std::vector<SourcePoint>> shapes = {
        {{0, 0, kOn}, {0, 128, kCubic}, {128, 128, kCubic}, {128, 0, kOn}},
        {{0, 0, kOn}, {300, 500, kCubic}, {-200, 400, kCubic}, {600, 0, kOn}},
        {{0, 0, kOn}, {1000, 0, kCubic}, {0, 1000, kCubic}, {1000, 1000, kOn}},
        {{0, 0, kOn}, {50, 2000, kCubic}, {60, -1500, kCubic}, {100, 0, kOn}},
        {{0, 0, kOn}, {10, 10, kCubic}, {20, 20, kCubic}, {3000, 30, kOn}},
    };
    int ours = 0, least = 0;
    for (double tolerance : {1.0, 4.0, 16.0}) {
        for (const auto& shape : shapes) {
            HandOutline hand(shape, {3});
            FlatOutline flat;
            FlattenOutline(hand.outline, tolerance, flat);
            const auto contours = CurveContours(hand.outline);
            const CurveSegment& cubic = contours.at(0).segments.at(0);
            std::vector<XY> path;
            for (const FlatPoint& p : flat.points) {
                path.push_back(XY{p.x, p.y});
            }
            EXPECT_LE(VelquinTest::TwoWayDistance(cubic, path, 2048), tolerance * (1 + 1e-9));
            const int count = static_cast<int>(flat.points.size()) - 1;
            const XY a = cubic.p[0], b = cubic.p[1], c = cubic.p[2], d = cubic.p[3];
            const double m = std::max(std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y),
                                      std::hypot(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
            EXPECT_LE(count, std::max(1, static_cast<int>(std::ceil(std::sqrt(0.75 * m / tolerance)))));
            ours += count;
            least += VelquinTest::LeastUniformCount(cubic, tolerance, 256);
        }
    }
    EXPECT_LE(ours, 1.10 * least);
}

} // namespace
