#include "mesh/RayClearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin {
namespace {

// The margin as a share of the segments' extent (width plus height). A
// segment that a ray meets, as the arithmetic below computes it, lies within
// rounding of the ray's point at that distance: within about 1e-15 of the
// extent divided by the sine of the angle between them, so within this
// margin unless the two are parallel to within about 1e-9.
constexpr double kMarginShare = 1e-6;

// The nearest meetings found so far along both rays, one segment at a time.
class RayScan {
public:
    RayScan(const NormalRay& ray, std::size_t ownSegment, double bestRoom)
        : origin_(ray.origin), direction_(ray.direction), ownSegment_(ownSegment), bestRoom_(bestRoom)
    {
    }

    void Visit(const SegmentEnds* ends, std::size_t s)
    {
        if (s == ownSegment_) {
            return;
        }
        const Point a = ends[s].a;
        const Point b = ends[s].b;
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double denominator = Cross(direction_.x, direction_.y, ex, ey);
        if (denominator == 0.0) {
            return;
        }
        const double ox = a.x - origin_.x;
        const double oy = a.y - origin_.y;
        const double u = Cross(ox, oy, direction_.x, direction_.y) / denominator;
        if (!(u >= 0.0 && u <= 1.0)) {
            return;
        }
        const double t = Cross(ox, oy, ex, ey) / denominator;
        if (t > 0.0) {
            nearest_.forward = std::min(nearest_.forward, t);
            forwardClose_ = forwardClose_ || t * 0.5 <= bestRoom_;
        } else if (-t > 0.0) {
            nearest_.backward = std::min(nearest_.backward, -t);
            backwardClose_ = backwardClose_ || -t * 0.5 <= bestRoom_;
        }
    }

    bool Done() const { return forwardClose_ && backwardClose_; }
    const RayClearance& Nearest() const { return nearest_; }

    // How far up (towards greater y) the rays still need to look, from the
    // origin's y: negative where neither ray goes up or the one that does has
    // met a segment within 2 bestRoom, whose distance is then not wanted.
    double ReachUp() const { return Reach(direction_.y); }
    double ReachDown() const { return Reach(-direction_.y); }

private:
    double Reach(double rise) const
    {
        if (rise > 0.0) {
            return forwardClose_ ? -1.0 : nearest_.forward * rise;
        }
        if (rise < 0.0) {
            return backwardClose_ ? -1.0 : nearest_.backward * -rise;
        }
        return -1.0;
    }

    Point origin_;
    Point direction_;
    std::size_t ownSegment_;
    double bestRoom_;
    RayClearance nearest_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    bool forwardClose_ = false;
    bool backwardClose_ = false;
};

double LowY(const SegmentEnds& e) { return std::min(e.a.y, e.b.y); }
double HighY(const SegmentEnds& e) { return std::max(e.a.y, e.b.y); }

} // namespace

NormalRay NormalRayOf(const SegmentEnds& segment, double innerSide)
{
    const Point a = segment.a;
    const Point b = segment.b;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return {{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5},
            {-(b.y - a.y) / length * innerSide, (b.x - a.x) / length * innerSide}};
}

SegmentRays::SegmentRays(const SegmentEnds* ends, std::size_t count, const BandIndex* bands)
    : ends_(ends), count_(count), bands_(bands)
{
    if (bands_ == nullptr || count_ == 0) {
        return;
    }
    double lowX = std::numeric_limits<double>::infinity();
    double highX = -lowX;
    double lowY = lowX;
    double highY = -lowX;
    for (std::size_t s = 0; s < count_; ++s) {
        lowX = std::min({lowX, ends_[s].a.x, ends_[s].b.x});
        highX = std::max({highX, ends_[s].a.x, ends_[s].b.x});
        lowY = std::min({lowY, ends_[s].a.y, ends_[s].b.y});
        highY = std::max({highY, ends_[s].a.y, ends_[s].b.y});
    }
    margin_ = kMarginShare * ((highX - lowX) + (highY - lowY));
    // Where the extent does not bound the arithmetic, every ray reads every
    // segment.
    if (!std::isfinite(margin_)) {
        bands_ = nullptr;
    }
}

RayClearance SegmentRays::Clearance(const NormalRay& ray, std::size_t ownSegment, double bestRoom) const
{
    RayScan scan(ray, ownSegment, bestRoom);
    const bool finiteRay = std::isfinite(ray.origin.y) && std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y);
    if (bands_ == nullptr || !finiteRay) {
        for (std::size_t s = 0; s < count_ && !scan.Done(); ++s) {
            scan.Visit(ends_, s);
        }
        return scan.Nearest();
    }
    // Every segment that a ray meets has a point within the margin of the
    // ray's points up to that distance, so its y range meets the rays' y
    // range widened by the margin: the bands from the origin's outwards hold
    // it. A segment in several bands is read in the first of them that the
    // walk reaches: the lowest on the way up, the highest on the way down.
    const BandIndex& bands = *bands_;
    const double y = ray.origin.y;
    const std::size_t low = bands.Band(y - margin_);
    const std::size_t high = bands.Band(y + margin_);
    for (std::size_t band = low; band <= high; ++band) {
        for (const std::size_t* s = bands.BandBegin(band); s != bands.BandEnd(band); ++s) {
            if (band == low || bands.Band(LowY(ends_[*s])) == band) {
                scan.Visit(ends_, *s);
            }
        }
        if (scan.Done()) {
            return scan.Nearest();
        }
    }
    for (std::size_t band = high + 1; band < bands.Bands(); ++band) {
        const double reach = scan.ReachUp();
        if (reach < 0.0 || band > bands.Band(y + reach + margin_)) {
            break;
        }
        for (const std::size_t* s = bands.BandBegin(band); s != bands.BandEnd(band); ++s) {
            if (bands.Band(LowY(ends_[*s])) == band) {
                scan.Visit(ends_, *s);
            }
        }
        if (scan.Done()) {
            return scan.Nearest();
        }
    }
    for (std::size_t band = low; band-- > 0;) {
        const double reach = scan.ReachDown();
        if (reach < 0.0 || band < bands.Band(y - reach - margin_)) {
            break;
        }
        for (const std::size_t* s = bands.BandBegin(band); s != bands.BandEnd(band); ++s) {
            if (bands.Band(HighY(ends_[*s])) == band) {
                scan.Visit(ends_, *s);
            }
        }
        if (scan.Done()) {
            return scan.Nearest();
        }
    }
    return scan.Nearest();
}

} // namespace Velquin
