// The boundary of the filled region of a set of closed polygons: edges cut
// where contours meet, and only the pieces with filled area on one side kept.

#include "distancefield/DistanceRaster.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Velquin {

namespace {

struct Edge {
    double ax, ay, bx, by;
    std::size_t contour;
    bool aOnCurve, bOnCurve;
};

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// The edges sorted into horizontal bands of equal height, each edge listed
// in every band its y range meets, so that a winding number reads only the
// edges of the band its point lies in.
class WindingBands {
public:
    explicit WindingBands(const std::vector<Edge>& edges) : edges(edges)
    {
        low = edges.front().ay;
        double high = low;
        for (const Edge& e : edges) {
            low = std::min({low, e.ay, e.by});
            high = std::max({high, e.ay, e.by});
        }
        const std::size_t count = std::min<std::size_t>(4096, edges.size() / 4 + 1);
        scale = high > low ? static_cast<double>(count) / (high - low) : 0.0;
        start.assign(count + 1, 0);
        for (const Edge& e : edges) {
            for (std::size_t b = Band(std::min(e.ay, e.by)), last = Band(std::max(e.ay, e.by)); b <= last; ++b) {
                ++start[b + 1];
            }
        }
        for (std::size_t b = 0; b < count; ++b) start[b + 1] += start[b];
        members.resize(start[count]);
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[k];
            for (std::size_t b = Band(std::min(e.ay, e.by)), last = Band(std::max(e.ay, e.by)); b <= last; ++b) {
                members[fill[b]++] = k;
            }
        }
    }

    // Non-zero winding number around (px, py); each edge counts on the
    // half-open range [low y, high y), so a ray through a vertex counts once.
    int At(double px, double py) const
    {
        const double position = (py - low) * scale;
        if (!(position >= 0.0) || position > static_cast<double>(start.size() - 1)) return 0;
        const std::size_t band = Band(py);
        int winding = 0;
        for (std::size_t m = start[band]; m < start[band + 1]; ++m) {
            const Edge& e = edges[members[m]];
            if (e.ay <= py) {
                if (e.by > py && Cross(e.bx - e.ax, e.by - e.ay, px - e.ax, py - e.ay) > 0) ++winding;
            } else if (e.by <= py && Cross(e.bx - e.ax, e.by - e.ay, px - e.ax, py - e.ay) < 0) {
                --winding;
            }
        }
        return winding;
    }

private:
    std::size_t Band(double y) const
    {
        const double position = std::max(0.0, (y - low) * scale);
        return std::min(start.size() - 2, static_cast<std::size_t>(position));
    }

    const std::vector<Edge>& edges;
    double low = 0.0;
    double scale = 0.0;
    std::vector<std::size_t> start;   // per band, into members; one more at the end
    std::vector<std::size_t> members; // edge indices
};

// Which side of the piece from (ax, ay) to (bx, by) alone is filled: +1 the
// left, -1 the right, 0 both or neither. The winding is taken just left and
// just right of its midpoint; the offset is far below a pixel yet far above
// the rounding of the coordinates.
int FilledSide(const WindingBands& winding, double ax, double ay, double bx, double by, double offset)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length = std::hypot(dx, dy);
    const double mx = 0.5 * (ax + bx);
    const double my = 0.5 * (ay + by);
    const double nx = -dy / length * offset;
    const double ny = dx / length * offset;
    const bool left = winding.At(mx + nx, my + ny) != 0;
    const bool right = winding.At(mx - nx, my - ny) != 0;
    return left == right ? 0 : (left ? 1 : -1);
}

// Records where edges e and f meet: interior parameters go to the cut lists,
// and both contours are marked as meeting another edge. Adjacent edges of one
// contour share an endpoint by construction; only a fold back along each
// other counts for them.
// Whether an end of either edge lies within `distance` of the other edge.
bool NearerThan(const Edge& p, const Edge& q, double distance)
{
    auto near = [distance](const Edge& e, double x, double y) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay;
        const double t = std::min(1.0, std::max(0.0, ((x - e.ax) * dx + (y - e.ay) * dy) / (dx * dx + dy * dy)));
        const double ex = x - e.ax - t * dx, ey = y - e.ay - t * dy;
        return ex * ex + ey * ey < distance * distance;
    };
    return near(p, q.ax, q.ay) || near(p, q.bx, q.by) || near(q, p.ax, p.ay) || near(q, p.bx, p.by);
}

void Meet(const std::vector<Edge>& edges, std::size_t e, std::size_t f, bool adjacent,
          std::vector<std::vector<double>>& cuts, std::vector<char>& involved, std::vector<double>* sines,
          double touching)
{
    const Edge& p = edges[e];
    const Edge& q = edges[f];
    const double d1x = p.bx - p.ax, d1y = p.by - p.ay;
    const double d2x = q.bx - q.ax, d2y = q.by - q.ay;
    const double len1 = std::hypot(d1x, d1y), len2 = std::hypot(d2x, d2y);
    const double denominator = Cross(d1x, d1y, d2x, d2y);
    const double wx = q.ax - p.ax, wy = q.ay - p.ay;
    constexpr double kInterior = 1e-12;
    if (std::fabs(denominator) > 1e-12 * len1 * len2) {
        if (adjacent) {
            // Where a contour turns back at a spike, the curves either side
            // may cross beside the tip, a fold the chords (which only meet at
            // the tip) do not show. A curve within touching / 2 of its chord
            // of length L leaves the chord's end at a slope of at most
            // 2 touching / L (a quadratic's deviation grows as 4 u (1 - u)
            // times its largest; a cubic's ends are bounded as much by the
            // flattening's control-point test), so the two can meet only
            // when the sine between the chords is below the sum of theirs.
            if (sines != nullptr && d1x * d2x + d1y * d2y < 0.0 &&
                std::fabs(denominator) < 2.0 * touching * (len1 + len2)) {
                (*sines)[p.contour] = 0.0;
            }
            return;
        }
        const double t = Cross(wx, wy, d2x, d2y) / denominator;
        const double u = Cross(wx, wy, d1x, d1y) / denominator;
        const double slack = 1e-12;
        if (t < -slack || t > 1 + slack || u < -slack || u > 1 + slack) {
            // Edges that pass nearer each other than the flattening's error
            // may cross on the exact curves: a fold, or two curves touching.
            if (sines != nullptr && NearerThan(p, q, touching)) {
                (*sines)[p.contour] = 0.0;
                (*sines)[q.contour] = 0.0;
            }
            return;
        }
        if (t > kInterior && t < 1 - kInterior) cuts[e].push_back(t);
        if (u > kInterior && u < 1 - kInterior) cuts[f].push_back(u);
        involved[p.contour] = 1;
        involved[q.contour] = 1;
        if (sines != nullptr) {
            const double sine = std::fabs(denominator) / (len1 * len2);
            (*sines)[p.contour] = std::min((*sines)[p.contour], sine);
            (*sines)[q.contour] = std::min((*sines)[q.contour], sine);
        }
        return;
    }
    // Parallel: only collinear edges that overlap meet.
    if (std::fabs(Cross(d1x, d1y, wx, wy)) > 1e-9 * len1) return;
    const double inv1 = 1.0 / (len1 * len1), inv2 = 1.0 / (len2 * len2);
    const double ta = (wx * d1x + wy * d1y) * inv1;
    const double tb = ((q.bx - p.ax) * d1x + (q.by - p.ay) * d1y) * inv1;
    const double overlap = std::min(1.0, std::max(ta, tb)) - std::max(0.0, std::min(ta, tb));
    if (overlap < (adjacent ? kInterior : 0.0)) return;
    for (double t : {ta, tb}) {
        if (t > kInterior && t < 1 - kInterior) cuts[e].push_back(t);
    }
    for (double u : {-(wx * d2x + wy * d2y) * inv2, ((p.bx - q.ax) * d2x + (p.by - q.ay) * d2y) * inv2}) {
        if (u > kInterior && u < 1 - kInterior) cuts[f].push_back(u);
    }
    involved[p.contour] = 1;
    involved[q.contour] = 1;
}

} // namespace

void FilledBoundary(const DistancePolygon& polygon, std::vector<BoundaryPiece>& out,
                    std::vector<double>* crossingSines, double touching)
{
    out.clear();
    if (crossingSines != nullptr) crossingSines->assign(polygon.contourEnds.size(), 1.0);
    std::vector<Edge> edges;
    // Per edge: index of the previous edge of its contour, for adjacency.
    std::vector<std::size_t> previous;
    std::vector<std::size_t> contourFirstEdge;
    double extent = 1.0;
    std::size_t start = 0;
    for (std::size_t contour = 0; contour < polygon.contourEnds.size(); ++contour) {
        const std::size_t end = std::min(polygon.contourEnds[contour], polygon.points.size());
        const std::size_t first = edges.size();
        contourFirstEdge.push_back(first);
        for (std::size_t i = start; end - start >= 2 && i < end; ++i) {
            const DistancePolygon::Point& a = polygon.points[i];
            const DistancePolygon::Point& b = polygon.points[i + 1 < end ? i + 1 : start];
            if (a.x == b.x && a.y == b.y) continue;
            const std::size_t next = i + 1 < end ? i + 1 : start;
            const bool marked = !polygon.onCurve.empty();
            edges.push_back({a.x, a.y, b.x, b.y, contour, !marked || polygon.onCurve[i],
                             !marked || polygon.onCurve[next]});
            previous.push_back(edges.size() - 2);
            extent = std::max({extent, std::fabs(a.x), std::fabs(a.y)});
        }
        if (edges.size() > first) previous[first] = edges.size() - 1;
        start = std::max(start, end);
    }
    contourFirstEdge.push_back(edges.size());
    if (edges.empty()) return;

    // Sweep over the edges in order of their left ends: only edges whose
    // x ranges overlap, or come within `touching` of each other, are tested
    // against each other.
    std::vector<std::size_t> order(edges.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<double> left(edges.size()), right(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        left[i] = std::min(edges[i].ax, edges[i].bx);
        right[i] = std::max(edges[i].ax, edges[i].bx);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return left[a] < left[b]; });
    std::vector<std::vector<double>> cuts(edges.size());
    std::vector<char> involved(polygon.contourEnds.size(), 0);
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const std::size_t e = order[oi];
        const double eLow = std::min(edges[e].ay, edges[e].by), eHigh = std::max(edges[e].ay, edges[e].by);
        for (std::size_t oj = oi + 1; oj < order.size() && left[order[oj]] <= right[e] + touching; ++oj) {
            const std::size_t f = order[oj];
            if (std::max(edges[f].ay, edges[f].by) < eLow - touching ||
                std::min(edges[f].ay, edges[f].by) > eHigh + touching) {
                continue;
            }
            const bool adjacent = previous[e] == f || previous[f] == e;
            Meet(edges, e, f, adjacent, cuts, involved, crossingSines, touching);
        }
    }

    // A spike whose sides leave the tip along one tangent is thinner than
    // the offset over about the square root of offset / curvature beside the
    // tip, and its pieces there are lost: at 1e-10 of the extent that is a
    // few thousandths of a pixel for the spikes of hieroglyphs at 480 pixels
    // (at 1e-7 it was a tenth), while the coordinates' rounding (about 1e-16
    // of the extent) is still far below.
    const double offset = 1e-10 * extent;
    const WindingBands winding(edges);
    for (std::size_t contour = 0; contour + 1 < contourFirstEdge.size(); ++contour) {
        const std::size_t first = contourFirstEdge[contour], last = contourFirstEdge[contour + 1];
        if (first == last) continue;
        if (!involved[contour]) {
            // Nothing crosses or touches it, so the winding beside it is the
            // same all along: one test on its longest edge decides for all.
            std::size_t longest = first;
            double longestLength = -1.0;
            for (std::size_t e = first; e < last; ++e) {
                const double length = std::hypot(edges[e].bx - edges[e].ax, edges[e].by - edges[e].ay);
                if (length > longestLength) longest = e, longestLength = length;
            }
            const Edge& l = edges[longest];
            if (const int side = FilledSide(winding, l.ax, l.ay, l.bx, l.by, offset)) {
                for (std::size_t e = first; e < last; ++e) {
                    const Edge& edge = edges[e];
                    out.push_back({edge.ax, edge.ay, edge.bx, edge.by, side > 0, edge.aOnCurve, edge.bOnCurve});
                }
            }
            continue;
        }
        for (std::size_t e = first; e < last; ++e) {
            const Edge& edge = edges[e];
            std::vector<double>& t = cuts[e];
            t.push_back(0.0);
            t.push_back(1.0);
            std::sort(t.begin(), t.end());
            const double dx = edge.bx - edge.ax, dy = edge.by - edge.ay;
            const double length = std::hypot(dx, dy);
            for (std::size_t k = 0; k + 1 < t.size(); ++k) {
                if ((t[k + 1] - t[k]) * length < 1e-9) continue;
                const double ax = edge.ax + dx * t[k], ay = edge.ay + dy * t[k];
                const double bx = t[k + 1] == 1.0 ? edge.bx : edge.ax + dx * t[k + 1];
                const double by = t[k + 1] == 1.0 ? edge.by : edge.ay + dy * t[k + 1];
                if (const int side = FilledSide(winding, ax, ay, bx, by, offset)) {
                    out.push_back({ax, ay, bx, by, side > 0, k > 0 || edge.aOnCurve,
                                   k + 2 < t.size() || edge.bOnCurve});
                }
            }
        }
    }
}

} // namespace Velquin
