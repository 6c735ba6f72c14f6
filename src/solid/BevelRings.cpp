// The rings of a bevel: the filled region's boundary and its insets, each
// taken from the region itself (not from the ring before it, whose round
// arcs would double their points at every step), on a grid fine enough that
// every grid point is a float exactly.

#include "solid/Bevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rings closer than this (grid units) cannot be told apart safely once the
// offsetting rounds their points to the grid.
constexpr double kMinimumSpacing = 8.0;

// A ring's points stay within this of the exact inset (outline units):
// three quarters of the finest flattening tolerance (1/64 pixel) of a
// smooth record, so that the ring is as close to its inset as the outline
// to its curves.
constexpr double kRingTolerance = 0.75;

// Where a point of a ring lies inside an edge of the ring (the union's and
// the offsetting's paths may touch so, one path's corner on another's
// edge), the edge is split there: the mesh's pipeline splits it too, and a
// ring's edges must be the same in both bands and the walls beside it.
// Coordinates stay below 2^25, so the cross products are exact in double.
void SplitEdgesAtTouchingPoints(GridPaths& ring)
{
    const std::size_t count = ring.PointCount();
    if (count == 0) {
        return;
    }
    // The points in the cells of a square grid over their box, about one a
    // cell: an edge looks at the points of the cells its own box covers.
    std::int64_t lowX = ring.xy[0], highX = ring.xy[0], lowY = ring.xy[1], highY = ring.xy[1];
    for (std::size_t i = 1; i < count; ++i) {
        lowX = std::min(lowX, ring.xy[2 * i]), highX = std::max(highX, ring.xy[2 * i]);
        lowY = std::min(lowY, ring.xy[2 * i + 1]), highY = std::max(highY, ring.xy[2 * i + 1]);
    }
    const auto side = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    const std::int64_t cellWidth = (highX - lowX) / side + 1, cellHeight = (highY - lowY) / side + 1;
    auto cellOf = [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(((y - lowY) / cellHeight) * side + (x - lowX) / cellWidth);
    };
    std::vector<std::uint32_t> cellBegin(static_cast<std::size_t>(side * side) + 1, 0);
    for (std::size_t i = 0; i < count; ++i) ++cellBegin[cellOf(ring.xy[2 * i], ring.xy[2 * i + 1]) + 1];
    for (std::size_t c = 1; c < cellBegin.size(); ++c) cellBegin[c] += cellBegin[c - 1];
    std::vector<std::uint32_t> inCell(count);
    {
        std::vector<std::uint32_t> fill(cellBegin.begin(), cellBegin.end() - 1);
        for (std::uint32_t i = 0; i < count; ++i)
            inCell[fill[cellOf(ring.xy[2 * i], ring.xy[2 * i + 1])]++] = i;
    }
    // Per edge (by its first point), the points inside it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> splits; // edge's first point, touching point
    for (std::size_t p = 0; p < ring.PathCount(); ++p) {
        for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
            const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
            const std::int64_t ax = ring.xy[2 * a], ay = ring.xy[2 * a + 1];
            const std::int64_t bx = ring.xy[2 * b], by = ring.xy[2 * b + 1];
            const std::int64_t edgeLowX = std::min(ax, bx), edgeHighX = std::max(ax, bx);
            const std::int64_t edgeLowY = std::min(ay, by), edgeHighY = std::max(ay, by);
            const std::int64_t firstColumn = (edgeLowX - lowX) / cellWidth,
                               lastColumn = (edgeHighX - lowX) / cellWidth;
            const std::int64_t firstRow = (edgeLowY - lowY) / cellHeight,
                               lastRow = (edgeHighY - lowY) / cellHeight;
            for (std::int64_t row = firstRow; row <= lastRow; ++row) {
                const auto rowStart = static_cast<std::size_t>(row * side);
                for (std::uint32_t k = cellBegin[rowStart + static_cast<std::size_t>(firstColumn)];
                     k < cellBegin[rowStart + static_cast<std::size_t>(lastColumn) + 1]; ++k) {
                    const std::uint32_t i = inCell[k];
                    const std::int64_t px = ring.xy[2 * i], py = ring.xy[2 * i + 1];
                    if (px < edgeLowX || px > edgeHighX || py < edgeLowY || py > edgeHighY ||
                        (px == ax && py == ay) || (px == bx && py == by)) {
                        continue;
                    }
                    const double cross = static_cast<double>(bx - ax) * static_cast<double>(py - ay) -
                                         static_cast<double>(by - ay) * static_cast<double>(px - ax);
                    if (cross == 0.0) splits.emplace_back(a, i);
                }
            }
        }
    }
    if (splits.empty()) {
        return;
    }
    // Along each edge, its touching points in order from its first point.
    std::sort(splits.begin(), splits.end(), [&](const auto& s, const auto& t) {
        if (s.first != t.first) return s.first < t.first;
        const std::int64_t ax = ring.xy[2 * s.first], ay = ring.xy[2 * s.first + 1];
        const auto distance = [&](std::uint32_t i) {
            return std::llabs(ring.xy[2 * i] - ax) + std::llabs(ring.xy[2 * i + 1] - ay);
        };
        return distance(s.second) < distance(t.second);
    });
    GridPaths split;
    split.xy.reserve(ring.xy.size() + 2 * splits.size());
    std::size_t next = 0;
    for (std::size_t p = 0; p < ring.PathCount(); ++p) {
        for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
            split.xy.push_back(ring.xy[2 * a]);
            split.xy.push_back(ring.xy[2 * a + 1]);
            for (; next < splits.size() && splits[next].first == a; ++next) {
                split.xy.push_back(ring.xy[2 * splits[next].second]);
                split.xy.push_back(ring.xy[2 * splits[next].second + 1]);
            }
        }
        split.begin.push_back(static_cast<std::uint32_t>(split.PointCount()));
    }
    ring = std::move(split);
}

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
    contours.xy.reserve(2 * outline.points.size());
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
    SplitEdgesAtTouchingPoints(rings.rings.back());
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
    std::vector<double> keptInsets, tolerances;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const double spacing = insets[kept[i]] - insets[kept[i - 1]];
        // Points within a fraction of the spacing keep each ring clear of
        // the one before it.
        keptInsets.push_back(insets[kept[i]]);
        tolerances.push_back(std::min(kRingTolerance * scale, spacing / 8.0));
    }
    std::vector<GridPaths> insetRings;
    InsetRegion(rings.rings.front(), keptInsets, tolerances, insetRings);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        GridPaths& ring = insetRings[i - 1];
        SplitEdgesAtTouchingPoints(ring);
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
