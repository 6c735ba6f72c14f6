// Multi-channel fields on real fonts as a GPU draws them: each channel
// sampled bilinearly at 8 times the field's resolution, the median taken, and
// its level line at 128 set against FreeType's exact outline both ways (every
// point of the line near the outline, every point of the outline near the
// line). The single-channel field is measured the same way, for the corner
// rounding that the extra channels remove.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ExactOutline.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using VelquinTest::Segment;

constexpr int kPixelSize = 48;
constexpr float kSpread = 4.0f;
constexpr int kUpsampling = 8;
constexpr double kBound = 1.0 / 8.0;

// Sub-pixel features, exempt: an edge shorter than a pixel between two
// corners (the tip of a serif, the end of a thin stroke cut square). Near
// it one cell of the field meets three edges, of three colours, and three
// channels whose median is taken can shape only two of them: so within a
// pixel of both its corners the level line is not held to 1/8 pixel.
constexpr double kCornerTurn = 0.14;      // radians, as the colouring's
constexpr double kShortEdge = 1.0;        // pixels
constexpr double kExemptRadius = 1.5;     // pixels around each of its corners

// Sub-pixel features, exempt too: the points of the outline where the
// filled region or a gap is thinner than kThin across (a hairline, the
// notches where the arms of an asterisk meet, the tip of a comma), measured
// along the outline's normal at three points half a pixel apart that must
// agree within kThinAgree (so that the two sides run about parallel, as a
// stroke's do, and a corner is not counted), and the line and outline within
// kThinRadius of them. Across such a place the field's pixels straddle both
// sides, and their distances cannot tell one side's edge from the other's.
constexpr double kThin = 1.0;         // pixels
constexpr double kThinAgree = 0.5;    // pixels
constexpr double kThinRadius = 1.0;   // pixels

constexpr const char* kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";

// Segments filed in cells of one pixel by their midpoints (each segment at
// most half a pixel long), for the distance from a point to the nearest.
class SegmentIndex {
public:
    SegmentIndex(const std::vector<Segment>& segments, double left, double bottom, int width, int height)
        : segments(segments), left(left), bottom(bottom), width(width), height(height),
          cells(static_cast<std::size_t>(width) * height)
    {
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const Segment& s = segments[k];
            const int i = Column(0.5 * (s.ax + s.bx)), j = Row(0.5 * (s.ay + s.by));
            cells[static_cast<std::size_t>(j) * width + i].push_back(k);
        }
    }
    // The distance to the nearest segment, or `reach` pixels when none is nearer.
    double Nearest(double x, double y, int reach) const
    {
        double nearest = reach;
        const int i = Column(x), j = Row(y);
        for (int cj = std::max(0, j - reach); cj <= std::min(height - 1, j + reach); ++cj) {
            for (int ci = std::max(0, i - reach); ci <= std::min(width - 1, i + reach); ++ci) {
                for (std::size_t k : cells[static_cast<std::size_t>(cj) * width + ci]) {
                    nearest = std::min(nearest, VelquinTest::DistanceTo(segments[k], x, y));
                }
            }
        }
        return nearest;
    }

private:
    int Column(double x) const { return std::min(width - 1, std::max(0, static_cast<int>(std::floor(x - left)))); }
    int Row(double y) const { return std::min(height - 1, std::max(0, static_cast<int>(std::floor(y - bottom)))); }

    const std::vector<Segment>& segments;
    double left, bottom;
    int width, height;
    std::vector<std::vector<std::size_t>> cells;
};

double Median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The midpoints of the boundary chords where the region on either side is
// thinner than kThin along the normal, the two sides about parallel.
std::vector<VelquinTest::Point> ThinPlaces(const std::vector<Segment>& boundary, const VelquinTest::WindingIndex& winding)
{
    constexpr int kSteps = 32;
    // How far along the normal from (x, y) the winding changes back on the
    // given side, or a huge value beyond kThin.
    auto across = [&](double x, double y, double nx, double ny, double side) {
        const bool start = winding.At(x + side * 1e-6 * nx, y + side * 1e-6 * ny) != 0;
        for (int k = 1; k <= kSteps; ++k) {
            const double t = kThin * k / kSteps;
            if ((winding.At(x + side * t * nx, y + side * t * ny) != 0) != start) return t;
        }
        return 1e9;
    };
    std::vector<VelquinTest::Point> thin;
    for (const Segment& s : boundary) {
        const double length = std::hypot(s.bx - s.ax, s.by - s.ay);
        if (!(length > 0.0)) continue;
        const double dx = (s.bx - s.ax) / length, dy = (s.by - s.ay) / length;
        const double mx = 0.5 * (s.ax + s.bx), my = 0.5 * (s.ay + s.by);
        for (double side : {-1.0, 1.0}) {
            const double middle = across(mx, my, -dy, dx, side);
            if (middle > kThin) continue;
            const double before = across(mx - 0.5 * dx, my - 0.5 * dy, -dy, dx, side);
            const double after = across(mx + 0.5 * dx, my + 0.5 * dy, -dy, dx, side);
            if (before <= kThin && after <= kThin && std::fabs(before - after) < kThinAgree) {
                thin.push_back({mx, my});
                break;
            }
        }
    }
    return thin;
}

// The value a shader compares with 128 at a point given in the field's
// pixels (pixel i's centre at i + 0.5): each channel bilinear, then the
// median of the first three (or the only one).
double Reconstructed(const Velquin::VDistanceField& field, double x, double y)
{
    const int n = field.channels;
    const double fx = x - 0.5, fy = y - 0.5;
    const int i = std::min(field.width - 2, std::max(0, static_cast<int>(std::floor(fx))));
    const int j = std::min(field.height - 2, std::max(0, static_cast<int>(std::floor(fy))));
    const double u = fx - i, v = fy - j;
    double m[3] = {0, 0, 0};
    for (int c = 0; c < std::min(n, 3); ++c) {
        auto at = [&](int a, int b) {
            return static_cast<double>(field.pixels[(static_cast<std::size_t>(b) * field.width + a) * n + c]);
        };
        const double bottom = at(i, j) + (at(i + 1, j) - at(i, j)) * u;
        const double top = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * u;
        m[c] = bottom + (top - bottom) * v;
    }
    return n == 1 ? m[0] : Median(m[0], m[1], m[2]);
}

struct LevelLineError {
    double lineToOutline = 0.0; // largest distance from a point of the level line to the outline
    double lineX = 0.0, lineY = 0.0;
    int outlineMisses = 0;      // outline points with no level line within kBound
    double missX = 0.0, missY = 0.0;
};

// The level line at 128 of the field magnified kUpsampling times against
// the exact boundary: its points found on the edges of the magnified samples
// (linear between two samples) must lie within kBound of the outline; and
// around every point of the outline (every 1/32 pixel) the reconstruction
// must cross 128 within kBound, tested on a circle of that radius, so that an
// acute corner counts as met where the reconstruction has it, however thin.
LevelLineError MeasureLevelLine(const Velquin::VDistanceField& field, const std::vector<Segment>& boundary,
                                const std::vector<VelquinTest::Point>& exempt,
                                const std::vector<VelquinTest::Point>& thin = {})
{
    auto exempted = [&](double x, double y) {
        for (const VelquinTest::Point& p : exempt) {
            if (std::hypot(x - p.x, y - p.y) < kExemptRadius) return true;
        }
        for (const VelquinTest::Point& p : thin) {
            if (std::hypot(x - p.x, y - p.y) < kThinRadius) return true;
        }
        return false;
    };
    const int columns = (field.width - 1) * kUpsampling + 1, rows = (field.height - 1) * kUpsampling + 1;
    const double step = 1.0 / kUpsampling;
    std::vector<double> samples(static_cast<std::size_t>(columns) * rows);
    for (int b = 0; b < rows; ++b) {
        for (int a = 0; a < columns; ++a) {
            samples[static_cast<std::size_t>(b) * columns + a] =
                Reconstructed(field, 0.5 + a * step, 0.5 + b * step) - 128.0;
        }
    }
    LevelLineError error;
    const SegmentIndex outline(boundary, field.offsetX, field.offsetY, field.width, field.height);
    auto crossing = [&](int a0, int b0, int a1, int b1) {
        const double v0 = samples[static_cast<std::size_t>(b0) * columns + a0];
        const double v1 = samples[static_cast<std::size_t>(b1) * columns + a1];
        if ((v0 > 0.0) == (v1 > 0.0)) return;
        const double t = v0 / (v0 - v1);
        const double x = field.offsetX + 0.5 + (a0 + (a1 - a0) * t) * step;
        const double y = field.offsetY + 0.5 + (b0 + (b1 - b0) * t) * step;
        if (exempted(x, y)) return;
        const double d = outline.Nearest(x, y, 2);
        if (d > error.lineToOutline) error.lineToOutline = d, error.lineX = x, error.lineY = y;
    };
    for (int b = 0; b < rows; ++b) {
        for (int a = 0; a < columns; ++a) {
            if (a + 1 < columns) crossing(a, b, a + 1, b);
            if (b + 1 < rows) crossing(a, b, a, b + 1);
        }
    }
    constexpr int kDirections = 24;
    for (const Segment& s : boundary) {
        const int n = 1 + static_cast<int>(std::hypot(s.bx - s.ax, s.by - s.ay) * 32.0);
        for (int k = 0; k <= n; ++k) {
            const double x = s.ax + (s.bx - s.ax) * k / n - field.offsetX;
            const double y = s.ay + (s.by - s.ay) * k / n - field.offsetY;
            if (exempted(x + field.offsetX, y + field.offsetY)) continue;
            const bool inside = Reconstructed(field, x, y) > 128.0;
            bool met = false;
            for (int d = 0; d < kDirections && !met; ++d) {
                const double angle = 6.283185307179586 * d / kDirections;
                met = (Reconstructed(field, x + kBound * std::cos(angle), y + kBound * std::sin(angle)) > 128.0) !=
                      inside;
            }
            if (!met && error.outlineMisses++ == 0) error.missX = x + field.offsetX, error.missY = y + field.offsetY;
        }
    }
    return error;
}

// What each font reaches, held so that it cannot slip back: the number of
// glyphs whose level line strays beyond 1/8 pixel somewhere outside the
// exemptions, and how far it strays at worst.
struct FontCase {
    const char* name;
    const char* path;
    int glyphsOff;
    double worst; // pixels
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class MultiChannelAccuracyTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(MultiChannelAccuracyTest, MagnifiedMedianFollowsTheOutlineOnEveryAsciiCharacter)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = library.CreateFontFT(font.path, 0, kPixelSize);
    ASSERT_NE(opened, nullptr);
    VelquinTest::ReferenceFace reference(font.path, 0, kPixelSize);
    ASSERT_NE(reference.face, nullptr);

    double worstMulti = 0.0, worstSingle = 0.0;
    int missesMulti = 0, missesSingle = 0, glyphsOff = 0;
    const bool show = std::getenv("VELQUIN_SHOW_LEVEL_LINE") != nullptr;
    std::size_t exemptCorners = 0, exemptThin = 0;
    for (wchar_t character = 33; character < 127; ++character) {
        SCOPED_TRACE(std::string("character '") + static_cast<char>(character) + "'");
        const FT_UInt glyph = FT_Get_Char_Index(reference.face, static_cast<FT_ULong>(character));
        std::shared_ptr<Velquin::VDistanceField> multi =
            opened->CreateGlyphDistanceField(glyph, kSpread, Velquin::VDistanceFieldType::Msdf);
        std::shared_ptr<Velquin::VDistanceField> single =
            opened->CreateGlyphDistanceField(glyph, kSpread, Velquin::VDistanceFieldType::Sdf);
        ASSERT_NE(multi, nullptr);
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(multi->channels, 3);
        ASSERT_EQ(multi->pixels.size(), single->pixels.size() * 3);
        ASSERT_EQ(FT_Load_Glyph(reference.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const VelquinTest::DenseOutline dense = VelquinTest::Densify(reference.face->glyph->outline);
        const VelquinTest::WindingIndex winding(dense.edges);
        const std::vector<Segment> boundary = VelquinTest::FilledBoundaryOf(dense.edges, winding);
        const SegmentIndex outline(boundary, multi->offsetX, multi->offsetY, multi->width, multi->height);

        // The median's sign at every centre more than half a pixel out.
        int wrongSigns = 0;
        for (int j = 0; j < multi->height; ++j) {
            for (int i = 0; i < multi->width; ++i) {
                const double x = multi->offsetX + i + 0.5, y = multi->offsetY + j + 0.5;
                if (outline.Nearest(x, y, 1) <= 0.5) continue;
                const std::uint8_t* p = &multi->pixels[(static_cast<std::size_t>(j) * multi->width + i) * 3];
                const bool inside = winding.At(x, y) != 0;
                if ((Median(p[0], p[1], p[2]) > 128) != inside) ++wrongSigns;
            }
        }
        EXPECT_EQ(wrongSigns, 0);

        const std::vector<VelquinTest::Point> exempt = VelquinTest::CloseCorners(dense, kCornerTurn, kShortEdge);
        const std::vector<VelquinTest::Point> thin = ThinPlaces(boundary, winding);
        exemptCorners += exempt.size();
        exemptThin += thin.size();
        const LevelLineError m = MeasureLevelLine(*multi, boundary, exempt, thin);
        const LevelLineError s = MeasureLevelLine(*single, boundary, exempt, thin);
        worstMulti = std::max(worstMulti, m.lineToOutline);
        worstSingle = std::max(worstSingle, s.lineToOutline);
        missesMulti += m.outlineMisses;
        missesSingle += s.outlineMisses;
        if (m.lineToOutline > kBound || m.outlineMisses > 0) {
            ++glyphsOff;
            if (show) {
                std::printf("  '%c': line to outline %.3f px near (%.3f, %.3f); %d outline points missed, first "
                            "near (%.3f, %.3f)\n",
                            static_cast<char>(character), m.lineToOutline, m.lineX, m.lineY, m.outlineMisses,
                            m.missX, m.missY);
            }
        }
    }
    std::printf("%s: level line within %.4f px of the outline (single-channel %.4f px); outline points with "
                "no level line within 1/8 px: %d (single-channel %d); glyphs beyond 1/8 px: %d of 94; exempt: %zu "
                "corners, %zu thin places\n",
                font.name, worstMulti, worstSingle, missesMulti, missesSingle, glyphsOff, exemptCorners, exemptThin);
    // Measured: DejaVu Sans meets 1/8 pixel on every glyph (worst 0.104);
    // Inter misses it on three ('4', '@', '{': three edges of the filled
    // region's boundary in one cell, or a sharp point inside one curve) by
    // at most 0.204 pixel, TeX Gyre Termes on 26 (junctions of three edges
    // in one cell, serif tips spilling beyond the exemption) by at most
    // 0.219. The single-channel field rounds corners off by up to 0.39-0.49
    // pixel.
    EXPECT_LE(glyphsOff, font.glyphsOff);
    EXPECT_LE(worstMulti, font.worst);
    EXPECT_LE(10 * missesMulti, missesSingle);
}

INSTANTIATE_TEST_SUITE_P(Fonts, MultiChannelAccuracyTest,
                         ::testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, 0, 0.125},
                                           FontCase{"TeXGyreTermes", kTexGyreTermes, 26, 0.22},
                                           FontCase{"InterVariable", VelquinTest::kInterVariable, 3, 0.21}),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

} // namespace
