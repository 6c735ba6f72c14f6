// The hole-point search's room along segment normals, read through bands,
// against the scan of every segment, for the normals of every segment of
// every character of real fonts: the distances must agree bit for bit, since
// they place the hole points and so decide which regions the triangulator
// carves.
#include "mesh/BandIndex.h"
#include "mesh/OutlineCleaning.h"
#include "mesh/RayClearance.h"

#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "CharacterMap.h"
#include "HandOutline.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Velquin;

namespace {

// Segment ends of a cleaned outline, in the order of its segments.
std::vector<SegmentEnds> EndsOf(const CleanedOutline& cleaned)
{
    const SegmentView segments(cleaned.input);
    std::vector<SegmentEnds> ends(segments.Count());
    for (std::size_t s = 0; s < ends.size(); ++s) {
        ends[s] = {segments.From(s), segments.To(s)};
    }
    return ends;
}

// Tallies the rays whose banded distances break the contract: each distance
// whose half is above bestRoom equals the full scan's, bit for bit; each one
// that the full scan finds within 2 bestRoom is found within it too.
class Comparison {
public:
    void Outline(const std::string& name, const GlyphOutline& outline)
    {
        CleanedOutline cleaned;
        CleanOutline(outline.edges, outline.contourRanges, cleaned);
        if (!cleaned.triangulable) {
            return;
        }
        const std::vector<SegmentEnds> ends = EndsOf(cleaned);
        // Bands for every outline, also the small ones that the search scans
        // whole, so that the walk over the bands meets many shapes.
        const BandIndex bands(ends.size(), 256, [&](std::size_t s) {
            return std::make_pair(std::min(ends[s].a.y, ends[s].b.y), std::max(ends[s].a.y, ends[s].b.y));
        });
        const SegmentRays everySegment(ends.data(), ends.size(), nullptr);
        const SegmentRays banded(ends.data(), ends.size(), &bands);
        for (std::size_t s = 0; s < ends.size(); ++s) {
            for (const double side : {1.0, -1.0}) {
                const NormalRay ray = NormalRayOf(ends[s], side);
                // At bestRoom 0 no distance is cut short: the exact nearest.
                const RayClearance exact = everySegment.Clearance(ray, s, 0.0);
                ++rays_;
                const double shorter = std::min(exact.forward, exact.backward);
                for (const double bestRoom :
                     {0.0, 0.5 * exact.forward, 0.5 * exact.backward, 0.25 * shorter, 0.75 * shorter}) {
                    if (!std::isfinite(bestRoom)) {
                        continue;
                    }
                    const RayClearance got = banded.Clearance(ray, s, bestRoom);
                    if (!Agrees(exact.forward, got.forward, bestRoom) ||
                        !Agrees(exact.backward, got.backward, bestRoom)) {
                        Report(name, s, side, bestRoom, exact, got);
                    }
                }
            }
        }
    }

    std::size_t Rays() const { return rays_; }
    std::size_t Mismatches() const { return mismatches_; }
    std::string Reports() const { return reports_.str(); }

private:
    static bool Agrees(double exact, double got, double bestRoom)
    {
        if (exact * 0.5 > bestRoom) {
            return got == exact;
        }
        return got * 0.5 <= bestRoom;
    }

    void Report(const std::string& name, std::size_t s, double side, double bestRoom, const RayClearance& exact,
                const RayClearance& got)
    {
        if (++mismatches_ > 10) {
            return;
        }
        char line[256];
        std::snprintf(line, sizeof line, "  %s segment %zu side %+g bestRoom %a: forward %a / %a, backward %a / %a\n",
                      name.c_str(), s, side, bestRoom, exact.forward, got.forward, exact.backward, got.backward);
        reports_ << line;
    }

    std::size_t rays_ = 0;
    std::size_t mismatches_ = 0;
    std::ostringstream reports_;
};

struct FontCase {
    const char* name;
    const char* path;
    // The code points to compare; none: every one the character map holds.
    std::vector<char32_t> codePoints;
};

void PrintTo(const FontCase& font, std::ostream* os) { *os << font.name; }

class RayClearanceEveryCharacter : public testing::TestWithParam<FontCase> {};

TEST_P(RayClearanceEveryCharacter, BandedDistancesEqualTheScanOfEverySegment)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    std::vector<char32_t> codePoints = font.codePoints;
    if (codePoints.empty()) {
        const VelquinTest::ReferenceFace reference(font.path, 0, 48);
        ASSERT_NE(reference.face, nullptr);
        for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
            codePoints.push_back(static_cast<char32_t>(mapped.code));
        }
    }
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> face = library.CreateFontFT(font.path, 0, 48);
    ASSERT_TRUE(face);

    Comparison comparison;
    for (const char32_t codePoint : codePoints) {
        char name[32];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        // The control polygon and the flattened curves: both reach the mesh.
        std::shared_ptr<VFontChar> records[2];
        try {
            records[0] = face->Decompose(static_cast<wchar_t>(codePoint));
            records[1] = face->DecomposeSmooth(codePoint, 0.25f);
        } catch (const std::wstring&) {
            continue; // not an outline glyph
        }
        for (const std::shared_ptr<VFontChar>& record : records) {
            if (record && record->outline && !record->outline->points.empty()) {
                comparison.Outline(name, *record->outline);
            }
        }
    }
    EXPECT_GT(comparison.Rays(), 0u);
    EXPECT_EQ(comparison.Mismatches(), 0u) << "of " << comparison.Rays() << " rays:\n" << comparison.Reports();
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, RayClearanceEveryCharacter,
    testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, {}},
                    FontCase{"TexGyreHerosCff", VelquinTest::kTexGyreHeros, {}},
                    FontCase{"InterVariable", VelquinTest::kInterVariable, {}},
                    // Glyphs of hundreds of contours and thousands of points.
                    FontCase{"AegeanU0FFFF3", VelquinTest::kAegean, {0xFFFF3}},
                    FontCase{"CretanU0F23F8", VelquinTest::kCretan, {0xF23F8}}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// Rays along the bands' axis, across it and askew, from segments in one band
// to segments many bands away, and long segments that lie in many bands: one
// outline of many small squares that the rays from a long diagonal bar meet.
TEST(RayClearance, BandedDistancesEqualTheScanOfEverySegmentOnAGrid)
{
    VelquinTest::HandOutline outline;
    outline.Contour(1, {0, 0, 4096, 0, 4096, 4096, 0, 4096});
    outline.Contour(1, {100, 300, 300, 100, 4000, 3800, 3800, 4000});
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 24; ++column) {
            const float x = 64.0f + 160.0f * static_cast<float>(column);
            const float y = 64.0f + 160.0f * static_cast<float>(row) + 3.0f * static_cast<float>(column);
            outline.Contour(0, {x, y, x, y + 40, x + 40, y + 40 + 7, x + 40, y});
        }
    }
    Comparison comparison;
    comparison.Outline("grid", outline);
    EXPECT_GT(comparison.Rays(), 0u);
    EXPECT_EQ(comparison.Mismatches(), 0u) << "of " << comparison.Rays() << " rays:\n" << comparison.Reports();
}

// A segment on the line of a ray, far along it, that the ray is nearly
// parallel to: the arithmetic of the scan meets it by rounding at 1024 units
// though it begins 1280 away (the ray's direction is (-0.8, 0.6) rounded,
// the segment's exactly (-4, 3), and the ray starts within 1e-13 of the
// segment's line). Between the two lies a triangle that the ray meets at
// 1086, and small triangles to the side make bands fine enough that the
// segment lies beyond that meeting's band: the bands alone would miss it.
TEST(RayClearance, ASegmentOnTheRaysLineThatRoundingMeetsNearerIsFoundThroughTheBandsToo)
{
    const float e = std::ldexp(1.0f, -45);
    VelquinTest::HandOutline outline;
    outline.Contour(1, {0, 0, 6 * e, 8 * e, 12 * e, 0});
    outline.Contour(1, {-1024, 768, -1028, 771, -1028, 790});
    outline.Contour(1, {-900, 660, -860, 660, -880, 640});
    for (int k = 0; k < 100; ++k) {
        const float y = 10.0f * static_cast<float>(k);
        outline.Contour(1, {3000, y, 3010, y, 3005, y + 5});
    }
    CleanedOutline cleaned;
    CleanOutline(outline.edges, outline.contourRanges, cleaned);
    ASSERT_TRUE(cleaned.triangulable);
    const std::vector<SegmentEnds> ends = EndsOf(cleaned);
    ASSERT_EQ(ends[0].b.x, 6 * e);
    const RayClearance exact =
        SegmentRays(ends.data(), ends.size(), nullptr).Clearance(NormalRayOf(ends[0], 1.0), 0, 0.0);
    ASSERT_EQ(exact.forward, 1024.0) << "the rounding that this case is about did not happen";

    Comparison comparison;
    comparison.Outline("on the ray's line", outline);
    EXPECT_EQ(comparison.Mismatches(), 0u) << "of " << comparison.Rays() << " rays:\n" << comparison.Reports();
}

} // namespace
