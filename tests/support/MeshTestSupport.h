#ifndef VELQUIN_TESTS_MESHTESTSUPPORT_H
#define VELQUIN_TESTS_MESHTESTSUPPORT_H

// The reference measures that mesh tests compare against.

#include "HandOutline.h"

#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VelquinTest {

struct Segment {
    double ax, ay, bx, by;
};

// The contours of an outline as segments between consecutive edge starts;
// ranges that do not lie within the edges are left out.
inline std::vector<Segment> OutlineSegments(const Velquin::GlyphOutline& outline)
{
    std::vector<Segment> segments;
    for (std::size_t c = 0; c + 1 < outline.contourRanges.size(); c += 2) {
        if (outline.contourRanges[c] < 0 || outline.contourRanges[c + 1] < outline.contourRanges[c] ||
            static_cast<std::size_t>(outline.contourRanges[c + 1]) >= outline.edges.size()) {
            continue;
        }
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

struct MeshCheck {
    bool ok = true;
    std::string problem;
};

// Meshes the record with divisor 1, so that the vertices are the outline's
// own coordinates, and checks the mesh: true returned, the outline's points
// appended first, every index naming an appended vertex, every triangle
// counter-clockwise with positive area, and the triangles' total area equal
// to the area that the contours fill (non-zero winding).
inline MeshCheck CheckMesh(const std::shared_ptr<Velquin::VFontChar>& record)
{
    MeshCheck check;
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    if (!Velquin::VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices)) {
        check.ok = false;
        check.problem = "returned false";
        return check;
    }
    const Velquin::GlyphOutline& outline = *record->outline;
    std::ostringstream problem;
    if (vertices.size() < outline.points.size() || indices.size() % 3 != 0) {
        problem << "vertex count " << vertices.size() << ", index count " << indices.size();
    }
    for (std::size_t i = 0; i < outline.points.size() && problem.str().empty(); ++i) {
        const vqk::Vector3& v = vertices[i];
        const vqk::Vector2& p = outline.points[i];
        if (!(v.x == p.x && v.y == p.y && v.z == 0.0f) && !(std::isnan(p.x) || std::isnan(p.y))) {
            problem << "vertex " << i << " is not outline point " << i;
        }
    }
    double meshArea = 0.0;
    for (std::size_t t = 0; t + 2 < indices.size() && problem.str().empty(); t += 3) {
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() ||
            indices[t + 2] >= vertices.size()) {
            problem << "triangle " << t / 3 << " has an index out of range";
            break;
        }
        const vqk::Vector3& a = vertices[indices[t]];
        const vqk::Vector3& b = vertices[indices[t + 1]];
        const vqk::Vector3& c = vertices[indices[t + 2]];
        const double doubled = (double(b.x) - a.x) * (double(c.y) - a.y) -
                               (double(c.x) - a.x) * (double(b.y) - a.y);
        if (!(doubled > 0.0)) {
            problem << "triangle " << t / 3 << " is not counter-clockwise (doubled area " << doubled
                    << ")";
            break;
        }
        meshArea += doubled * 0.5;
    }
    if (problem.str().empty()) {
        const double filled = NonZeroWindingArea(outline);
        // Crossing points come back rounded to float: allow a sliver of error.
        const double tolerance = 1e-5 * filled + 1.0;
        if (!(std::fabs(meshArea - filled) <= tolerance)) {
            problem << "mesh area " << meshArea << ", filled area " << filled;
        }
    }
    check.problem = problem.str();
    check.ok = check.problem.empty();
    return check;
}

} // namespace VelquinTest

#endif
