// The bands of a bevel, the regions between its rings, triangulated in the
// plane: all rings at once by the triangulator itself (the offsetting's
// paths need none of the mesh's cleaning or repair), and where that fails,
// band by band through the mesh's own pipeline: the rings go in as contours
// (the inner one turned over, so that its region is a hole), and the
// filling rule comes with it. No point is added where the rings stay apart,
// so neighbouring bands meet along the rings' own edges.

#include "solid/Bevel.h"

#include "mesh/OutlineMesh.h"
#include "mesh/TriangleMesher.h"

#include <algorithm>

namespace Velquin {

namespace {

// The rings as an outline, in outline units; every grid point is a float
// exactly.
class RingOutline : public GlyphOutline {
public:
    void Add(const GridPaths& ring, bool turnedOver, double unitsPerGrid)
    {
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            const std::uint32_t begin = ring.begin[p];
            const std::uint32_t end = ring.begin[p + 1];
            const auto first = static_cast<std::int32_t>(points.size());
            double doubledArea = 0.0;
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::uint32_t source = turnedOver ? begin + (end - 1 - i) : i;
                points.emplace_back(static_cast<float>(ring.xy[2 * source] * unitsPerGrid),
                                    static_cast<float>(ring.xy[2 * source + 1] * unitsPerGrid));
                const std::uint32_t following = i + 1 == end ? begin : i + 1;
                doubledArea += static_cast<double>(ring.xy[2 * i]) * ring.xy[2 * following + 1] -
                               static_cast<double>(ring.xy[2 * following]) * ring.xy[2 * i + 1];
            }
            const auto last = static_cast<std::int32_t>(points.size()) - 1;
            for (std::int32_t i = first; i <= last; ++i) {
                edges.push_back({points[i], points[i == last ? first : i + 1]});
            }
            contourRanges.push_back(first);
            contourRanges.push_back(last);
            // Counter-clockwise as it goes in: filled; clockwise: a hole.
            contourKinds.push_back((doubledArea > 0.0) != turnedOver ? 1 : 0);
        }
    }
};

// Whether the point lies inside the ring's region (non-zero winding of its
// paths), for a triangle's centroid, which never lies on a ring.
bool InsideRing(const GridPaths& ring, double x, double y)
{
    int winding = 0;
    for (std::size_t p = 0; p < ring.PathCount(); ++p) {
        for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
            const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
            const double ax = static_cast<double>(ring.xy[2 * a]), ay = static_cast<double>(ring.xy[2 * a + 1]);
            const double bx = static_cast<double>(ring.xy[2 * b]), by = static_cast<double>(ring.xy[2 * b + 1]);
            if ((ay <= y) != (by <= y)) {
                const double side = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
                winding += by > ay ? (side > 0.0 ? 1 : 0) : (side < 0.0 ? -1 : 0);
            }
        }
    }
    return winding != 0;
}

} // namespace

bool TriangulateAllRings(const BevelRings& rings, std::vector<std::vector<RingPoint>>& bands,
                         std::vector<RingPoint>& face)
{
    const std::size_t ringCount = rings.rings.size();
    bands.assign(ringCount - 1, {});
    face.clear();
    // Every ring point, numbered ring by ring, and its ring.
    std::vector<std::uint32_t> ringOf;
    std::vector<std::uint32_t> firstOf{0}; // per ring, its first point
    for (std::size_t r = 0; r < ringCount; ++r) {
        ringOf.resize(ringOf.size() + rings.rings[r].PointCount(), static_cast<std::uint32_t>(r));
        firstOf.push_back(static_cast<std::uint32_t>(ringOf.size()));
    }
    const std::size_t pointCount = ringOf.size();
    auto gridX = [&](std::uint32_t point) {
        return rings.rings[ringOf[point]].xy[2 * (point - firstOf[ringOf[point]])];
    };
    auto gridY = [&](std::uint32_t point) {
        return rings.rings[ringOf[point]].xy[2 * (point - firstOf[ringOf[point]]) + 1];
    };

    // The rings are what the offsetting gives: paths that neither cross nor
    // touch but at shared points (a ring's own paths only; kept rings lie
    // apart), so they go to the triangulator as they are, without the
    // mesh's cleaning and repair: each position once (the first point
    // there stands for it, as in the mesh's pipeline), each edge a segment.
    struct Placed {
        std::int64_t x, y;
        std::uint32_t point;
        bool operator<(const Placed& other) const
        {
            if (x != other.x) return x < other.x;
            if (y != other.y) return y < other.y;
            return point < other.point;
        }
    };
    std::vector<Placed> byPosition;
    byPosition.reserve(pointCount);
    for (std::size_t r = 0; r < ringCount; ++r) {
        const GridPaths& ring = rings.rings[r];
        for (std::uint32_t i = 0; i < ring.PointCount(); ++i) {
            byPosition.push_back({ring.xy[2 * i], ring.xy[2 * i + 1], firstOf[r] + i});
        }
    }
    std::sort(byPosition.begin(), byPosition.end());
    std::vector<int> inputOf(pointCount);    // per ring point, its triangulator point
    std::vector<std::uint32_t> pointOfInput; // per triangulator point, the first ring point there
    pointOfInput.reserve(pointCount);
    TriangulationInput graph;
    graph.coordinates.reserve(2 * pointCount);
    graph.pointMarkers.reserve(pointCount);
    const double unitsPerGrid = 1.0 / rings.gridPerUnit;
    for (std::size_t k = 0; k < pointCount; ++k) {
        const std::uint32_t i = byPosition[k].point;
        if (k > 0 && byPosition[k].x == byPosition[k - 1].x && byPosition[k].y == byPosition[k - 1].y) {
            if (ringOf[i] != ringOf[pointOfInput.back()]) {
                return false; // two rings meet: the band between them has nothing to fill here
            }
        } else {
            pointOfInput.push_back(i);
            graph.coordinates.push_back(static_cast<double>(byPosition[k].x) * unitsPerGrid);
            graph.coordinates.push_back(static_cast<double>(byPosition[k].y) * unitsPerGrid);
            graph.pointMarkers.push_back(0);
        }
        inputOf[i] = static_cast<int>(pointOfInput.size()) - 1;
    }
    if (pointOfInput.size() < 3) {
        return false;
    }
    // A ring's edges run with its region on their left: a triangle with an
    // edge along a ring, in the ring's direction, lies inside it.
    std::vector<std::uint32_t> following(pointCount);
    for (std::size_t r = 0; r < ringCount; ++r) {
        const GridPaths& ring = rings.rings[r];
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
                const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
                following[firstOf[r] + a] = firstOf[r] + b;
            }
        }
    }
    graph.segments.reserve(2 * pointCount);
    graph.segmentMarkers.reserve(pointCount);
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        if (inputOf[i] == inputOf[following[i]]) continue;
        graph.segments.push_back(inputOf[i]);
        graph.segments.push_back(inputOf[following[i]]);
        graph.segmentMarkers.push_back(1);
    }
    // No hole points: the triangles outside the region that the
    // triangulator keeps (in its holes, inside its convex hull) touch ring
    // 0 alone and are left out below.
    TriangulationOutput mesh;
    if (!RunTriangulator(graph, CallVector<double>(), mesh) || !mesh.addedPoints.empty()) {
        return false;
    }
    // Whether a ring edge runs from a to b, at the positions of ring points
    // a and b (at a shared position, any of the points there).
    std::vector<std::uint32_t> edgeBegin(pointOfInput.size() + 1, 0);
    for (std::uint32_t i = 0; i < pointCount; ++i) ++edgeBegin[inputOf[i] + 1];
    for (std::size_t k = 1; k < edgeBegin.size(); ++k) edgeBegin[k] += edgeBegin[k - 1];
    std::vector<std::uint32_t> edgeTo(pointCount);
    {
        std::vector<std::uint32_t> fill(edgeBegin.begin(), edgeBegin.end() - 1);
        for (std::uint32_t i = 0; i < pointCount; ++i)
            edgeTo[fill[inputOf[i]]++] = static_cast<std::uint32_t>(inputOf[following[i]]);
    }
    auto ringEdge = [&](std::uint32_t a, std::uint32_t b) {
        for (std::uint32_t k = edgeBegin[a]; k < edgeBegin[a + 1]; ++k) {
            if (edgeTo[k] == b) return true;
        }
        return false;
    };
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t input[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
        const std::uint32_t corner[3] = {pointOfInput[input[0]], pointOfInput[input[1]],
                                         pointOfInput[input[2]]};
        const std::uint32_t low = std::min({ringOf[corner[0]], ringOf[corner[1]], ringOf[corner[2]]});
        const std::uint32_t high = std::max({ringOf[corner[0]], ringOf[corner[1]], ringOf[corner[2]]});
        if (high > low + 1) {
            return false; // a ring between them vanished here but not its inner one
        }
        std::size_t band = low; // inside ring low, outside ring low + 1
        if (high == low) {
            int inside = -1;
            for (int c = 0; c < 3 && inside < 0; ++c) {
                const std::uint32_t a = input[c], b = input[(c + 1) % 3];
                if (ringEdge(a, b))
                    inside = 1;
                else if (ringEdge(b, a))
                    inside = 0;
            }
            if (inside < 0) {
                const double x =
                    (double(gridX(corner[0])) + double(gridX(corner[1])) + double(gridX(corner[2]))) / 3.0;
                const double y =
                    (double(gridY(corner[0])) + double(gridY(corner[1])) + double(gridY(corner[2]))) / 3.0;
                inside = InsideRing(rings.rings[low], x, y) ? 1 : 0;
            }
            if (inside == 0) {
                if (low == 0) continue; // outside the region
                band = low - 1;
            }
        }
        std::vector<RingPoint>& into = band + 1 == ringCount ? face : bands[band];
        for (const std::uint32_t c : corner) {
            into.push_back({ringOf[c] == band ? 0u : 1u, c - firstOf[ringOf[c]]});
        }
    }
    return true;
}

bool TriangulateBand(const GridPaths& outer, const GridPaths* inner, double gridPerUnit,
                     std::vector<RingPoint>& triangles)
{
    RingOutline outline;
    outline.Add(outer, false, 1.0 / gridPerUnit);
    const std::size_t outerCount = outline.points.size();
    if (inner != nullptr) {
        outline.Add(*inner, true, 1.0 / gridPerUnit);
    }
    if (outline.points.empty()) {
        return true;
    }
    const OutlineTriangulation mesh = TriangulateOutline(outline);
    if (!mesh.addedPoints.empty()) {
        return false;
    }
    // Outline point i: outer's point i, or a point of inner's paths, each
    // path turned over.
    std::vector<RingPoint> pointOf(outline.points.size());
    for (std::uint32_t i = 0; i < outerCount; ++i) {
        pointOf[i] = {0, i};
    }
    if (inner != nullptr) {
        std::size_t at = outerCount;
        for (std::size_t p = 0; p < inner->PathCount(); ++p) {
            for (std::uint32_t i = inner->begin[p + 1]; i-- > inner->begin[p];) {
                pointOf[at++] = {1, i};
            }
        }
    }
    triangles.reserve(triangles.size() + mesh.indices.size());
    for (const std::uint32_t index : mesh.indices) {
        triangles.push_back(pointOf[index]);
    }
    return true;
}

} // namespace Velquin
