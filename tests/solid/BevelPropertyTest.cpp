// Every character of a TrueType, a CFF and a variable font (whose contours
// overlap) made a bevelled solid at no bevel, a small one and one wider than
// the thinnest stems, and checked: closed by positions, unit normals, each
// half facing out along z and covering the filled area exactly once (so that
// neither half can cross itself, and the walls stand on the region's
// boundary between them), and a positive volume. Then the stitching of a
// band between two rings, on hand-made rings: it covers the band exactly
// once, or refuses.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "solid/Bevel.h"

#include "BevelTestSupport.h"
#include "CharacterMap.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Velquin;

namespace {

struct SweepCase {
    const char* name;
    const char* path;
    float bevelWidth; // pixels
};

void PrintTo(const SweepCase& sweep, std::ostream* os) { *os << sweep.name; }

constexpr int kPixelSize = 24;
constexpr float kTolerance = 0.25f;

class BevelEveryCharacter : public testing::TestWithParam<SweepCase> {};

TEST_P(BevelEveryCharacter, IsClosedAndEachHalfAHeightField)
{
    const SweepCase& sweep = GetParam();
    VELQUIN_REQUIRE_FONT(sweep.path);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(sweep.path, 0, kPixelSize);
    ASSERT_TRUE(face);
    const VelquinTest::ReferenceFace reference(sweep.path, 0, kPixelSize);
    ASSERT_NE(reference.face, nullptr);

    // Output units are pixels; the solid a quarter of the size deep, each
    // bevel reaching a quarter of the way.
    VSolidStyle style;
    style.depth = kPixelSize / 4.0f;
    style.bevelWidth = sweep.bevelWidth;
    style.bevelDepth = sweep.bevelWidth > 0.0f ? style.depth / 4.0f : 0.0f;
    std::size_t solids = 0, failed = 0, touching = 0;
    std::ostringstream failures;
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        std::shared_ptr<VFontChar> record;
        try {
            record = face->DecomposeSmooth(mapped.code, kTolerance);
        } catch (const std::wstring&) {
            continue; // not an outline glyph
        }
        if (!record || !record->outline || record->outline->points.empty()) {
            continue;
        }
        const VelquinTest::BevelCheck check = VelquinTest::CheckBevelledSolid(record, 64.0f, style);
        solids += check.mesh.positions.size() > 1 ? 1 : 0;
        touching += check.edgesRunTwice > 0 ? 1 : 0;
        if (!check.problem.empty() && ++failed <= 10) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(mapped.code));
            failures << "  " << code << ": " << check.problem << "\n";
        }
    }
    std::printf("%s: %zu solids, %zu with edges run along twice (regions touching)\n", sweep.name, solids, touching);
    EXPECT_GT(solids, 0u);
    EXPECT_EQ(failed, 0u) << "of " << solids << " solids:\n" << failures.str();
}

// A small bevel: a tenth of a pixel at 24 px. A wide one: 1.5 pixels, more
// than half of every font's hairlines and thin stems at 24 px (Termes's
// hairlines are about a pixel, DejaVu Sans's stems about 2.5).
INSTANTIATE_TEST_SUITE_P(
    Fonts, BevelEveryCharacter,
    testing::Values(SweepCase{"DejaVuSansNoBevel", VelquinTest::kDejaVuSans, 0.0f},
                    SweepCase{"DejaVuSansSmall", VelquinTest::kDejaVuSans, 0.1f},
                    SweepCase{"DejaVuSansWide", VelquinTest::kDejaVuSans, 1.5f},
                    SweepCase{"TermesNoBevel", VelquinTest::kTexGyreTermes, 0.0f},
                    SweepCase{"TermesSmall", VelquinTest::kTexGyreTermes, 0.1f},
                    SweepCase{"TermesWide", VelquinTest::kTexGyreTermes, 1.5f},
                    SweepCase{"InterNoBevel", VelquinTest::kInterVariable, 0.0f},
                    SweepCase{"InterSmall", VelquinTest::kInterVariable, 0.1f},
                    SweepCase{"InterWide", VelquinTest::kInterVariable, 1.5f}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// Rings as GridPaths: each path's points x, y.
GridPaths Ring(std::initializer_list<std::vector<std::int64_t>> paths)
{
    GridPaths ring;
    for (const std::vector<std::int64_t>& path : paths) {
        ring.xy.insert(ring.xy.end(), path.begin(), path.end());
        ring.begin.push_back(static_cast<std::uint32_t>(ring.PointCount()));
    }
    return ring;
}

// Twice the signed area of a ring's region.
double DoubledArea(const GridPaths& ring)
{
    double area = 0.0;
    for (std::size_t p = 0; p < ring.PathCount(); ++p) {
        for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
            const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
            area += double(ring.xy[2 * a]) * double(ring.xy[2 * b + 1]) -
                    double(ring.xy[2 * b]) * double(ring.xy[2 * a + 1]);
        }
    }
    return area;
}

struct StitchCase {
    const char* name;
    GridPaths outer, inner;
    bool stitched;
};

void PrintTo(const StitchCase& stitch, std::ostream* os)
{
    *os << stitch.name;
}

class BevelStitch : public testing::TestWithParam<StitchCase> {};

// Where it stitches, every triangle turns counter-clockwise, each ring
// edge is a triangle's edge once (outer's forward, inner's backward) and
// the triangles' areas sum to the band's; where it refuses, the triangles
// are as they were.
TEST_P(BevelStitch, CoversTheBandOnceOrRefuses)
{
    const StitchCase& stitch = GetParam();
    std::vector<RingPoint> triangles{{0, 0}, {0, 1}, {1, 0}}; // one there before
    const bool stitched = StitchBand(stitch.outer, stitch.inner, triangles);
    ASSERT_EQ(stitched, stitch.stitched);
    if (!stitched) {
        ASSERT_EQ(triangles.size(), 3u);
        return;
    }
    auto at = [&](const RingPoint& c) {
        return &(c.ring == 0 ? stitch.outer : stitch.inner).xy[2 * c.point];
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> edges; // (ring, point) to (ring, point): runs
    auto key = [](const RingPoint& c) { return (std::uint64_t(c.ring) << 32) | c.point; };
    double area = 0.0;
    for (std::size_t t = 3; t < triangles.size(); t += 3) {
        const std::int64_t *a = at(triangles[t]), *b = at(triangles[t + 1]), *c = at(triangles[t + 2]);
        const double doubled =
            double(b[0] - a[0]) * double(c[1] - a[1]) - double(b[1] - a[1]) * double(c[0] - a[0]);
        EXPECT_GT(doubled, 0.0) << "triangle " << t / 3;
        area += doubled;
        for (int e = 0; e < 3; ++e) {
            ++edges[std::make_pair(key(triangles[t + e]), key(triangles[t + (e + 1) % 3]))];
        }
    }
    EXPECT_EQ(area, DoubledArea(stitch.outer) - DoubledArea(stitch.inner));
    for (int r = 0; r < 2; ++r) {
        const GridPaths& ring = r == 0 ? stitch.outer : stitch.inner;
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
                const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
                const RingPoint from{std::uint32_t(r), r == 0 ? a : b}, to{std::uint32_t(r), r == 0 ? b : a};
                const auto edge = std::make_pair(key(from), key(to));
                EXPECT_EQ(edges[edge], 1) << "ring " << r << " edge " << a;
                edges.erase(edge);
            }
        }
    }
    // Every other edge is a diagonal, run once each way.
    for (const auto& edge : edges) {
        const auto back = edges.find(std::make_pair(edge.first.second, edge.first.first));
        EXPECT_TRUE(edge.second == 1 && back != edges.end() && back->second == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, BevelStitch,
    testing::Values(
        // Squares, the inner one with twice the points.
        StitchCase{"Square", Ring({{0, 0, 100, 0, 100, 100, 0, 100}}),
                   Ring({{10, 10, 50, 10, 90, 10, 90, 50, 90, 90, 50, 90, 10, 90, 10, 50}}), true},
        // A square with a square hole: the hole grows as the outside
        // shrinks; the inner ring lists its paths the other way round.
        StitchCase{
            "SquareWithHole", Ring({{0, 0, 100, 0, 100, 100, 0, 100}, {40, 40, 40, 60, 60, 60, 60, 40}}),
            Ring({{30, 30, 30, 50, 30, 70, 50, 70, 70, 70, 70, 30}, {10, 10, 90, 10, 90, 90, 10, 90}}), true},
        // An inner ring whose corners reach out of the outer one, within
        // its box: never a cover.
        StitchCase{"Crossing", Ring({{50, 0, 100, 50, 50, 100, 0, 50}}),
                   Ring({{20, 20, 80, 20, 80, 80, 20, 80}}), false},
        // The inner ring split in two: no partner each way.
        StitchCase{"Split", Ring({{0, 0, 100, 0, 100, 100, 0, 100}}),
                   Ring({{10, 10, 40, 10, 40, 90, 10, 90}, {60, 10, 90, 10, 90, 90, 60, 90}}), false},
        // A ring turned the wrong way round.
        StitchCase{"TurnedOver", Ring({{0, 0, 100, 0, 100, 100, 0, 100}}),
                   Ring({{10, 10, 10, 90, 90, 90, 90, 10}}), false}),
    [](const testing::TestParamInfo<StitchCase>& info) { return std::string(info.param.name); });

} // namespace
