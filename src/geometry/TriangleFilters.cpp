#include "geometry/TriangleFilters.h"

#include "geometry/BandIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Velquin {
namespace {

constexpr std::size_t kMaxBands = 256;

// Bands per sqrt(segment count): the filter asks about one point per
// triangle, about as many as there are segments, so narrow bands, with few
// segments to visit per point, pay for their longer build.
constexpr std::size_t kBandsPerRoot = 2;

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

// The winding number of many points, each counted over only the segments of
// its band. Horizontal segments cross no line and are left out.
class BandedWinding {
public:
    explicit BandedWinding(const SegmentView& segments)
        : crossing_(CrossingSegments(segments)),
          bands_(crossing_.size(), kBandsPerRoot * static_cast<std::size_t>(std::sqrt(double(crossing_.size()))),
                 kMaxBands, [&](std::size_t i) { return std::make_pair(crossing_[i].low, crossing_[i].high); })
    {
        // One record per membership, laid out as the index's members, so
        // that a point's band is one run of records.
        const std::vector<std::size_t>& members = bands_.members();
        banded_.resize(members.size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            banded_[m] = crossing_[members[m]];
        }
    }

    // Non-zero where some contour fills p.
    int At(Point p) const
    {
        const std::size_t band = bands_.bandOf(p.y);
        const WindingSegment* s = banded_.data() + bands_.firstMember(band);
        const WindingSegment* const last = banded_.data() + bands_.firstMember(band + 1);
        int winding = 0;
        for (; s != last; ++s) {
            if (s->low <= p.y && p.y < s->high && Cross(s->dx, s->dy, p.x - s->ax, p.y - s->ay) > 0.0) {
                winding += s->step;
            }
        }
        return winding;
    }

private:
    static std::vector<WindingSegment> CrossingSegments(const SegmentView& segments)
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
            crossing.push_back(
                {up ? a.y : b.y, up ? b.y : a.y, a.x, a.y, up ? dx : -dx, up ? dy : -dy, up ? 1 : -1});
        }
        return crossing;
    }

    std::vector<WindingSegment> crossing_;
    BandIndex bands_;
    std::vector<WindingSegment> banded_;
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
