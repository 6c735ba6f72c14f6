#ifndef VELQUIN_SOLID_REGIONOFFSET_H
#define VELQUIN_SOLID_REGIONOFFSET_H

// Polygons on an integer grid, their union and their insets: the one layer
// over the polygon offsetting library (RegionOffset.cpp is the one file that
// includes it).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// Closed paths on the grid, each point x, y; path p is points begin[p] to
// begin[p + 1] - 1, its last point joined back to its first.
struct GridPaths {
    std::vector<std::int64_t> xy;
    std::vector<std::uint32_t> begin{0};

    std::size_t PathCount() const { return begin.size() - 1; }
    std::size_t PointCount() const { return xy.size() / 2; }
    void Clear()
    {
        xy.clear();
        begin.assign(1, 0);
    }
};

// The boundary of the region that the paths fill by the non-zero winding
// rule: outer boundaries counter-clockwise (y up), holes clockwise, no point
// repeated, none on a straight line between its neighbours. Regions that
// touch at a point come out as paths that share it.
void UnionOfPaths(const GridPaths& paths, GridPaths& region);

// The boundary of a region as UnionOfPaths gives it, moved inward by
// insets[i] grid units (above 0) into results[i] (resized to the insets'
// count): the points at that distance from the boundary, each point
// within tolerances[i] grid units (one per inset) of it, with corners or
// arcs of short edges where the boundary turns away from the region. Parts
// of the region narrower than twice the inset vanish. Same orientations as
// the union's.
void InsetRegion(const GridPaths& region, const std::vector<double>& insets,
                 const std::vector<double>& tolerances, std::vector<GridPaths>& results);

} // namespace Velquin

#endif
