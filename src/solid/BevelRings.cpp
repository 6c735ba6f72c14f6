// The rings of a bevel: the filled region's boundary and its insets, each
// taken from the region itself (not from the ring before it, whose round
// arcs would double their points at every step), on a grid fine enough that
// every grid point is a float exactly.

#include "solid/Bevel.h"

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rings closer than this (grid units) cannot be told apart safely once the
// offsetting rounds their points to the grid.
constexpr double kMinimumSpacing = 8.0;

// The chords of a ring's arcs stay within this of the exact inset (outline
// units): half the finest flattening tolerance (1/64 pixel) of a smooth
// record, so that the ring is as close to its inset as the outline to its
// curves.
constexpr double kArcTolerance = 0.4;

} // namespace

double ProfileInset(int k, int segments)
{
    if (k <= 0) return 0.0;
    if (k >= segments) return 1.0;
    return 1.0 - std::cos(kPi * k / (2.0 * segments));
}

double ProfileRise(int k, int segments)
{
    if (k <= 0) return 0.0;
    if (k >= segments) return 1.0;
    return std::sin(kPi * k / (2.0 * segments));
}

bool MakeBevelRings(const GlyphOutline& outline, double bevelWidth, int segments, BevelRings& rings)
{
    rings.rings.clear();
    rings.steps.clear();
    double extent = 0.0;
    for (const vqk::Vector2& p : outline.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
        extent = std::max({extent, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y))});
    }
    // Below 2^24 grid units every point of the outline is a whole grid
    // number and every grid number a float.
    int exponent = 0;
    if (extent > 0.0) {
        std::frexp(extent, &exponent);
    }
    rings.gridPerUnit = std::ldexp(1.0, 24 - exponent);
    const double scale = rings.gridPerUnit;

    GridPaths contours;
    for (std::size_t c = 0; c + 1 < outline.contourRanges.size(); c += 2) {
        const std::int32_t first = outline.contourRanges[c];
        const std::int32_t last = outline.contourRanges[c + 1];
        if (first < 0 || last < first || static_cast<std::size_t>(last) >= outline.points.size()) {
            continue;
        }
        for (std::int32_t i = first; i <= last; ++i) {
            contours.xy.push_back(std::llround(outline.points[i].x * scale));
            contours.xy.push_back(std::llround(outline.points[i].y * scale));
        }
        contours.begin.push_back(static_cast<std::uint32_t>(contours.PointCount()));
    }
    rings.rings.emplace_back();
    UnionOfPaths(contours, rings.rings.back());
    rings.steps.push_back(0);
    if (rings.rings.back().PathCount() == 0) {
        return true;
    }

    // Any inset beyond the grid's whole extent leaves nothing; capped there
    // so that the offsetting's coordinates stay in range.
    const double width = std::min(bevelWidth * scale, std::ldexp(1.0, 26));
    std::vector<double> insets;
    for (int k = 0; k <= segments; ++k) {
        insets.push_back(width * ProfileInset(k, segments));
    }
    // The kept steps first, so that each ring is made once.
    std::vector<int> kept{0};
    for (int k = 1; k <= segments; ++k) {
        if (insets[k] - insets[kept.back()] >= kMinimumSpacing) {
            kept.push_back(k);
            continue;
        }
        if (k == segments) {
            while (kept.size() > 1 && insets[k] - insets[kept.back()] < kMinimumSpacing) {
                kept.pop_back();
            }
            if (insets[k] - insets[kept.back()] >= kMinimumSpacing) {
                kept.push_back(k);
            }
        }
    }
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const double spacing = insets[kept[i]] - insets[kept[i - 1]];
        // Chords within a fraction of the spacing keep each ring clear of
        // the one before it.
        const double tolerance = std::min(kArcTolerance * scale, spacing / 8.0);
        GridPaths ring;
        InsetRegion(rings.rings.front(), insets[kept[i]], tolerance, ring);
        const bool empty = ring.PathCount() == 0;
        rings.rings.push_back(std::move(ring));
        rings.steps.push_back(kept[i]);
        if (empty) {
            break; // every further ring is empty too
        }
    }
    return true;
}

} // namespace Velquin
