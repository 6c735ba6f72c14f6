#ifndef VELQUIN_TESTS_GEOMETRY_MESHTESTSUPPORT_H
#define VELQUIN_TESTS_GEOMETRY_MESHTESTSUPPORT_H

// Hand-built outlines and the reference measures that mesh tests compare
// against.

#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace VelquinTest {

// A GlyphOutline filled by hand, contour by contour, with the layout that
// LoadFontFace gives: one edge per point, each contour closed.
class HandOutline : public Velquin::GlyphOutline {
public:
    HandOutline() = default;

    // Appends a contour through the given points (x, y pairs, outline units).
    HandOutline& Contour(std::int32_t kind, const std::vector<float>& coordinates)
    {
        const auto first = static_cast<std::int32_t>(points.size());
        const std::size_t count = coordinates.size() / 2;
        for (std::size_t i = 0; i < count; ++i) {
            points.emplace_back(coordinates[2 * i], coordinates[2 * i + 1]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t next = i + 1 == count ? 0 : i + 1;
            edges.push_back({points[first + i], points[first + next]});
        }
        contourRanges.push_back(first);
        contourRanges.push_back(static_cast<std::int32_t>(points.size()) - 1);
        contourKinds.push_back(kind);
        return *this;
    }

    std::shared_ptr<Velquin::VFontChar> Record() const
    {
        return std::make_shared<Velquin::VFontChar>(std::make_shared<HandOutline>(*this));
    }
};

struct Segment {
    double ax, ay, bx, by;
};

// The contours of an outline as segments between consecutive edge starts.
inline std::vector<Segment> OutlineSegments(const Velquin::GlyphOutline& outline)
{
    std::vector<Segment> segments;
    for (std::size_t c = 0; c + 1 < outline.contourRanges.size(); c += 2) {
        const auto first = static_cast<std::size_t>(outline.contourRanges[c]);
        const auto last = static_cast<std::size_t>(outline.contourRanges[c + 1]);
        for (std::size_t k = first; k <= last; ++k) {
            const auto& a = outline.edges[k].start;
            const auto& b = outline.edges[k == last ? first : k + 1].start;
            segments.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return segments;
}

// Area of the region that the contours fill by the non-zero winding rule,
// which is how FreeType fills outlines. Horizontal slabs between every vertex
// height and every crossing height: inside a slab no segments cross, so the
// covered width is linear in y and its value at mid-height gives the area.
inline double NonZeroWindingArea(const Velquin::GlyphOutline& outline)
{
    const std::vector<Segment> segments = OutlineSegments(outline);
    std::vector<double> heights;
    for (const Segment& s : segments) {
        heights.push_back(s.ay);
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& p = segments[i];
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Segment& q = segments[j];
            if (std::max(p.ay, p.by) < std::min(q.ay, q.by) || std::max(q.ay, q.by) < std::min(p.ay, p.by)) {
                continue;
            }
            const double rx = p.bx - p.ax, ry = p.by - p.ay, sx = q.bx - q.ax, sy = q.by - q.ay;
            const double denominator = rx * sy - ry * sx;
            if (denominator == 0.0) {
                continue;
            }
            const double t = ((q.ax - p.ax) * sy - (q.ay - p.ay) * sx) / denominator;
            const double u = ((q.ax - p.ax) * ry - (q.ay - p.ay) * rx) / denominator;
            if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0) {
                heights.push_back(p.ay + t * ry);
            }
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());

    double area = 0.0;
    std::vector<std::pair<double, int>> crossings;
    for (std::size_t h = 0; h + 1 < heights.size(); ++h) {
        const double y = (heights[h] + heights[h + 1]) * 0.5;
        crossings.clear();
        for (const Segment& s : segments) {
            if ((s.ay < y) != (s.by < y)) {
                const double x = s.ax + (y - s.ay) * (s.bx - s.ax) / (s.by - s.ay);
                crossings.emplace_back(x, s.by > s.ay ? 1 : -1);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        double width = 0.0;
        for (std::size_t i = 0; i < crossings.size(); ++i) {
            winding += crossings[i].second;
            if (winding != 0 && i + 1 < crossings.size()) {
                width += crossings[i + 1].first - crossings[i].first;
            }
        }
        area += width * (heights[h + 1] - heights[h]);
    }
    return area;
}

} // namespace VelquinTest

#endif
