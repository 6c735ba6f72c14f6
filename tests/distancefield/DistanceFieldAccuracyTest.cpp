// CreateCharDistanceField on real fonts against a dense evaluation of
// FreeType's exact outline: every curve cut into chords of 1/16 pixel or
// less, the chords that bound the filled region (non-zero winding on one
// side only) kept, and every pixel's exact signed distance found by search.

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ReferenceFace.h"
#include "TestFonts.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both the library's font and the reference face are opened at this size; otherwise their outlines
// could not be compared pixel for pixel.
constexpr int kPixelSize = 48;
constexpr float kSpread = 8.0f;
constexpr double kBound = 1.0 / 16.0;

constexpr const char* kTexGyreTermes =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";

// A directed chord from a to b. The direction carries meaning, because the winding number counts
// upward and downward edges with opposite signs.
struct Segment { double ax, ay, bx, by; };

// The outline in pixels as chords of its exact curves.
struct DenseOutline {
    std::vector<Segment> edges;
    double x = 0, y = 0;     // pen
    double startX = 0, startY = 0;
    // False until the first contour starts, so that the Close() made by the first move_to adds no
    // edge.
    bool open = false;

    // Returns to the start of the contour unless the pen is already there. The test avoids an edge
    // of zero length, which later code could not handle: DistanceTo divides by the squared length
    // and the boundary test by the length.
    void Close()
    {
        if (open && (x != startX || y != startY)) edges.push_back({x, y, startX, startY});
        open = false;
    }
    // Repeated points add no edge, for the same reason as in Close().
    void To(double nx, double ny)
    {
        if (nx != x || ny != y) edges.push_back({x, y, nx, ny});
        x = nx, y = ny;
    }
};

// FreeType positions are 26.6 fixed point, so 96 becomes 1.5 pixels.
double Px(FT_Pos v) { return static_cast<double>(v) / 64.0; }

// Callers pass the length of the control polygon, which is never shorter than the curve, so there
// are more than 16 pieces for each pixel of curve. A length of 2.5 gives 16 + 40 = 56, and the
// constant 16 keeps even tiny curves well divided.
int Pieces(double length) { return 16 + static_cast<int>(std::ceil(length * 16.0)); }

// FreeType walks the outline and calls the four functions below, each receiving the DenseOutline
// through the user pointer. A return of 0 tells it to go on; any other value would stop the walk.
DenseOutline Densify(FT_Outline& outline)
{
    // Zeroing the struct also clears its shift and delta fields, so the coordinates arrive
    // unscaled and unshifted.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        d->Close();
        d->x = d->startX = Px(to->x);
        d->y = d->startY = Px(to->y);
        d->open = true;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<DenseOutline*>(user)->To(Px(to->x), Px(to->y));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        // The pen is copied before the loop because each To() moves it, while the curve formula
        // needs the original starting point throughout.
        const double x0 = d->x, y0 = d->y, x1 = Px(c->x), y1 = Px(c->y), x2 = Px(to->x), y2 = Px(to->y);
        const int n = Pieces(std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1));
        // Starts at 1 because t = 0 is the pen itself. At k = n, t is exactly 1 and s is 0, so the
        // curve ends precisely on its end point and the next segment joins without a gap.
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, s = 1 - t;
            d->To(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
        }
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* d = static_cast<DenseOutline*>(user);
        const double x0 = d->x, y0 = d->y, x1 = Px(c1->x), y1 = Px(c1->y), x2 = Px(c2->x), y2 = Px(c2->y),
                     x3 = Px(to->x), y3 = Px(to->y);
        const int n = Pieces(std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) +
                             std::hypot(x3 - x2, y3 - y2));
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, s = 1 - t;
            d->To(s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3,
                  s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3);
        }
        return 0;
    };
    DenseOutline dense;
    FT_Outline_Decompose(&outline, &funcs, &dense);
    // No further move_to follows the last contour, so it has to be closed here.
    dense.Close();
    return dense;
}

// Edges sorted into bands of one pixel by their y range, so that a winding
// number reads only the edges near its row.
class WindingIndex {
public:
    // The index keeps a reference to the edges and stores only their positions, so the vector must
    // outlive it and must not change meanwhile.
    explicit WindingIndex(const std::vector<Segment>& edges) : edges(edges)
    {
        low = 1e300;
        double high = -1e300;
        for (const Segment& e : edges) {
            low = std::min({low, e.ay, e.by});
            high = std::max({high, e.ay, e.by});
        }
        // The extra 2 leaves room for the band that holds the highest point: a range from 0.5 to
        // 3.2 gives 4 bands, of which 0 to 2 are used. With no edges the extremes are still their
        // seeds and could not be converted to a size, hence the separate case.
        bands.resize(edges.empty() ? 0 : static_cast<std::size_t>(high - low) + 2);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const auto first = static_cast<std::size_t>(std::min(edges[k].ay, edges[k].by) - low);
            const auto last = static_cast<std::size_t>(std::max(edges[k].ay, edges[k].by) - low);
            // An edge is entered in every band it touches, so one reaching from 0.75 to 1.25 above
            // low is listed in bands 0 and 1.
            for (std::size_t b = first; b <= last; ++b) bands[b].push_back(k);
        }
    }
    // Counts the edges that a ray going right from the point would cross, upward ones as +1 and
    // downward ones as -1. In a counterclockwise unit square, the point (0.5, 0.5) meets only the
    // rising right edge and gets 1.
    int At(double px, double py) const
    {
        // Rows below or above all edges have winding 0. Leaving here also keeps a negative or too
        // large difference from being used as an index below.
        if (bands.empty() || py < low || py - low >= static_cast<double>(bands.size())) return 0;
        int winding = 0;
        for (std::size_t k : bands[static_cast<std::size_t>(py - low)]) {
            const Segment& e = edges[k];
            const double side = (e.bx - e.ax) * (py - e.ay) - (e.by - e.ay) * (px - e.ax);
            // One end of the y range is included and the other is not. A ray through a vertex
            // shared by two rising edges thus counts one of them, and horizontal edges are not
            // counted.
            if (e.ay <= py && e.by > py && side > 0) ++winding;
            if (e.ay > py && e.by <= py && side < 0) --winding;
        }
        return winding;
    }

private:
    const std::vector<Segment>& edges;
    double low;
    std::vector<std::vector<std::size_t>> bands;
};

// Projects the point on the segment's line, then clamps to the nearer end. For (0, 0)-(2, 0) and
// the point (3, 1), t is 1.5, is cut to 1, and the distance is that to (2, 0), about 1.41. The
// segment must have a length above zero.
double DistanceTo(const Segment& e, double px, double py)
{
    const double dx = e.bx - e.ax, dy = e.by - e.ay;
    double t = ((px - e.ax) * dx + (py - e.ay) * dy) / (dx * dx + dy * dy);
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(px - e.ax - t * dx, py - e.ay - t * dy);
}

struct FontCase {
    const char* name;
    const char* path;
    // When true, the test also demands that at least one such glyph was met; when false, nothing
    // is checked about overlaps.
    bool overlaps; // some glyphs have contours inside or across others
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class DistanceFieldAccuracyTest : public ::testing::TestWithParam<FontCase> {};

// Every printable ASCII character: each pixel within the spread band within
// 1/16 pixel of the exact signed distance, and the sign right wherever the
// centre is more than 1/16 pixel from the outline.
TEST_P(DistanceFieldAccuracyTest, EveryAsciiCharacterWithinOneSixteenthPixel)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = library.CreateFontFT(font.path, 0, kPixelSize);
    ASSERT_NE(opened, nullptr);
    VelquinTest::ReferenceFace reference(font.path, 0, kPixelSize);
    ASSERT_NE(reference.face, nullptr);

    double worst = 0.0;
    int overlapping = 0; // glyphs with edges that do not bound the filled region
    // Covers 33 to 126. The space, 32, is left out because it has no outline to measure against.
    for (wchar_t character = 33; character < 127; ++character) {
        SCOPED_TRACE(std::string("character '") + static_cast<char>(character) + "'");
        std::shared_ptr<Velquin::VDistanceField> field = opened->CreateCharDistanceField(character, kSpread);
        ASSERT_NE(field, nullptr);
        // Without hinting the reference outline keeps its exact shape, and refusing bitmaps makes
        // sure that an outline is loaded.
        ASSERT_EQ(FT_Load_Char(reference.face, static_cast<FT_ULong>(character),
                               FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
                  0);
        EXPECT_EQ(field->advance, static_cast<int>(reference.face->glyph->advance.x >> 6));
        const DenseOutline dense = Densify(reference.face->glyph->outline);
        ASSERT_FALSE(dense.edges.empty());
        ASSERT_EQ(field->pixels.size(), static_cast<std::size_t>(field->width) * field->height);

        const WindingIndex winding(dense.edges);
        std::vector<Segment> boundary;
        for (const Segment& e : dense.edges) {
            // Tested in steps of 1/64 pixel, so that a chord crossing into
            // another contour is cut within 1/128 pixel of the crossing; runs
            // kept are then cut to half a pixel, so that each lies in the
            // cell of its midpoint.
            const double length = std::hypot(e.bx - e.ax, e.by - e.ay);
            // A vector across the chord, one millionth of a pixel long: enough to step to either
            // side of it without reaching another edge in ordinary outlines.
            const double nx = -(e.by - e.ay) / length * 1e-6, ny = (e.bx - e.ax) / length * 1e-6;
            const int steps = static_cast<int>(std::ceil(length * 64.0));
            auto at = [&](double t, double& x, double& y) {
                x = e.ax + (e.bx - e.ax) * t;
                y = e.ay + (e.by - e.ay) * t;
            };
            int runStart = -1;
            // Runs one step past the end with kept still false, so that a run reaching the end of
            // the chord is written out too.
            for (int k = 0; k <= steps; ++k) {
                bool kept = false;
                if (k < steps) {
                    double mx, my;
                    at((k + 0.5) / steps, mx, my);
                    // A chord bounds the filled region when exactly one side has a non-zero
                    // winding. Where a contour runs inside another of the same direction, the
                    // windings are 1 and 2, both filled, and the step is dropped.
                    kept = (winding.At(mx + nx, my + ny) != 0) != (winding.At(mx - nx, my - ny) != 0);
                }
                if (kept && runStart < 0) runStart = k;
                if (!kept && runStart >= 0) {
                    const double t0 = static_cast<double>(runStart) / steps, t1 = static_cast<double>(k) / steps;
                    // A run of 1.2 pixels gives ceil(2.4) = 3 pieces of 0.4 pixel each.
                    const int n = static_cast<int>(std::ceil((t1 - t0) * length * 2.0));
                    for (int m = 0; m < n; ++m) {
                        Segment piece;
                        at(t0 + (t1 - t0) * m / n, piece.ax, piece.ay);
                        at(t0 + (t1 - t0) * (m + 1) / n, piece.bx, piece.by);
                        boundary.push_back(piece);
                    }
                    runStart = -1;
                }
            }
            // The image holds the outline with the spread all round.
            for (double v : {e.ax, e.bx}) {
                EXPECT_GE(v - field->offsetX, kSpread);
                EXPECT_LE(v - field->offsetX, field->width - kSpread);
            }
            for (double v : {e.ay, e.by}) {
                EXPECT_GE(v - field->offsetY, kSpread);
                EXPECT_LE(v - field->offsetY, field->height - kSpread);
            }
        }
        double boundaryLength = 0.0, outlineLength = 0.0;
        for (const Segment& e : boundary) boundaryLength += std::hypot(e.bx - e.ax, e.by - e.ay);
        for (const Segment& e : dense.edges) outlineLength += std::hypot(e.bx - e.ax, e.by - e.ay);
        // Dropped steps make the boundary shorter than the outline. The margin of half a pixel
        // keeps rounding from counting as an overlap.
        if (boundaryLength < outlineLength - 0.5) ++overlapping;
        // Boundary chords in cells of one pixel over the image.
        const int width = field->width, height = field->height;
        std::vector<std::vector<std::size_t>> cells(static_cast<std::size_t>(width) * height);
        for (std::size_t k = 0; k < boundary.size(); ++k) {
            const Segment& e = boundary[k];
            // The midpoint picks the cell: with an offset of -10, a midpoint at 3.7 falls in
            // column 13.
            const int i = static_cast<int>(std::floor(0.5 * (e.ax + e.bx) - field->offsetX));
            const int j = static_cast<int>(std::floor(0.5 * (e.ay + e.by) - field->offsetY));
            if (i >= 0 && i < width && j >= 0 && j < height) cells[j * width + i].push_back(k);
        }
        // A piece closer than 8 pixels has its midpoint within 8.25, as pieces are at most half a
        // pixel long. Searching 10 cells each way therefore cannot miss it.
        const int reach = static_cast<int>(kSpread) + 2;
        int failures = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const double px = field->offsetX + i + 0.5, py = field->offsetY + j + 0.5;
                // Stays at this huge value if no piece lies within reach, which sends the pixel to
                // the branch for distances beyond the spread.
                double nearest = 1e300;
                for (int cj = std::max(0, j - reach); cj <= std::min(height - 1, j + reach); ++cj) {
                    for (int ci = std::max(0, i - reach); ci <= std::min(width - 1, i + reach); ++ci) {
                        for (std::size_t k : cells[cj * width + ci]) {
                            nearest = std::min(nearest, DistanceTo(boundary[k], px, py));
                        }
                    }
                }
                const bool inside = winding.At(px, py) != 0;
                const double exact = inside ? nearest : -nearest;
                const std::uint8_t v = field->pixels[static_cast<std::size_t>(j) * width + i];
                const double decoded = field->DistanceOf(v);
                bool wrong = false;
                if (nearest < kSpread) {
                    const double error = std::fabs(decoded - exact);
                    worst = std::max(worst, error);
                    wrong = error > kBound;
                } else {
                    // Past the spread the field must be saturated, at 255 inside and at 1 outside.
                    wrong = v != (inside ? 255 : 1);
                }
                // A byte above 128 reads as inside. Pixels closer to the outline than the bound
                // are exempt, since a permitted error could flip their sign.
                if (nearest > kBound && (v > 128) != inside) wrong = true;
                // Every wrong pixel is counted, but only the first three of a character are
                // described, so that one bad glyph does not flood the log.
                if (wrong && failures++ < 3) {
                    ADD_FAILURE() << "pixel (" << i << ", " << j << "): byte " << int(v) << " = "
                                  << decoded << " px, exact " << exact << " px";
                }
            }
        }
        EXPECT_EQ(failures, 0);
    }
    std::printf("%s: largest error %.4f px; %d glyphs with overlapping contours\n", font.name, worst,
                overlapping);
    if (font.overlaps) {
        EXPECT_GT(overlapping, 0) << "the case tests no overlapping contours";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DistanceFieldAccuracyTest,
                         ::testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, false},
                                           FontCase{"TeXGyreTermes", kTexGyreTermes, false},
                                           FontCase{"InterVariable", VelquinTest::kInterVariable, true}),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return info.param.name; });

} // namespace
