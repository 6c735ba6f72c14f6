#include "mesh/RayClearance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Velquin {
namespace {

// A segment that a ray meets, as the arithmetic below computes it, lies
// within rounding of the ray's point at that distance: within about 1e-15 of
// the segments' extent (width plus height) divided by the sine of the angle
// between segment and ray, which is less than the margin, this share of the
// extent, wherever the sine is at least kParallelSine. A segment closer to
// parallel than that can meet the ray, by rounding, anywhere along its line:
// those are read from the segments in order of direction, a window of
// kDirectionWindow on either side of the ray's, in the units of
// DirectionKey, which grows by 0.5 to 1 a radian: the window holds every
// segment at an angle to the ray whose sine is below kParallelSine, with
// room to spare for the rounding of the keys.
constexpr double kMarginShare = 1e-6;
constexpr double kParallelSine = 1e-8;
constexpr double kDirectionWindow = 2e-8;
static_assert(kDirectionWindow >= 2.0 * kParallelSine, "the window holds the segments that parallel");
// Where the segments are kept by direction: the slots of those along the x
// axis, along the y axis and of no length, then buckets of DirectionKey,
// about one for every kSegmentsPerBucket segments.
constexpr std::size_t kAlongX = 0;
constexpr std::size_t kAlongY = 1;
constexpr std::size_t kNoLength = 2;
constexpr std::size_t kFirstBucket = 3;
constexpr std::size_t kSegmentsPerBucket = 8;
constexpr std::size_t kMinBuckets = 16;
constexpr std::size_t kMaxBuckets = 1024;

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

// Every segment in turn, until both rays have met one within 2 bestRoom.
RayClearance ScanAll(const SegmentEnds* ends, std::size_t count, const NormalRay& ray, std::size_t ownSegment,
                     double bestRoom)
{
    RayScan scan(ray, ownSegment, bestRoom);
    for (std::size_t s = 0; s < count && !scan.Done(); ++s) {
        scan.Visit(ends, s);
    }
    return scan.Nearest();
}

// The direction of the line along (x, y), not both 0, as a number in
// [0, 2) that grows with the angle from the x axis (taken in [0, pi)):
// 0 along x, exactly 1 along y. Cheaper than the angle, and as monotonic.
double DirectionKey(double x, double y)
{
    if (y < 0.0 || (y == 0.0 && x < 0.0)) {
        x = -x;
        y = -y;
    }
    return 1.0 - x / (std::abs(x) + y);
}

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
    if (bands_ == nullptr) {
        return;
    }
    // The extent, and the segments counted by slot of direction; then each
    // placed into its slot.
    double lowX = std::numeric_limits<double>::infinity();
    double highX = -lowX;
    double lowY = lowX;
    double highY = -lowX;
    buckets_ = std::min(kMaxBuckets, std::max(kMinBuckets, count_ / kSegmentsPerBucket));
    // Each slot's count goes two places on: after the sums below, place
    // k + 1 holds where slot k begins, and after the placing, place k does.
    slotBegin_.assign(kFirstBucket + buckets_ + 1, 0);
    for (std::size_t s = 0; s < count_; ++s) {
        const Point a = ends_[s].a;
        const Point b = ends_[s].b;
        lowX = std::min(lowX, std::min(a.x, b.x));
        highX = std::max(highX, std::max(a.x, b.x));
        lowY = std::min(lowY, std::min(a.y, b.y));
        highY = std::max(highY, std::max(a.y, b.y));
        double key = 0.0;
        const std::size_t slot = Slot(b.x - a.x, b.y - a.y, key);
        if (slot + 2 < slotBegin_.size()) {
            ++slotBegin_[slot + 2];
        }
    }
    margin_ = kMarginShare * ((highX - lowX) + (highY - lowY));
    // Where the extent does not bound the arithmetic, every ray reads every
    // segment.
    if (!std::isfinite(margin_)) {
        bands_ = nullptr;
        return;
    }
    for (std::size_t k = 2; k < slotBegin_.size(); ++k) {
        slotBegin_[k] += slotBegin_[k - 1];
    }
    byDirection_.resize(count_);
    for (std::size_t s = 0; s < count_; ++s) {
        double key = 0.0;
        const std::size_t slot = Slot(ends_[s].b.x - ends_[s].a.x, ends_[s].b.y - ends_[s].a.y, key);
        byDirection_[slotBegin_[slot + 1]++] = {key, s};
    }
}

std::size_t SegmentRays::Bucket(double key) const
{
    return kFirstBucket +
           std::min(buckets_ - 1, static_cast<std::size_t>(key * (static_cast<double>(buckets_) / 2.0)));
}

std::size_t SegmentRays::Slot(double ex, double ey, double& key) const
{
    if (ey == 0.0) {
        return ex == 0.0 ? kNoLength : kAlongX;
    }
    if (ex == 0.0) {
        return kAlongY;
    }
    key = DirectionKey(ex, ey);
    return Bucket(key);
}

template <typename Scan>
void SegmentRays::VisitNearlyParallel(Scan& scan, const Point& direction) const
{
    const double key = DirectionKey(direction.x, direction.y);
    // A ray along an axis has exactly 0 and 1 or -1 in its components, so
    // that the segments along the same axis get a denominator of exactly 0:
    // none of them meets it.
    const bool alongAxis = direction.x == 0.0 || direction.y == 0.0;
    const auto visit = [&](double from, double to) {
        for (std::size_t b = Bucket(from); b <= Bucket(to); ++b) {
            for (std::size_t k = slotBegin_[b]; k != slotBegin_[b + 1]; ++k) {
                if (from <= byDirection_[k].first && byDirection_[k].first <= to) {
                    scan.Visit(ends_, byDirection_[k].second);
                }
            }
        }
        const auto visitSlot = [&](std::size_t slot) {
            for (std::size_t k = slotBegin_[slot]; k != slotBegin_[slot + 1]; ++k) {
                scan.Visit(ends_, byDirection_[k].second);
            }
        };
        if (!alongAxis && from <= 1.0 && 1.0 <= to) {
            visitSlot(kAlongY);
        }
        if (!alongAxis && from <= 0.0) {
            visitSlot(kAlongX);
        }
    };
    // Directions near 0 and near 2 are one line's.
    visit(std::max(0.0, key - kDirectionWindow), std::min(2.0, key + kDirectionWindow));
    if (key - kDirectionWindow < 0.0) {
        visit(key - kDirectionWindow + 2.0, 2.0);
    }
    if (key + kDirectionWindow >= 2.0) {
        visit(0.0, key + kDirectionWindow - 2.0);
    }
}

RayClearance SegmentRays::Clearance(const NormalRay& ray, std::size_t ownSegment, double bestRoom) const
{
    const bool finiteRay = std::isfinite(ray.origin.y) && std::isfinite(ray.direction.x) && std::isfinite(ray.direction.y);
    if (bands_ == nullptr || !finiteRay) {
        return ScanAll(ends_, count_, ray, ownSegment, bestRoom);
    }
    RayScan scan(ray, ownSegment, bestRoom);
    // Every segment that a ray meets has a point within the margin of the
    // ray's points up to that distance, so its y range meets the rays' y
    // range widened by the margin: the bands from the origin's outwards hold
    // it. A segment in several bands is read in each of them that the walk
    // reaches: reading it again changes no nearest distance, and costs less
    // than telling which band read it first.
    VisitNearlyParallel(scan, ray.direction);
    const BandIndex& bands = *bands_;
    const double y = ray.origin.y;
    const std::size_t low = bands.Band(y - margin_);
    const std::size_t high = bands.Band(y + margin_);
    const auto read = [&](std::size_t band) {
        for (const std::size_t* s = bands.BandBegin(band); s != bands.BandEnd(band); ++s) {
            scan.Visit(ends_, *s);
        }
        return scan.Done();
    };
    // The bands of the origin's margin serve both rays; beyond them each
    // way serves the ray that goes that way, as far as it can still win.
    for (std::size_t band = low; band < bands.Bands(); ++band) {
        const double reach = scan.ReachUp();
        if (band > high && (reach < 0.0 || band > bands.Band(y + reach + margin_))) {
            break;
        }
        if (read(band)) {
            return scan.Nearest();
        }
    }
    for (std::size_t band = low; band-- > 0;) {
        const double reach = scan.ReachDown();
        if (reach < 0.0 || band < bands.Band(y - reach - margin_)) {
            break;
        }
        if (read(band)) {
            return scan.Nearest();
        }
    }
    return scan.Nearest();
}

} // namespace Velquin
