#include "geometry/TriangleFilters.h"

#include "geometry/BandIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Velquin {
namespace {

constexpr std::size_t kMaxBands = 256;

// The winding number of many points, each counted over only the segments of
// its band.
class BandedWinding {
public:
    explicit BandedWinding(const SegmentView& segments)
        : segments_(segments), bands_(segments.Count(), kMaxBands, [&](std::size_t s) {
              const double y0 = segments.From(s).y;
              const double y1 = segments.To(s).y;
              return std::make_pair(std::min(y0, y1), std::max(y0, y1));
          })
    {
    }

    // Non-zero where some contour fills p.
    int At(Point p) const
    {
        int winding = 0;
        for (const std::size_t* s = bands_.begin(p.y); s != bands_.end(p.y); ++s) {
            const Point a = segments_.From(*s);
            const Point b = segments_.To(*s);
            const bool upward = a.y <= p.y && p.y < b.y;
            if (!upward && !(b.y <= p.y && p.y < a.y)) {
                continue;
            }
            const double side = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
            if (upward && side > 0.0) {
                ++winding;
            } else if (!upward && side < 0.0) {
                --winding;
            }
        }
        return winding;
    }

private:
    SegmentView segments_;
    BandIndex bands_;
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
    const BandedWinding winding(SegmentView{input});
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Point a = pointAt(triangles[t]);
        const Point b = pointAt(triangles[t + 1]);
        const Point c = pointAt(triangles[t + 2]);
        const Point centroid{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
        if (winding.At(centroid) != 0) {
            std::copy(triangles.begin() + static_cast<std::ptrdiff_t>(t),
                      triangles.begin() + static_cast<std::ptrdiff_t>(t + 3),
                      triangles.begin() + static_cast<std::ptrdiff_t>(kept));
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
