// Union and inset of grid polygons with Clipper.

#include "solid/RegionOffset.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

ClipperLib::Paths ToClipper(const GridPaths& paths)
{
    ClipperLib::Paths out(paths.PathCount());
    for (std::size_t p = 0; p < paths.PathCount(); ++p) {
        out[p].reserve(paths.begin[p + 1] - paths.begin[p]);
        for (std::uint32_t i = paths.begin[p]; i < paths.begin[p + 1]; ++i) {
            out[p].emplace_back(paths.xy[2 * i], paths.xy[2 * i + 1]);
        }
    }
    return out;
}

void FromClipper(const ClipperLib::Paths& paths, GridPaths& out)
{
    out.Clear();
    std::size_t pointCount = 0;
    for (const ClipperLib::Path& path : paths) pointCount += path.size();
    out.xy.reserve(2 * pointCount);
    out.begin.reserve(paths.size() + 1);
    for (const ClipperLib::Path& path : paths) {
        if (path.size() < 3) {
            continue; // nothing to fill
        }
        for (const ClipperLib::IntPoint& point : path) {
            out.xy.push_back(point.X);
            out.xy.push_back(point.Y);
        }
        out.begin.push_back(static_cast<std::uint32_t>(out.PointCount()));
    }
}

// Per point of a region's paths: the length of the edge that ends there
// (grid units), and the cosine of the turn there, or 1 where the boundary
// turns toward the region (left) or not at all.
struct PathTurns {
    std::vector<double> inLength;
    std::vector<double> rightCosine;
};

PathTurns MeasureTurns(const GridPaths& region)
{
    PathTurns turns;
    turns.inLength.resize(region.PointCount());
    turns.rightCosine.resize(region.PointCount());
    for (std::size_t p = 0; p < region.PathCount(); ++p) {
        const std::uint32_t begin = region.begin[p], end = region.begin[p + 1];
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t before = k == begin ? end - 1 : k - 1;
            turns.inLength[k] = std::hypot(double(region.xy[2 * k] - region.xy[2 * before]),
                                           double(region.xy[2 * k + 1] - region.xy[2 * before + 1]));
        }
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t before = k == begin ? end - 1 : k - 1, after = k + 1 == end ? begin : k + 1;
            const std::int64_t* a = &region.xy[2 * before];
            const std::int64_t* v = &region.xy[2 * k];
            const std::int64_t* c = &region.xy[2 * after];
            const double ux = double(v[0] - a[0]), uy = double(v[1] - a[1]);
            const double wx = double(c[0] - v[0]), wy = double(c[1] - v[1]);
            const double cross = ux * wy - uy * wx;
            turns.rightCosine[k] =
                cross < 0.0 ? (ux * wx + uy * wy) / (turns.inLength[k] * turns.inLength[after]) : 1.0;
        }
    }
    return turns;
}

// Where the boundary turns away from the region (a right turn: the region
// lies on the left of every edge), the inset takes one point, where the
// two edges' offsets meet (a miter), as long as that lies within nine
// tenths of the tolerance of the exact distance: for a turn by theta,
// inset * (1 / cos(theta / 2) - 1). A sharper turn is first cut into as many
// turns as it takes, by a chain of short edges that leaves the corner's
// edges a quarter of the tolerance from it (the chain's region reaches no
// further from the corner's, so its inset no further from the corner's
// inset), each turn so gentle that its miter stays within three fifths of
// the tolerance (the rest to spare for the grid's rounding of the chain).
// At most as many points as round joins, which put two at every such turn,
// however slight. A path with a sharp turn between edges too short for its
// chain, or on a grid too coarse for one, keeps round joins of the
// tolerance.
void AddInsetPaths(const GridPaths& region, const PathTurns& turns, double inset, double tolerance,
                   ClipperLib::ClipperOffset& offset)
{
    const double reach = tolerance / 4.0; // the chain's ends from the corner, grid units
    const double maxTurn = 2.0 * std::acos(inset / (inset + 0.6 * tolerance));
    const double singleCosine = std::cos(2.0 * std::acos(inset / (inset + 0.9 * tolerance)));
    // Chain edges of fewer grid units than this would lose their turns to
    // the grid's rounding.
    constexpr double kShortestEdge = 32.0;
    ClipperLib::Path path;
    for (std::size_t p = 0; p < region.PathCount(); ++p) {
        const std::uint32_t begin = region.begin[p], end = region.begin[p + 1];
        path.clear();
        bool round = !(reach >= kShortestEdge) || !(maxTurn > 0.0);
        for (std::uint32_t k = begin; k < end && !round; ++k) {
            const std::int64_t* v = &region.xy[2 * k];
            // Most turns are gentle or to the left.
            if (turns.rightCosine[k] >= singleCosine) {
                path.emplace_back(v[0], v[1]);
                continue;
            }
            const std::uint32_t before = k == begin ? end - 1 : k - 1, after = k + 1 == end ? begin : k + 1;
            const double inLength = turns.inLength[k], outLength = turns.inLength[after];
            const double turn = std::acos(std::max(turns.rightCosine[k], -1.0));
            const int steps = static_cast<int>(std::ceil(turn / maxTurn));
            const double cut = std::min({reach, inLength / 3.0, outLength / 3.0});
            // Points 1 to steps: from cut before the corner on the incoming
            // edge, each edge of the chain turned clockwise by turn / steps
            // from the one before, of the length that ends the chain cut
            // after the corner on the outgoing edge.
            const double inX = double(v[0] - region.xy[2 * before]) / inLength;
            const double inY = double(v[1] - region.xy[2 * before + 1]) / inLength;
            const double step = turn / steps;
            const double sum = std::sin((steps - 1) * step / 2.0) / std::sin(step / 2.0);
            const double length = cut * 2.0 * std::cos(turn / 2.0) / sum;
            if (!(length >= kShortestEdge)) {
                round = true;
                break;
            }
            double x = double(v[0]) - inX * cut, y = double(v[1]) - inY * cut;
            path.emplace_back(std::llround(x), std::llround(y));
            for (int e = 1; e < steps; ++e) {
                const double angle = -step * e;
                x += length * (inX * std::cos(angle) - inY * std::sin(angle));
                y += length * (inX * std::sin(angle) + inY * std::cos(angle));
                path.emplace_back(std::llround(x), std::llround(y));
            }
        }
        if (round) {
            path.clear();
            for (std::uint32_t k = begin; k < end; ++k)
                path.emplace_back(region.xy[2 * k], region.xy[2 * k + 1]);
            offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        } else {
            offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        }
    }
}

} // namespace

void UnionOfPaths(const GridPaths& paths, GridPaths& region)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToClipper(paths), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    FromClipper(solution, region);
}

void InsetRegion(const GridPaths& region, const std::vector<double>& insets,
                 const std::vector<double>& tolerances, std::vector<GridPaths>& results)
{
    results.resize(insets.size());
    const PathTurns turns = MeasureTurns(region);
    ClipperLib::ClipperOffset offset;
    ClipperLib::Paths solution;
    for (std::size_t i = 0; i < insets.size(); ++i) {
        // Clipper takes the orientation of the path with the lowest point
        // (an outer boundary) for the outside's and offsets every path by
        // it; the union's paths already have the orientations it expects.
        offset.Clear();
        AddInsetPaths(region, turns, insets[i], tolerances[i], offset);
        // Clipper takes miters up to twice the inset from the corner (turns
        // to 120 degrees) whatever the limit below 2; the turns are kept
        // far gentler than that.
        offset.MiterLimit = 2.0;
        offset.ArcTolerance = tolerances[i];
        offset.Execute(solution, -insets[i]);
        FromClipper(solution, results[i]);
    }
}

} // namespace Velquin
