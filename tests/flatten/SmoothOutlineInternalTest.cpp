// Smooth outlines against FreeType's exact curves: fixture glyphs with known
// chord counts, every character of real fonts, the cache and the errors.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "CurveReference.h"
#include "MeshTestSupport.h"
#include "ReferenceFace.h"
#include "CharacterMap.h"
#include "TestFonts.h"
#include "flatten/OutlineFlattening.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinTest::CurveSegment;
using VelquinTest::XY;

namespace {

constexpr int kFixtureSize = 16; // 1024 units per em: 26.6 units are font units

std::string Hex(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// What a smooth record is measured by against FreeType's outline of the
// same glyph at the same size.
struct CurveComparison {
    std::string problem;     // empty when every check passed
    double worst = 0.0;      // largest two-way distance of a curve and its chords, 26.6 units
    long points = 0;         // the record's points
    long leastPoints = 0;    // the least per-segment uniform count, summed
    double perimeter = 0.0;  // of the record's contours, 26.6 units
    double curvedArea = 0.0; // |sum of the exact contours' signed areas|, square 26.6 units
};

// Walks each contour's exact segments along the record's points: every
// segment ends at a record point equal to its end (so every on-curve point
// is there, in order), lines add no point, and the chords between a curve's
// ends stay within toleranceUnits of it both ways. With leastToleranceUnits
// above 0, sums the least uniform counts for that tolerance.
CurveComparison CompareWithCurves(const GlyphOutline& record, const FT_Outline& outline,
                                  double toleranceUnits, double leastToleranceUnits)
{
    CurveComparison result;
    std::ostringstream problem;
    const auto contours = VelquinTest::CurveContours(outline);
    if (contours.size() != record.contourKinds.size() ||
        record.contourRanges.size() != 2 * contours.size() ||
        record.edges.size() != record.points.size()) {
        problem << contours.size() << " contours, record has " << record.contourKinds.size()
                << " kinds, " << record.contourRanges.size() << " range ends";
        result.problem = problem.str();
        return result;
    }
    result.points = static_cast<long>(record.points.size());
    double signedArea = 0.0;
    for (std::size_t c = 0; c < contours.size() && problem.str().empty(); ++c) {
        const auto from = static_cast<std::size_t>(record.contourRanges[2 * c]);
        const auto to = static_cast<std::size_t>(record.contourRanges[2 * c + 1]);
        const std::size_t count = to - from + 1;
        auto point = [&](std::size_t i) {
            const vqk::Vector2& p = record.points[from + (i == count ? 0 : i)];
            return XY{p.x, p.y};
        };
        for (std::size_t k = from; k <= to; ++k) {
            const GlyphEdge& e = record.edges[k];
            const vqk::Vector2& next = record.points[k == to ? from : k + 1];
            if (!(e.start.x == record.points[k].x && e.start.y == record.points[k].y &&
                  e.end.x == next.x && e.end.y == next.y)) {
                problem << "edge " << k << " does not join its points";
            }
            result.perimeter += VelquinTest::Length(double(next.x) - e.start.x, double(next.y) - e.start.y);
        }
        if (point(0).x != contours[c].start.x || point(0).y != contours[c].start.y) {
            problem << "contour " << c << " does not start at FreeType's start";
            break;
        }
        std::size_t at = 0;
        const auto& segments = contours[c].segments;
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const CurveSegment& segment = segments[s];
            signedArea += VelquinTest::DoubledSweptArea(segment);
            const XY end = segment.End();
            std::size_t j = at + 1;
            if (s + 1 == segments.size()) {
                j = count;
            } else {
                while (j < count && !(point(j).x == end.x && point(j).y == end.y)) {
                    ++j;
                }
            }
            if (j > count || !(point(j).x == end.x && point(j).y == end.y)) {
                problem << "contour " << c << ": segment " << s << " end (" << end.x << ", "
                        << end.y << ") missing";
                break;
            }
            if (segment.degree == 1 && j != at + 1 && !(s + 1 == segments.size() && j == at)) {
                problem << "contour " << c << ": line " << s << " has points along it";
                break;
            }
            if (segment.degree > 1) {
                std::vector<XY> path;
                for (std::size_t i = at; i <= j; ++i) {
                    path.push_back(point(i));
                }
                const double distance = VelquinTest::LocalTwoWayDistance(segment, path);
                result.worst = std::max(result.worst, distance);
                if (!(distance <= toleranceUnits + 1e-6)) {
                    problem << "contour " << c << ": curve " << s << " is " << distance
                            << " units from its chords";
                    break;
                }
            }
            if (leastToleranceUnits > 0.0) {
                result.leastPoints +=
                    VelquinTest::LeastUniformCount(segment, leastToleranceUnits, 16);
            }
            at = j;
        }
        if (problem.str().empty() && at != count && !(count == 1 && at == 0)) {
            problem << "contour " << c << " has " << count - at << " points beyond its segments";
        }
    }
    result.curvedArea = std::fabs(signedArea) / 2.0;
    result.problem = problem.str();
    return result;
}

double MeshArea(const std::shared_ptr<VFontChar>& record)
{
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    if (!VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices)) {
        return 0.0;
    }
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const vqk::Vector3& a = vertices[indices[t]];
        const vqk::Vector3& b = vertices[indices[t + 1]];
        const vqk::Vector3& c = vertices[indices[t + 2]];
        area += 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) -
                       (double(c.x) - a.x) * (double(b.y) - a.y));
    }
    return area;
}

// The non-zero area of FreeType's outline with curves exact to within
// fineUnits: of a flattening that fine, whose area is within fineUnits times
// its perimeter of the curves'.
double FineNonZeroArea(const FT_Outline& outline, double fineUnits)
{
    FlatOutline flat;
    FlattenOutline(outline, fineUnits, flat);
    VelquinTest::HandOutline hand;
    std::size_t first = 0;
    for (const std::size_t end : flat.contourEnds) {
        std::vector<float> coordinates;
        for (std::size_t k = first; k < end; ++k) {
            coordinates.push_back(static_cast<float>(flat.points[k].x));
            coordinates.push_back(static_cast<float>(flat.points[k].y));
        }
        hand.Contour(1, coordinates);
        first = end;
    }
    return VelquinTest::NonZeroWindingArea(hand);
}

// ---------------------------------------------------------------------------
// Fixture glyphs

struct FixtureCase {
    const char* name;
    const char* font;
    char32_t code;
    float tolerance; // pixels
    std::vector<int> contourPoints;
    std::vector<int> kinds;
};

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmoothFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SmoothFixture, ChordCountsAndDistances)
{
    const FixtureCase& c = GetParam();
    const std::string path = VelquinTest::Fixture(c.font);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(path.c_str(), 0, kFixtureSize);
    ASSERT_NE(font, nullptr);
    const std::shared_ptr<VFontChar> record = font->DecomposeSmooth(c.code, c.tolerance);
    ASSERT_NE(record, nullptr);
    const GlyphOutline& outline = *record->outline;

    std::vector<int> contourPoints, kinds;
    for (std::size_t k = 0; k < outline.contourKinds.size(); ++k) {
        contourPoints.push_back(outline.contourRanges[2 * k + 1] - outline.contourRanges[2 * k] + 1);
        kinds.push_back(outline.contourKinds[k]);
    }
    EXPECT_EQ(contourPoints, c.contourPoints);
    EXPECT_EQ(kinds, c.kinds);

    VelquinTest::ReferenceFace reference(path.c_str(), kFixtureSize, kFixtureSize);
    ASSERT_EQ(FT_Load_Glyph(reference.face, FT_Get_Char_Index(reference.face, c.code),
                            FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
              0);
    const FT_GlyphSlot slot = reference.face->glyph;
    const double tolerance = std::max(64.0 * c.tolerance, 1.0); // no finer than one unit
    const CurveComparison comparison =
        CompareWithCurves(outline, slot->outline, tolerance + 1.0, tolerance);
    EXPECT_EQ(comparison.problem, "");
    // Never below the least uniform count. (The quadratics' bound is the
    // least for the distance along the parameter; measured from the chord,
    // fewer pieces of an arc can do, as in the ring's inner circle.)
    EXPECT_GE(comparison.points, comparison.leastPoints);

    // No control point that lies off the curve is a corner.
    for (int k = 0; k < slot->outline.n_points; ++k) {
        if (FT_CURVE_TAG(slot->outline.tags[k]) == FT_CURVE_TAG_ON) {
            continue;
        }
        for (const vqk::Vector2& p : outline.points) {
            EXPECT_FALSE(p.x == slot->outline.points[k].x && p.y == slot->outline.points[k].y)
                << "control point " << k;
        }
    }
    EXPECT_EQ(record->metrics->GetHorizontalAdvance(), static_cast<float>(slot->metrics.horiAdvance));
    EXPECT_EQ(record->metrics->GetWidth(), static_cast<float>(slot->metrics.width));
}

// Counts at 16 px, where 26.6 units are font units. A quadratic of second
// difference D gets ceil(sqrt(|D| / (4 tol))) chords: for the ring's circles
// |D| = 400 sqrt 2 and 200 sqrt 2, so 3 and 3 chords at 0.25 px (16 units),
// 12 and 9 at 1/64 px.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SmoothFixture,
    ::testing::Values(
        FixtureCase{"RingQuadratics", "smooth.ttf", U'o', 0.25f, {12, 12}, {1, 0}},
        FixtureCase{"RingQuadraticsFine", "smooth.ttf", U'o', 1.0f / 64, {48, 36}, {1, 0}},
        // Below 1/64 px the tolerance is 1/64 px.
        FixtureCase{"RingQuadraticsFinerThanAUnit", "smooth.ttf", U'o', 0.001f, {48, 36}, {1, 0}},
        FixtureCase{"CircleAndOnePoint", "smooth.ttf", U'p', 0.25f, {12, 1}, {1, 1}},
        FixtureCase{"CircleOfControlPointsOnly", "smooth.ttf", U's', 0.25f, {12}, {1}},
        // The contours' areas cancel: no orientation, both filled.
        FixtureCase{"CancellingBars", "smooth.ttf", U'x', 0.25f, {6, 6}, {1, 1}},
        FixtureCase{"CancellingBarsFine", "smooth.ttf", U'x', 1.0f / 64, {16, 16}, {1, 1}},
        FixtureCase{"ZeroArea", "smooth.ttf", U'z', 0.25f, {3}, {1}},
        FixtureCase{"BeyondTheBasicPlane", "smooth.ttf", U'\U0001F535', 0.25f, {12}, {1}},
        // Cubic quarter circles: Wang's bound gives 4 and 3 chords at 0.25 px,
        // the pieces' test 3 and 2.
        FixtureCase{"RingCubics", "smooth-cff.otf", U'o', 0.25f, {12, 8}, {1, 0}},
        FixtureCase{"RingCubicsFine", "smooth-cff.otf", U'o', 1.0f / 64, {48, 36}, {1, 0}}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

TEST(DecomposeSmooth, BlankGlyphsGiveRecordsWithTheirMetrics)
{
    VFontLibraryFT library;
    for (const char* name : {"smooth.ttf", "smooth-cff.otf"}) {
        auto font = library.CreateFontFT(VelquinTest::Fixture(name).c_str(), 0, kFixtureSize);
        ASSERT_NE(font, nullptr);
        for (char32_t code : {U' ', U'\u00A0'}) {
            SCOPED_TRACE(std::string(name) + " " + Hex(code));
            const auto record = font->DecomposeSmooth(code, 0.25f);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->outline->points.empty());
            EXPECT_TRUE(record->outline->contourKinds.empty());
            EXPECT_EQ(record->metrics->GetHorizontalAdvance(), 1024.0f);
            std::vector<vqk::Vector3> vertices;
            std::vector<unsigned int> indices;
            EXPECT_FALSE(VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices));
        }
    }
}

// FreeType fills the bars by non-zero winding, which leaves their crossing
// empty; Decompose gives up on them, the smooth record's mesh covers what
// FreeType fills.
TEST(DecomposeSmooth, ContoursWithoutOrientationMeshAsFreeTypeFills)
{
    const std::string path = VelquinTest::Fixture("smooth.ttf");
    VFontLibraryFT library;
    auto font = library.CreateFontFT(path.c_str(), 0, kFixtureSize);
    ASSERT_NE(font, nullptr);
    EXPECT_THROW(font->Decompose(L'x'), std::wstring);
    for (float tolerance : {0.25f, 1.0f / 64}) {
        const auto record = font->DecomposeSmooth(U'x', tolerance);
        ASSERT_NE(record, nullptr);
        const VelquinTest::MeshCheck check = VelquinTest::CheckMesh(record);
        EXPECT_TRUE(check.ok) << check.problem;

        VelquinTest::ReferenceFace reference(path.c_str(), kFixtureSize, kFixtureSize);
        ASSERT_EQ(FT_Load_Char(reference.face, 'x', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const double filled = FineNonZeroArea(reference.face->glyph->outline, 0.05);
        const double perimeter =
            CompareWithCurves(*record->outline, reference.face->glyph->outline, 1e9, 0.0).perimeter;
        EXPECT_NEAR(MeshArea(record), filled, (64.0 * tolerance + 1.0 + 0.05) * perimeter);

        // The crossing's centre is left empty.
        std::vector<vqk::Vector3> vertices;
        std::vector<unsigned int> indices;
        ASSERT_TRUE(VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices));
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const vqk::Vector3 *a = &vertices[indices[t]], *b = &vertices[indices[t + 1]],
                               *c = &vertices[indices[t + 2]];
            auto side = [](const vqk::Vector3* p, const vqk::Vector3* q) {
                return (double(q->x) - p->x) * (512.0 - p->y) - (double(q->y) - p->y) * (512.0 - p->x);
            };
            EXPECT_FALSE(side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0)
                << "triangle " << t / 3 << " covers the crossing";
        }
    }
}

TEST(DecomposeSmooth, CachedByGlyphToleranceAndSize)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(VelquinTest::Fixture("smooth.ttf").c_str(), 0, kFixtureSize);
    ASSERT_NE(font, nullptr);
    const auto first = font->DecomposeSmooth(U'o', 0.25f);
    EXPECT_EQ(font->DecomposeSmooth(U'o', 0.25f), first);
    const auto finer = font->DecomposeSmooth(U'o', 0.1f);
    EXPECT_NE(finer, first);
    EXPECT_EQ(font->DecomposeSmooth(U'o', 0.1f), finer);
    // Tolerances below 1/64 px are 1/64 px, and share its record.
    EXPECT_EQ(font->DecomposeSmooth(U'o', 0.001f), font->DecomposeSmooth(U'o', 1.0f / 64));

    // Apart from Decompose's cache, which keeps every control point.
    const auto control = font->Decompose(L'o');
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->outline->points.size(), 16u);
    EXPECT_EQ(font->DecomposeSmooth(U'o', 0.25f), first);

    // Another size gives new records; back at the first size, the first ones.
    font->Update(32, 32);
    const auto larger = font->DecomposeSmooth(U'o', 0.25f);
    EXPECT_NE(larger, first);
    EXPECT_EQ(larger->outline->points[0].x, 2 * first->outline->points[0].x);
    EXPECT_EQ(font->Decompose(L'o'), control);
    font->Update(kFixtureSize, kFixtureSize);
    EXPECT_EQ(font->DecomposeSmooth(U'o', 0.25f), first);

    // Records outlive the font and the library.
    font.reset();
    EXPECT_EQ(first->outline->points.size(), 24u);
    EXPECT_EQ(larger->metrics->GetHorizontalAdvance(), 2048.0f);
}

TEST(DecomposeSmooth, SymbolMapAsForBitmaps)
{
    VFontLibraryFT library;
    auto font =
        library.CreateFontFT(VelquinTest::Fixture("bitmap-symbol.ttf").c_str(), 0, kFixtureSize);
    ASSERT_NE(font, nullptr);
    const auto moved = font->DecomposeSmooth(U'A', 0.25f);
    const auto direct = font->DecomposeSmooth(U'\uF041', 0.25f);
    EXPECT_EQ(moved, direct); // one glyph, one record
    ASSERT_NE(direct, nullptr);
    EXPECT_FALSE(direct->outline->points.empty());
}

TEST(DecomposeSmooth, ToleranceNotFiniteOrNotAboveZeroIsRejected)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(VelquinTest::Fixture("smooth.ttf").c_str(), 0, kFixtureSize);
    ASSERT_NE(font, nullptr);
    for (float tolerance : {0.0f, -0.0f, -0.25f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        EXPECT_THROW(font->DecomposeSmooth(U'o', tolerance), std::invalid_argument) << tolerance;
        EXPECT_THROW(font->DecomposeSmooth(U' ', tolerance), std::invalid_argument) << tolerance;
    }
}

// The same messages as Decompose's, and nothing cached.
TEST(DecomposeSmooth, FailuresThrowDecomposesMessages)
{
    VFontLibraryFT library;
    struct Failure {
        const char* font;
        wchar_t character;
    };
    // A bitmap-only glyph, and a glyph that FreeType cannot load.
    for (const Failure& f : {Failure{"geometry-bitmap-only.otb", L'A'}, Failure{"geometry.ttf", L'N'}}) {
        SCOPED_TRACE(f.font);
        auto font = library.CreateFontFT(VelquinTest::Fixture(f.font).c_str(), 0, kFixtureSize);
        ASSERT_NE(font, nullptr);
        std::wstring expected;
        try {
            font->Decompose(f.character);
        } catch (const std::wstring& message) {
            expected = message;
        }
        ASSERT_FALSE(expected.empty());
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                font->DecomposeSmooth(static_cast<char32_t>(f.character), 0.25f);
                ADD_FAILURE() << "no exception";
            } catch (const std::wstring& message) {
                EXPECT_EQ(message, expected);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Every character of real fonts

struct RealFontCase {
    const char* name;
    const char* path;
    int pixelSize;
    float tolerance;
};

void PrintTo(const RealFontCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.pixelSize << " px, tolerance " << c.tolerance;
}

class SmoothEveryCharacter : public ::testing::TestWithParam<RealFontCase> {};

// Type 1, from Debian's fonts-urw-base35.

// Within tolerance + 1/64 px of the curves both ways; points in total within
// 1.10 times the least per-segment uniform count; the mesh's area within
// (tolerance + 1/64 px) times the perimeter of the curves' non-zero area.
TEST_P(SmoothEveryCharacter, FollowsTheCurves)
{
    const RealFontCase& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.path);
    VelquinTest::ReferenceFace reference(c.path, c.pixelSize, c.pixelSize);
    ASSERT_NE(reference.face, nullptr);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path, 0, c.pixelSize);
    ASSERT_NE(font, nullptr);
    const double toleranceUnits = 64.0 * c.tolerance + 1.0;

    long checked = 0, points = 0, leastPoints = 0, overlapping = 0;
    double worst = 0.0, worstArea = 0.0;
    int failures = 0;
    std::ostringstream report;
    for (const VelquinTest::MappedCharacter& mapped : VelquinTest::CharacterMap(reference.face)) {
        const FT_ULong code = mapped.code;
        const FT_UInt glyphIndex = mapped.glyphIndex;
        if (code > 0x10FFFF) {
            continue;
        }
        ASSERT_EQ(FT_Load_Glyph(reference.face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const FT_Outline& outline = reference.face->glyph->outline;
        const auto record = font->DecomposeSmooth(static_cast<char32_t>(code), c.tolerance);
        ++checked;
        const CurveComparison comparison =
            CompareWithCurves(*record->outline, outline, toleranceUnits, 64.0 * c.tolerance);
        points += comparison.points;
        leastPoints += comparison.leastPoints;
        worst = std::max(worst, comparison.worst);
        std::string problem = comparison.problem;

        if (problem.empty() && !record->outline->points.empty()) {
            // Where the contours neither overlap nor cancel, the mesh covers
            // the polygon's summed signed area, and the curves' non-zero area
            // is theirs; elsewhere it comes from a fine flattening.
            const double mesh = MeshArea(record);
            double polygonSigned = 0.0;
            for (const GlyphEdge& e : record->outline->edges) {
                polygonSigned += double(e.start.x) * e.end.y - double(e.end.x) * e.start.y;
            }
            polygonSigned = std::fabs(polygonSigned) / 2.0;
            double curved = comparison.curvedArea;
            double slack = 0.0;
            if (std::fabs(mesh - polygonSigned) > 1e-6 * polygonSigned + 1.0) {
                ++overlapping;
                curved = FineNonZeroArea(outline, 0.25);
                slack = 0.25;
            }
            const double allowed = (toleranceUnits + slack) * comparison.perimeter + 1.0;
            worstArea = std::max(worstArea, std::fabs(mesh - curved) / comparison.perimeter);
            if (!(std::fabs(mesh - curved) <= allowed)) {
                problem = "mesh area " + std::to_string(mesh) + ", curves' area " +
                          std::to_string(curved) + ", allowed difference " + std::to_string(allowed);
            }
        }
        if (!problem.empty() && ++failures <= 10) {
            report << "  " << Hex(static_cast<char32_t>(code)) << ": " << problem << "\n";
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(failures, 0) << "of " << checked << " characters:\n" << report.str();
    EXPECT_LE(points, 1.10 * leastPoints);
    std::printf("%ld characters: %ld points, least uniform %ld (%.3f); worst distance %.3f units, "
                "worst area difference per perimeter %.3f units; %ld overlapping\n",
                checked, points, leastPoints, double(points) / double(leastPoints), worst, worstArea,
                overlapping);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, SmoothEveryCharacter,
    ::testing::Values(RealFontCase{"DejaVuSans48", VelquinTest::kDejaVuSans, 48, 0.25f},
                      RealFontCase{"DejaVuSans200", VelquinTest::kDejaVuSans, 200, 0.25f},
                      RealFontCase{"TexGyreHerosCff48", VelquinTest::kTexGyreHeros, 48, 0.25f},
                      RealFontCase{"TexGyreHerosCff200", VelquinTest::kTexGyreHeros, 200, 0.25f},
                      RealFontCase{"NimbusSansType1", VelquinTest::kNimbusSans, 48, 0.25f},
                      RealFontCase{"TexGyreHerosCffFine", VelquinTest::kTexGyreHeros, 48, 1.0f / 64}),
    [](const ::testing::TestParamInfo<RealFontCase>& info) { return std::string(info.param.name); });

} // namespace
