#ifndef VELQUIN_MESH_RAYCLEARANCE_H
#define VELQUIN_MESH_RAYCLEARANCE_H

// The hole-point search's measure of room: how far a point beside a segment
// can move along the segment's normal before it meets another segment.

#include "mesh/BandIndex.h"
#include "mesh/PlaneGeometry.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Velquin {

// A segment's endpoints, in outline units.
struct SegmentEnds {
    Point a;
    Point b;
};

// The ray from the middle of a segment along its unit normal, turned to the
// side innerSide names (1 left of a -> b, -1 right); its direction negated
// is the normal on the other side, exactly.
struct NormalRay {
    Point origin;
    Point direction;
};
NormalRay NormalRayOf(const SegmentEnds& segment, double innerSide);

// Distances along origin + t * direction and origin - t * direction to the
// first segment other than the ray's own; infinity where the ray meets none.
struct RayClearance {
    double forward;
    double backward;
};

// The segments as the rays read them. With bands (along y, built over the
// same segments' y ranges), a ray reads only the bands that it can reach
// before the nearest segment found so far, so that its cost grows with the
// segments near it; without, it reads every segment. Both give the same
// distances, bit for bit.
class SegmentRays {
public:
    // ends[0 ... count - 1] and bands (null: no bands) outlive this.
    SegmentRays(const SegmentEnds* ends, std::size_t count, const BandIndex* bands);

    // One scan serves both rays of origin and direction (a unit vector): for
    // the direction negated, each segment's denominator and t change sign
    // exactly and u stays as it is, so that each ray sees the values that a
    // scan of its own would compute. The caller wants a ray's distance only
    // where half of it is more than bestRoom: such a distance is the exact
    // nearest one, and a distance whose half is at most bestRoom only says
    // that the ray meets a segment that close (the scan ends once both rays
    // have).
    RayClearance Clearance(const NormalRay& ray, std::size_t ownSegment, double bestRoom) const;

private:
    // Reads the segments whose direction is within a small angle of the
    // ray's, whatever bands they lie in.
    template <typename Scan>
    void VisitNearlyParallel(Scan& scan, const Point& direction) const;
    // The bucket of a DirectionKey, and the slot of a segment along (ex, ey)
    // (with its key where it goes into a bucket).
    std::size_t Bucket(double key) const;
    std::size_t Slot(double ex, double ey, double& key) const;

    const SegmentEnds* ends_;
    std::size_t count_;
    const BandIndex* bands_;
    // How far from a ray a segment that it meets can lie, rounding included
    // (outline units).
    double margin_ = 0.0;
    // With bands: the segments as (DirectionKey, index) in slots by
    // direction (those along the x axis, along the y axis and of no length,
    // then buckets_ buckets of the key), slot k from
    // byDirection_[slotBegin_[k]] on.
    std::size_t buckets_ = 0;
    std::vector<std::size_t> slotBegin_;
    std::vector<std::pair<double, std::size_t>> byDirection_;
};

} // namespace Velquin

#endif
