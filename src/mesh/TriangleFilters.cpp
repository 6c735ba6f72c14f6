#include "mesh/TriangleFilters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Velquin {
namespace {

// A segment that a horizontal line can cross, as the winding test reads it:
// the line at y crosses it where low <= y < high (half-open, so that a line
// through a vertex counts it once), and p lies on the side that counts when
// Cross(dx, dy, p.x - ax, p.y - ay) > 0. For a segment that goes down, dx and
// dy are negated, which negates that product exactly, so that one test
// serves both directions.
struct WindingSegment {
    double low;
    double high;
    double ax;
    double ay;
    double dx;
    double dy;
    int step; // +1 going up, -1 going down
};

// The segments that a horizontal line can cross, by increasing low end.
// Horizontal segments cross none and are left out.
std::vector<WindingSegment> CrossingSegments(const SegmentView& segments)
{
    std::vector<WindingSegment> crossing;
    crossing.reserve(segments.Count());
    for (std::size_t s = 0; s < segments.Count(); ++s) {
        const Point a = segments.From(s);
        const Point b = segments.To(s);
        if (a.y == b.y) {
            continue;
        }
        const bool up = a.y < b.y;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        crossing.push_back({up ? a.y : b.y, up ? b.y : a.y, a.x, a.y, up ? dx : -dx, up ? dy : -dy, up ? 1 : -1});
    }
    std::sort(crossing.begin(), crossing.end(),
              [](const WindingSegment& l, const WindingSegment& r) { return l.low < r.low; });
    return crossing;
}

// Where a triangle's winding is tested.
struct Centroid {
    double x;
    double y;
    std::size_t triangle;
};

} // namespace

bool CoversOnlyFilledRegions(const GlyphOutline& outline, const CleanedOutline& cleaned, bool graphUnchanged,
                             std::size_t keptHoles)
{
    const std::size_t holePoints = cleaned.input.holes.size() / 2;
    if (!graphUnchanged || cleaned.pointsShared || keptHoles != holePoints) {
        return false;
    }
    const std::size_t contours = cleaned.contourSegmentBegin.size() - 1;
    std::size_t holeContours = 0;
    double filledTurn = 0.0;
    for (std::size_t c = 0; c < contours; ++c) {
        const std::size_t segments = cleaned.contourSegmentBegin[c + 1] - cleaned.contourSegmentBegin[c];
        if (segments == 0) {
            continue; // a point alone bounds no region
        }
        if (c >= outline.contourKinds.size() || segments < 3) {
            return false;
        }
        if (outline.contourKinds[c] != 1) {
            ++holeContours;
            continue;
        }
        const double area = cleaned.contourDoubledArea[c];
        if (area == 0.0 || area * filledTurn < 0.0) {
            return false;
        }
        filledTurn = area;
    }
    return holeContours == holePoints;
}

void RemoveUnfilledTriangles(const CleanedOutline& cleaned, TriangulationOutput& output)
{
    const TriangulationInput& input = cleaned.input;
    const int inputPoints = input.PointCount();
    auto pointAt = [&](std::uint32_t vertex) {
        const int index = static_cast<int>(vertex);
        const double* xy = index < inputPoints
                               ? &input.coordinates[2 * static_cast<std::size_t>(index)]
                               : &output.addedPoints[2 * static_cast<std::size_t>(index - inputPoints)];
        return Point{xy[0], xy[1]};
    };
    std::vector<std::uint32_t>& triangles = output.triangles;

    // Every triangle lies within one region bounded by segments, so the
    // winding at its centroid is the region's.
    const std::size_t count = triangles.size() / 3;
    std::vector<Centroid> centroids(count);
    for (std::size_t t = 0; t < count; ++t) {
        const Point a = pointAt(triangles[3 * t]);
        const Point b = pointAt(triangles[3 * t + 1]);
        const Point c = pointAt(triangles[3 * t + 2]);
        centroids[t] = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, t};
    }
    // The centroids go up the glyph, and the segments that the line through
    // the current one crosses are kept at hand, in crossing[first, next):
    // those whose low end it has passed, less those whose high end it has
    // passed, which no later centroid's line crosses either and which are
    // swapped to the front. Each centroid tests only the segments that its
    // line crosses.
    std::sort(centroids.begin(), centroids.end(), [](const Centroid& l, const Centroid& r) { return l.y < r.y; });
    std::vector<WindingSegment> crossing = CrossingSegments(SegmentView{input});
    const std::size_t crossingCount = crossing.size();
    // An unfilled triangle is marked by its first index, which no vertex has.
    constexpr std::uint32_t kUnfilled = std::numeric_limits<std::uint32_t>::max();
    std::size_t first = 0;
    std::size_t next = 0;
    for (const Centroid& p : centroids) {
        while (next < crossingCount && crossing[next].low <= p.y) {
            ++next;
        }
        int winding = 0;
        for (std::size_t i = first; i < next; ++i) {
            const WindingSegment& s = crossing[i];
            if (s.high <= p.y) {
                std::swap(crossing[first++], crossing[i]);
                continue;
            }
            if (Cross(s.dx, s.dy, p.x - s.ax, p.y - s.ay) > 0.0) {
                winding += s.step;
            }
        }
        if (winding == 0) {
            triangles[3 * p.triangle] = kUnfilled;
        }
    }

    std::size_t kept = 0;
    for (std::size_t t = 0; t < count; ++t) {
        if (triangles[3 * t] != kUnfilled) {
            triangles[kept] = triangles[3 * t];
            triangles[kept + 1] = triangles[3 * t + 1];
            triangles[kept + 2] = triangles[3 * t + 2];
            kept += 3;
        }
    }
    triangles.resize(kept);
}

void RemoveTrianglesFlattenedByRounding(const TriangulationInput& input, TriangulationOutput& output)
{
    // Input points are floats already; crossing points are rounded to float
    // as they become vertices.
    const int inputPoints = input.PointCount();
    auto vertexAt = [&](int index) {
        const double* xy = index < inputPoints
                               ? &input.coordinates[2 * static_cast<std::size_t>(index)]
                               : &output.addedPoints[2 * static_cast<std::size_t>(index - inputPoints)];
        return Point{static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    };
    std::vector<std::uint32_t>& triangles = output.triangles;
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto i = static_cast<int>(triangles[t]);
        const auto j = static_cast<int>(triangles[t + 1]);
        const auto k = static_cast<int>(triangles[t + 2]);
        if (i >= inputPoints || j >= inputPoints || k >= inputPoints) {
            const Point a = vertexAt(i);
            const Point b = vertexAt(j);
            const Point c = vertexAt(k);
            if (!(Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y) > 0.0)) {
                continue;
            }
        }
        triangles[kept++] = static_cast<std::uint32_t>(i);
        triangles[kept++] = static_cast<std::uint32_t>(j);
        triangles[kept++] = static_cast<std::uint32_t>(k);
    }
    triangles.resize(kept);
}

} // namespace Velquin
