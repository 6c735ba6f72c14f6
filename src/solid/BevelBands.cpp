// The bands of a bevel, the regions between its rings, triangulated in the
// plane: stitched ring to ring where each path of one ring has its partner
// in the next (checked exactly, triangle by triangle); else by the
// triangulator itself on the band's two rings (the offsetting's paths need
// none of the mesh's cleaning or repair), and where that fails, band by
// band through the mesh's own pipeline: the rings go in as contours (the
// inner one turned over, so that its region is a hole), and the filling
// rule comes with it. No point is added where the rings stay apart, so
// neighbouring bands meet along the rings' own edges.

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

// Twice the signed area of the triangle a, b, c of grid points: above 0
// where it turns counter-clockwise. Exact: the coordinates stay below 2^25,
// so each product stays below 2^52.
double Orientation(const std::int64_t* a, const std::int64_t* b, const std::int64_t* c)
{
    return static_cast<double>(b[0] - a[0]) * static_cast<double>(c[1] - a[1]) -
           static_cast<double>(b[1] - a[1]) * static_cast<double>(c[0] - a[0]);
}

double SquaredDistance(const std::int64_t* a, const std::int64_t* b)
{
    const auto dx = static_cast<double>(a[0] - b[0]);
    const auto dy = static_cast<double>(a[1] - b[1]);
    return dx * dx + dy * dy;
}

// A path's bounding box and which way it turns.
struct PathBox {
    std::int64_t lowX, lowY, highX, highY;
    bool counterClockwise;

    bool Holds(const PathBox& other) const
    {
        return lowX <= other.lowX && lowY <= other.lowY && highX >= other.highX && highY >= other.highY;
    }
};

std::vector<PathBox> PathBoxes(const GridPaths& ring)
{
    std::vector<PathBox> boxes(ring.PathCount());
    for (std::size_t p = 0; p < ring.PathCount(); ++p) {
        PathBox& box = boxes[p];
        const std::uint32_t begin = ring.begin[p], end = ring.begin[p + 1];
        box.lowX = box.highX = ring.xy[2 * begin];
        box.lowY = box.highY = ring.xy[2 * begin + 1];
        double doubledArea = 0.0;
        for (std::uint32_t a = begin; a < end; ++a) {
            const std::uint32_t b = a + 1 == end ? begin : a + 1;
            const std::int64_t x = ring.xy[2 * a], y = ring.xy[2 * a + 1];
            box.lowX = std::min(box.lowX, x), box.highX = std::max(box.highX, x);
            box.lowY = std::min(box.lowY, y), box.highY = std::max(box.highY, y);
            doubledArea += static_cast<double>(x - ring.xy[2 * begin]) *
                               static_cast<double>(ring.xy[2 * b + 1] - ring.xy[2 * begin + 1]) -
                           static_cast<double>(ring.xy[2 * b] - ring.xy[2 * begin]) *
                               static_cast<double>(y - ring.xy[2 * begin + 1]);
        }
        box.counterClockwise = doubledArea > 0.0;
    }
    return boxes;
}

// Whether a grid point lies inside one path of a ring (its winding there is
// not 0).
bool InsidePath(const GridPaths& ring, std::size_t path, const std::int64_t* point)
{
    GridPaths one;
    one.xy.assign(ring.xy.begin() + 2 * ring.begin[path], ring.xy.begin() + 2 * ring.begin[path + 1]);
    one.begin.push_back(ring.begin[path + 1] - ring.begin[path]);
    return InsideRing(one, static_cast<double>(point[0]), static_cast<double>(point[1]));
}

// Per path of inner, the path of outer that it runs beside: the one of its
// turn whose box holds it (an outer boundary) or that it holds (a hole),
// told apart by a point where more than one does. Returns false unless each
// path of either ring has exactly one partner.
bool PairPaths(const GridPaths& outer, const GridPaths& inner, std::vector<std::uint32_t>& partner)
{
    if (outer.PathCount() != inner.PathCount()) {
        return false; // a part vanished, split or merged
    }
    if (outer.PathCount() == 1) {
        partner.assign(1, 0); // an outer boundary each: no other partner
        return true;
    }
    const std::vector<PathBox> outerBoxes = PathBoxes(outer), innerBoxes = PathBoxes(inner);
    // A partner's box overlaps the path's along x, so only the outer paths
    // whose left edge lies within the widest outer box of the path's are
    // looked at: glyphs of thousands of contours pair without comparing
    // every two.
    std::vector<std::uint32_t> byLeft(outer.PathCount());
    std::int64_t widest = 0;
    for (std::uint32_t p = 0; p < byLeft.size(); ++p) {
        byLeft[p] = p;
        widest = std::max(widest, outerBoxes[p].highX - outerBoxes[p].lowX);
    }
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::uint32_t a, std::uint32_t b) { return outerBoxes[a].lowX < outerBoxes[b].lowX; });
    const auto firstLeftOf = [&](std::int64_t x) {
        return std::lower_bound(byLeft.begin(), byLeft.end(), x,
                                [&](std::uint32_t p, std::int64_t value) { return outerBoxes[p].lowX < value; });
    };
    std::vector<std::uint8_t> taken(outer.PathCount(), 0);
    partner.assign(inner.PathCount(), 0);
    for (std::size_t q = 0; q < inner.PathCount(); ++q) {
        const PathBox& box = innerBoxes[q];
        const auto first = firstLeftOf(box.lowX - widest);
        const auto last = std::upper_bound(first, byLeft.end(), box.highX, [&](std::int64_t value, std::uint32_t p) {
            return value < outerBoxes[p].lowX;
        });
        std::size_t found = outer.PathCount();
        int candidates = 0;
        for (int pass = 0; pass < 2 && candidates != 1; ++pass) {
            candidates = 0;
            for (auto at = first; at != last; ++at) {
                const std::size_t p = *at;
                const PathBox& other = outerBoxes[p];
                if (other.counterClockwise != box.counterClockwise) continue;
                if (box.counterClockwise ? !other.Holds(box) : !box.Holds(other)) continue;
                // Where boxes do not tell, a point: an outer boundary's
                // point inside its partner, a hole's partner's point inside
                // it.
                if (pass == 1 &&
                    (box.counterClockwise ? !InsidePath(outer, p, &inner.xy[2 * inner.begin[q]])
                                          : !InsidePath(inner, q, &outer.xy[2 * outer.begin[p]]))) {
                    continue;
                }
                found = p;
                ++candidates;
            }
        }
        if (candidates != 1 || taken[found] != 0) {
            return false;
        }
        taken[found] = 1;
        partner[q] = static_cast<std::uint32_t>(found);
    }
    return true;
}

} // namespace

bool TriangulateRingRange(const BevelRings& rings, std::size_t firstRing, std::size_t ringCount,
                          std::vector<std::vector<RingPoint>>& bands, std::vector<RingPoint>& face)
{
    const GridPaths* const range = &rings.rings[firstRing];
    bands.assign(ringCount - 1, {});
    face.clear();
    // Every ring point, numbered ring by ring, and its ring.
    std::vector<std::uint32_t> ringOf;
    std::vector<std::uint32_t> firstOf{0}; // per ring, its first point
    for (std::size_t r = 0; r < ringCount; ++r) {
        ringOf.resize(ringOf.size() + range[r].PointCount(), static_cast<std::uint32_t>(r));
        firstOf.push_back(static_cast<std::uint32_t>(ringOf.size()));
    }
    const std::size_t pointCount = ringOf.size();
    auto gridX = [&](std::uint32_t point) {
        return range[ringOf[point]].xy[2 * (point - firstOf[ringOf[point]])];
    };
    auto gridY = [&](std::uint32_t point) {
        return range[ringOf[point]].xy[2 * (point - firstOf[ringOf[point]]) + 1];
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
        const GridPaths& ring = range[r];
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
        const GridPaths& ring = range[r];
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
                inside = InsideRing(range[low], x, y) ? 1 : 0;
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

bool StitchBand(const GridPaths& outer, const GridPaths& inner, std::vector<RingPoint>& triangles)
{
    std::vector<std::uint32_t> partner;
    if (outer.PathCount() == 0 || !PairPaths(outer, inner, partner)) {
        return false;
    }
    // A triangle per step: one per point of either ring.
    const std::size_t before = triangles.size();
    triangles.resize(before + 3 * (outer.PointCount() + inner.PointCount()));
    std::size_t at = before;
    for (std::size_t q = 0; q < inner.PathCount(); ++q) {
        const std::uint32_t outerBegin = outer.begin[partner[q]];
        const std::uint32_t outerCount = outer.begin[partner[q] + 1] - outerBegin;
        const std::uint32_t innerBegin = inner.begin[q];
        const std::uint32_t innerCount = inner.begin[q + 1] - innerBegin;
        const std::int64_t* outerXy = &outer.xy[2 * outerBegin];
        const std::int64_t* innerXy = &inner.xy[2 * innerBegin];
        // From the outer path's first point and the inner point nearest it,
        // once around both: each step takes the next point of one side, the
        // one whose new diagonal is shorter, as far as its triangle turns
        // counter-clockwise.
        std::uint32_t j = 0;
        {
            double nearest = SquaredDistance(outerXy, innerXy);
            for (std::uint32_t k = 1; k < innerCount; ++k) {
                const double distance = SquaredDistance(outerXy, innerXy + 2 * k);
                if (distance < nearest) nearest = distance, j = k;
            }
        }
        std::uint32_t i = 0, outerSteps = 0, innerSteps = 0;
        while (outerSteps < outerCount || innerSteps < innerCount) {
            const std::uint32_t nextI = i + 1 == outerCount ? 0 : i + 1;
            const std::uint32_t nextJ = j + 1 == innerCount ? 0 : j + 1;
            const std::int64_t* a = outerXy + 2 * i;
            const std::int64_t* b = innerXy + 2 * j;
            const bool outerTurns = outerSteps < outerCount && Orientation(a, outerXy + 2 * nextI, b) > 0.0;
            const bool innerTurns = innerSteps < innerCount && Orientation(a, innerXy + 2 * nextJ, b) > 0.0;
            bool takeOuter = outerTurns;
            if (outerTurns && innerTurns) {
                takeOuter =
                    SquaredDistance(outerXy + 2 * nextI, b) <= SquaredDistance(a, innerXy + 2 * nextJ);
            } else if (!outerTurns && !innerTurns) {
                triangles.resize(before);
                return false;
            }
            RingPoint* corner = &triangles[at];
            at += 3;
            corner[0] = {0, outerBegin + i};
            if (takeOuter) {
                corner[1] = {0, outerBegin + nextI};
                corner[2] = {1, innerBegin + j};
                i = nextI, ++outerSteps;
            } else {
                corner[1] = {1, innerBegin + nextJ};
                corner[2] = {1, innerBegin + j};
                j = nextJ, ++innerSteps;
            }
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
