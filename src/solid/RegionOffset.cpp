// Union and inset of grid polygons with Clipper.

#include "solid/RegionOffset.h"

#include <polyclipping/clipper.hpp>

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
                 const std::vector<double>& arcTolerances, std::vector<GridPaths>& results)
{
    // Clipper takes the orientation of the path with the lowest point (an
    // outer boundary) for the outside's and offsets every path by it; the
    // union's paths already have the orientations it expects. The paths go
    // in once: each offset reads them and leaves them as they were.
    ClipperLib::ClipperOffset offset;
    offset.AddPaths(ToClipper(region), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    results.resize(insets.size());
    ClipperLib::Paths solution;
    for (std::size_t i = 0; i < insets.size(); ++i) {
        offset.ArcTolerance = arcTolerances[i];
        offset.Execute(solution, -insets[i]);
        FromClipper(solution, results[i]);
    }
}

} // namespace Velquin
