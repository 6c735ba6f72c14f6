#include "mesh/HoleClearance.h"

#include "mesh/BandIndex.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Velquin {
namespace {

// Where the line through h along the u axis meets segment a b: +1 beyond h,
// -1 before it, 0 where it misses the segment or meets it at h. Coordinates
// are given as (u, v); exact for grid coordinates.
int MeetsAlong(std::int64_t ua, std::int64_t va, std::int64_t ub, std::int64_t vb, std::int64_t uh,
               std::int64_t vh)
{
    if (va > vb) {
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    if (vh < va || vh > vb) {
        return 0;
    }
    if (va == vb) {
        return std::min(ua, ub) > uh ? 1 : (std::max(ua, ub) < uh ? -1 : 0);
    }
    // The crossing lies at u = ua + (vh - va) (ub - ua) / (vb - va), vb > va.
    const std::int64_t crossing = (vh - va) * (ub - ua);
    const std::int64_t here = (uh - ua) * (vb - va);
    return Sign(crossing - here);
}

// Gathers, for a hole point h, whether it lies on segment a b and on which
// sides of it the lines through it along the axes meet the segment. Points on
// no segment are given as a == b.
class HoleClearance {
public:
    explicit HoleClearance(const GridPoint& hole) : h_(hole) {}

    void Segment(const GridPoint& a, const GridPoint& b)
    {
        // The line along an axis meets the segment only where the hole lies within
        // the segment's range across that axis; most segments are in
        // neither range.
        const bool acrossY = std::min(a.y, b.y) <= h_.y && h_.y <= std::max(a.y, b.y);
        const bool acrossX = std::min(a.x, b.x) <= h_.x && h_.x <= std::max(a.x, b.x);
        if (!acrossY && !acrossX) {
            return;
        }
        if (acrossY && acrossX && Orientation(a, b, h_) == 0) {
            touches_ = true;
            return;
        }
        if (a.x == b.x && a.y == b.y) {
            return;
        }
        if (acrossY) {
            Note(MeetsAlong(a.x, a.y, b.x, b.y, h_.x, h_.y), 0);
        }
        if (acrossX) {
            Note(MeetsAlong(a.y, a.x, b.y, b.x, h_.y, h_.x), 2);
        }
    }

    // On no point or segment, and segments on all four sides: then the hole lies
    // strictly inside the convex hull (it is strictly between two of its
    // points along x and along y, which no point of the hull's boundary is).
    bool Clear() const { return !touches_ && sides_ == 15; }

private:
    void Note(int side, int axis)
    {
        if (side > 0) {
            sides_ |= 1u << axis;
        } else if (side < 0) {
            sides_ |= 2u << axis;
        }
    }

    GridPoint h_;
    bool touches_ = false;
    unsigned sides_ = 0;
};

// Holes times items from which the hole tests go by bands.
constexpr std::size_t kBandedHolesFrom = std::size_t{1} << 16;
constexpr std::size_t kMaxBands = 1024;

} // namespace

void KeepClearHoles(CallVector<GridPoint>& holes, const GridPoint* points, const Extent* items,
                    std::size_t count)
{
    // Hole k is tested before slot k is written, so the kept ones move down
    // in place.
    std::size_t kept = 0;
    if (holes.size() * count < kBandedHolesFrom) {
        for (const GridPoint& hole : holes) {
            HoleClearance clearance(hole);
            for (std::size_t i = 0; i < count; ++i) {
                // The items' boxes tell, without their endpoints, which items
                // the lines through the hole along the axes can meet.
                const Extent& item = items[i];
                if ((hole.y < item.lowY || hole.y > item.highY) && (hole.x < item.lowX || hole.x > item.highX)) {
                    continue;
                }
                clearance.Segment(points[item.a], points[item.b]);
            }
            if (clearance.Clear()) {
                holes[kept++] = hole;
            }
        }
        holes.resize(kept);
        return;
    }
    const BandIndex acrossY(count, kMaxBands, [&](std::size_t i) {
        return std::make_pair(static_cast<double>(items[i].lowY), static_cast<double>(items[i].highY));
    });
    const BandIndex acrossX(count, kMaxBands, [&](std::size_t i) {
        return std::make_pair(static_cast<double>(items[i].lowX), static_cast<double>(items[i].highX));
    });
    for (const GridPoint& hole : holes) {
        const auto y = static_cast<double>(hole.y);
        const auto x = static_cast<double>(hole.x);
        if (!acrossY.Covers(y) || !acrossX.Covers(x)) {
            continue;
        }
        HoleClearance clearance(hole);
        for (const std::size_t* i = acrossY.begin(y); i != acrossY.end(y); ++i) {
            clearance.Segment(points[items[*i].a], points[items[*i].b]);
        }
        for (const std::size_t* i = acrossX.begin(x); i != acrossX.end(x); ++i) {
            clearance.Segment(points[items[*i].a], points[items[*i].b]);
        }
        if (clearance.Clear()) {
            holes[kept++] = hole;
        }
    }
    holes.resize(kept);
}

} // namespace Velquin
