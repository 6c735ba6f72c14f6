#include "geometry/OutlineMesh.h"

#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace Velquin {
namespace {

constexpr int kFirstMarker = 2;

struct Point {
    double x;
    double y;
};

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Contour c spans edges first ... last; false for a range that does not lie
// within the edges (only hand-built records have one).
bool ContourRange(const std::vector<std::int32_t>& ranges, std::size_t contour, std::size_t edgeCount,
                  std::size_t& first, std::size_t& last)
{
    const std::int32_t f = ranges[2 * contour];
    const std::int32_t l = ranges[2 * contour + 1];
    if (f < 0 || l < f || static_cast<std::size_t>(l) >= edgeCount) {
        return false;
    }
    first = static_cast<std::size_t>(f);
    last = static_cast<std::size_t>(l);
    return true;
}

// Read access to the segments of a cleaned outline.
class SegmentView {
public:
    explicit SegmentView(const TriangulationInput& input) : input_(input) {}

    std::size_t Count() const { return input_.segmentMarkers.size(); }
    Point From(std::size_t s) const { return PointAt(input_.segments[2 * s]); }
    Point To(std::size_t s) const { return PointAt(input_.segments[2 * s + 1]); }
    std::size_t Contour(std::size_t s) const
    {
        return static_cast<std::size_t>(input_.segmentMarkers[s] - kFirstMarker);
    }

private:
    Point PointAt(int index) const
    {
        const double* xy = &input_.coordinates[2 * static_cast<std::size_t>(index)];
        return {xy[0], xy[1]};
    }

    const TriangulationInput& input_;
};

// The segments in horizontal bands: the band of a height holds every segment
// whose y range meets it, so that what the horizontal line through a point
// meets is found among its band's segments rather than all of them.
class SegmentBands {
public:
    explicit SegmentBands(const SegmentView& segments) : segments_(segments)
    {
        const std::size_t count = segments.Count();
        if (count == 0) {
            bandBegin_.assign(2, 0);
            return;
        }
        bottom_ = std::numeric_limits<double>::infinity();
        double top = -bottom_;
        for (std::size_t s = 0; s < count; ++s) {
            const double y0 = segments.From(s).y;
            const double y1 = segments.To(s).y;
            bottom_ = std::min(bottom_, std::min(y0, y1));
            top = std::max(top, std::max(y0, y1));
        }
        bands_ = std::max<std::size_t>(1, std::min<std::size_t>(256, static_cast<std::size_t>(std::sqrt(double(count)))));
        bandHeight_ = (top - bottom_) / static_cast<double>(bands_);
        if (!(bandHeight_ > 0.0) || !std::isfinite(bandHeight_)) {
            bands_ = 1;
            bandHeight_ = 1.0;
        }
        // Long segments go into many bands; fewer bands keep the memberships
        // (memory and time) within a few per segment.
        while (bands_ > 1 && Memberships() > 8 * count) {
            bands_ /= 2;
            bandHeight_ = (top - bottom_) / static_cast<double>(bands_);
        }
        // A segment goes into every band that its y range meets; a point's
        // band then holds every segment that the horizontal line through the
        // point can cross.
        bandBegin_.assign(bands_ + 1, 0);
        for (std::size_t s = 0; s < count; ++s) {
            const auto [low, high] = BandsOf(s);
            for (std::size_t b = low; b <= high; ++b) {
                ++bandBegin_[b + 1];
            }
        }
        for (std::size_t b = 0; b < bands_; ++b) {
            bandBegin_[b + 1] += bandBegin_[b];
        }
        members_.resize(bandBegin_[bands_]);
        std::vector<std::size_t> fill(bandBegin_.begin(), bandBegin_.end() - 1);
        for (std::size_t s = 0; s < count; ++s) {
            const auto [low, high] = BandsOf(s);
            for (std::size_t b = low; b <= high; ++b) {
                members_[fill[b]++] = s;
            }
        }
    }

    // The segments of the band of height y, in increasing order.
    const std::size_t* begin(double y) const { return members_.data() + bandBegin_[Band(y)]; }
    const std::size_t* end(double y) const { return members_.data() + bandBegin_[Band(y) + 1]; }

private:
    std::size_t Band(double y) const
    {
        const double position = (y - bottom_) / bandHeight_;
        if (!(position > 0.0)) {
            return 0;
        }
        if (position >= static_cast<double>(bands_ - 1)) {
            return bands_ - 1;
        }
        return static_cast<std::size_t>(position);
    }

    std::size_t Memberships() const
    {
        std::size_t total = 0;
        for (std::size_t s = 0; s < segments_.Count(); ++s) {
            const auto [low, high] = BandsOf(s);
            total += high - low + 1;
        }
        return total;
    }

    std::pair<std::size_t, std::size_t> BandsOf(std::size_t s) const
    {
        const double y0 = segments_.From(s).y;
        const double y1 = segments_.To(s).y;
        return {Band(std::min(y0, y1)), Band(std::max(y0, y1))};
    }

    SegmentView segments_;
    double bottom_ = 0.0;
    double bandHeight_ = 1.0;
    std::size_t bands_ = 1;
    std::vector<std::size_t> bandBegin_;
    std::vector<std::size_t> members_;
};

// The winding number of many points, each counted over only the segments of
// its band.
class BandedWinding {
public:
    explicit BandedWinding(const SegmentView& segments) : segments_(segments), bands_(segments) {}

    // Non-zero where some contour fills p.
    int At(Point p) const
    {
        int winding = 0;
        for (const std::size_t* s = bands_.begin(p.y); s != bands_.end(p.y); ++s) {
            const Point a = segments_.From(*s);
            const Point b = segments_.To(*s);
            const bool upward = a.y <= p.y && p.y < b.y;
            if (!upward && !(b.y <= p.y && p.y < a.y)) {
                continue;
            }
            const double side = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
            if (upward && side > 0.0) {
                ++winding;
            } else if (!upward && side < 0.0) {
                --winding;
            }
        }
        return winding;
    }

private:
    SegmentView segments_;
    SegmentBands bands_;
};

// Bounds the segment visits of the hole-point search of one outline, so that
// an outline of thousands of holes whose averages do not stand for them is
// given up in bounded time. A hole left without a point is still removed,
// by RemoveUnfilledTriangles, only at the cost of triangulating it.
class SearchBudget {
public:
    bool Spend(std::size_t visits)
    {
        left_ = visits > left_ ? 0 : left_ - visits;
        return left_ > 0;
    }
    bool Exhausted() const { return left_ == 0; }

private:
    // About a tenth of a second; every glyph of the test fonts needs far less.
    std::size_t left_ = std::size_t{1} << 25;
};

// What the hole-point search reads: the segments, their bands where there
// are many, and the budget.
struct HoleSearch {
    SegmentView segments;
    const SegmentBands* bands;
    SearchBudget& budget;
};

// What the horizontal line through a point finds among the segments.
struct RaySurvey {
    int totalWinding = 0;     // non-zero: some contour fills the point
    int contourWinding = 0;   // the winding of the contour asked about alone
    bool onBoundary = false;  // the point lies on a segment
    // The contours of the first segments met to the right and to the left.
    std::size_t nearestRightContour = std::numeric_limits<std::size_t>::max();
    std::size_t nearestLeftContour = std::numeric_limits<std::size_t>::max();
};

// Visits the segments that the horizontal line through p can meet, in
// increasing order: those of p's band, or all of them.
template <typename Visit>
void ForSegmentsAcross(const HoleSearch& search, Point p, Visit visit)
{
    if (search.bands != nullptr) {
        const std::size_t* first = search.bands->begin(p.y);
        const std::size_t* last = search.bands->end(p.y);
        search.budget.Spend(static_cast<std::size_t>(last - first));
        for (; first != last; ++first) {
            visit(*first);
        }
        return;
    }
    search.budget.Spend(search.segments.Count());
    for (std::size_t s = 0; s < search.segments.Count(); ++s) {
        visit(s);
    }
}

RaySurvey SurveyPoint(const HoleSearch& search, Point p, std::size_t contour)
{
    RaySurvey survey;
    double nearestRight = std::numeric_limits<double>::infinity();
    double nearestLeft = -std::numeric_limits<double>::infinity();
    const SegmentView& segments = search.segments;
    ForSegmentsAcross(search, p, [&](std::size_t s) {
        const Point a = segments.From(s);
        const Point b = segments.To(s);
        if ((a.y < p.y && b.y < p.y) || (a.y > p.y && b.y > p.y)) {
            return;
        }
        const double side = Cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
        if (side == 0.0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x)) {
            survey.onBoundary = true;
        }
        // Crossings of the line, counted half-open in y so that a line
        // through a vertex counts it once; the winding counts those to the
        // right of p.
        const bool upward = a.y <= p.y && p.y < b.y;
        if (!upward && !(b.y <= p.y && p.y < a.y)) {
            return;
        }
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if ((side > 0.0) == upward && side != 0.0) {
            const int step = upward ? 1 : -1;
            survey.totalWinding += step;
            if (segments.Contour(s) == contour) {
                survey.contourWinding += step;
            }
            if (x < nearestRight) {
                nearestRight = x;
                survey.nearestRightContour = segments.Contour(s);
            }
        } else if (side != 0.0 && x > nearestLeft) {
            nearestLeft = x;
            survey.nearestLeftContour = segments.Contour(s);
        }
    });
    return survey;
}

bool IsHoleRegionPoint(const RaySurvey& survey)
{
    return !survey.onBoundary && survey.totalWinding == 0 && survey.contourWinding != 0;
}

// Distance along origin + t * direction to the first segment other than the
// given one; infinity when the ray meets none.
double Clearance(const HoleSearch& search, Point origin, Point direction, std::size_t ownSegment)
{
    const SegmentView& segments = search.segments;
    search.budget.Spend(segments.Count());
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s < segments.Count(); ++s) {
        if (s == ownSegment) {
            continue;
        }
        const Point a = segments.From(s);
        const Point b = segments.To(s);
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double denominator = Cross(direction.x, direction.y, ex, ey);
        if (denominator == 0.0) {
            continue;
        }
        const double ox = a.x - origin.x;
        const double oy = a.y - origin.y;
        const double t = Cross(ox, oy, ex, ey) / denominator;
        const double u = Cross(ox, oy, direction.x, direction.y) / denominator;
        if (t > 0.0 && u >= 0.0 && u <= 1.0 && t < nearest) {
            nearest = t;
        }
    }
    return nearest;
}

// Tries the two points beside segment s, halfway to the next segment across
// from its middle; keeps one that lies inside the contour and is filled by no
// contour when it has more room than the best found so far.
void TryBesideSegment(const HoleSearch& search, std::size_t contour, std::size_t s, Point& found,
                      double& bestRoom)
{
    const SegmentView& segments = search.segments;
    const Point a = segments.From(s);
    const Point b = segments.To(s);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const Point middle{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    for (const double side : {1.0, -1.0}) {
        const Point normal{-(b.y - a.y) / length * side, (b.x - a.x) / length * side};
        const double room = Clearance(search, middle, normal, s) * 0.5;
        if (!std::isfinite(room) || room <= bestRoom) {
            continue;
        }
        const Point candidate{middle.x + normal.x * room, middle.y + normal.y * room};
        if (IsHoleRegionPoint(SurveyPoint(search, candidate, contour))) {
            found = candidate;
            bestRoom = room;
        }
    }
}

// A point beside one of the contour's segments (begin ... end - 1), inside
// the contour and filled by no contour, with as much room to the segments
// around it as can be had cheaply, to stay clear of rounding. The longest
// segments usually have the most room and are tried first; the others only
// when none of those serves. Runs only for the rare hole whose average does
// not stand for it.
bool FindHoleRegionPoint(const HoleSearch& search, std::size_t contour, std::size_t begin, std::size_t end,
                         Point& found)
{
    const SegmentView& segments = search.segments;
    constexpr std::size_t kLongest = 6;
    std::size_t longest[kLongest];
    double longestLength[kLongest];
    std::size_t kept = 0;
    for (std::size_t s = begin; s < end; ++s) {
        const Point a = segments.From(s);
        const Point b = segments.To(s);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        std::size_t at = kept < kLongest ? kept++ : kLongest;
        while (at > 0 && longestLength[at - 1] < length) {
            if (at < kLongest) {
                longest[at] = longest[at - 1];
                longestLength[at] = longestLength[at - 1];
            }
            --at;
        }
        if (at < kLongest) {
            longest[at] = s;
            longestLength[at] = length;
        }
    }

    double bestRoom = 0.0;
    for (std::size_t i = 0; i < kept && !search.budget.Exhausted(); ++i) {
        TryBesideSegment(search, contour, longest[i], found, bestRoom);
    }
    if (bestRoom > 0.0) {
        return true;
    }
    for (std::size_t s = begin; s < end && !search.budget.Exhausted(); ++s) {
        if (std::find(longest, longest + kept, s) == longest + kept) {
            TryBesideSegment(search, contour, s, found, bestRoom);
        }
    }
    return bestRoom > 0.0;
}

bool IsFinite(const vqk::Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Open-addressing table from a position to the input point at it, sized once
// per outline.
class PositionTable {
public:
    // The number of slots for an outline of capacity points.
    static std::size_t SlotsFor(std::size_t capacity)
    {
        std::size_t size = 16;
        while (size < 2 * capacity) {
            size *= 2;
        }
        return size;
    }

    // slots: SlotsFor(capacity) entries, owned by the caller, which the
    // table fills.
    PositionTable(int* slots, std::size_t slotCount) : slots_(slots), mask_(slotCount - 1)
    {
        std::fill(slots_, slots_ + slotCount, kEmpty);
    }

    // The input point at p, or kEmpty after reserving its slot for index.
    int FindOrInsert(const vqk::Vector2& p, int index, const double* coordinates)
    {
        for (std::size_t slot = Hash(p) & mask_;; slot = (slot + 1) & mask_) {
            const int occupant = slots_[slot];
            if (occupant == kEmpty) {
                slots_[slot] = index;
                return kEmpty;
            }
            const std::size_t at = 2 * static_cast<std::size_t>(occupant);
            if (coordinates[at] == p.x && coordinates[at + 1] == p.y) {
                return occupant;
            }
        }
    }

    static constexpr int kEmpty = -1;

private:
    static std::size_t Hash(const vqk::Vector2& p)
    {
        // + 0.0f makes -0 and +0, which compare equal, hash alike.
        const float x = p.x + 0.0f;
        const float y = p.y + 0.0f;
        std::uint32_t xb = 0;
        std::uint32_t yb = 0;
        std::memcpy(&xb, &x, sizeof xb);
        std::memcpy(&yb, &y, sizeof yb);
        const std::uint64_t key = (static_cast<std::uint64_t>(xb) << 32) | yb;
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }

    int* slots_;
    std::size_t mask_ = 0;
};

} // namespace

void CleanOutline(const std::vector<GlyphEdge>& edges, const std::vector<std::int32_t>& contourRanges,
                  CleanedOutline& cleaned)
{
    TriangulationInput& input = cleaned.input;
    input.holes.clear();
    cleaned.doubledSignedArea = 0.0;
    cleaned.triangulable = false;

    // Every array is sized once for the most the outline can give and
    // written through pointers; the counts cut them to size at the end.
    const std::size_t edgeCount = edges.size();
    const std::size_t contours = contourRanges.size() / 2;
    input.coordinates.resize(2 * edgeCount);
    input.pointMarkers.resize(edgeCount);
    input.segments.resize(2 * edgeCount);
    input.segmentMarkers.resize(edgeCount);
    cleaned.outlinePointOf.resize(edgeCount);
    cleaned.contourSegmentBegin.resize(contours + 1);
    double* coordinates = input.coordinates.data();
    int* pointMarkers = input.pointMarkers.data();
    int* segments = input.segments.data();
    int* segmentMarkers = input.segmentMarkers.data();
    std::uint32_t* outlinePointOf = cleaned.outlinePointOf.data();
    std::size_t* contourSegmentBegin = cleaned.contourSegmentBegin.data();
    std::size_t pointCount = 0;
    std::size_t segmentCount = 0;
    auto cutToSize = [&](std::size_t contoursBegun) {
        input.coordinates.resize(2 * pointCount);
        input.pointMarkers.resize(pointCount);
        input.segments.resize(2 * segmentCount);
        input.segmentMarkers.resize(segmentCount);
        cleaned.outlinePointOf.resize(pointCount);
        cleaned.contourSegmentBegin.resize(contoursBegun);
    };

    // One block: the position table's slots, then the input point of each edge.
    const std::size_t slotCount = PositionTable::SlotsFor(edgeCount);
    cleaned.workingIndices.resize(slotCount + edgeCount);
    PositionTable table(cleaned.workingIndices.data(), slotCount);
    int* inputIndexOf = cleaned.workingIndices.data() + slotCount;
    double doubledSignedArea = 0.0;
    for (std::size_t c = 0; c < contours; ++c) {
        contourSegmentBegin[c] = segmentCount;
        std::size_t first = 0;
        std::size_t last = 0;
        if (!ContourRange(contourRanges, c, edgeCount, first, last)) {
            continue;
        }
        const int marker = kFirstMarker + static_cast<int>(c);
        for (std::size_t k = first; k <= last; ++k) {
            const vqk::Vector2& p = edges[k].start;
            if (!IsFinite(p)) {
                cleaned.doubledSignedArea = doubledSignedArea;
                cutToSize(c + 1);
                return;
            }
            const int index = static_cast<int>(pointCount);
            const int existing = table.FindOrInsert(p, index, coordinates);
            if (existing != PositionTable::kEmpty) {
                inputIndexOf[k] = existing;
                continue;
            }
            inputIndexOf[k] = index;
            coordinates[2 * pointCount] = p.x;
            coordinates[2 * pointCount + 1] = p.y;
            pointMarkers[pointCount] = marker;
            outlinePointOf[pointCount] = static_cast<std::uint32_t>(k);
            ++pointCount;
        }
        for (std::size_t k = first; k <= last; ++k) {
            const std::size_t next = k == last ? first : k + 1;
            const int from = inputIndexOf[k];
            const int to = inputIndexOf[next];
            if (from == to) {
                continue;
            }
            segments[2 * segmentCount] = from;
            segments[2 * segmentCount + 1] = to;
            segmentMarkers[segmentCount] = marker;
            ++segmentCount;
            const vqk::Vector2& a = edges[k].start;
            const vqk::Vector2& b = edges[next].start;
            doubledSignedArea += Cross(a.x, a.y, b.x, b.y);
        }
    }
    contourSegmentBegin[contours] = segmentCount;
    cleaned.doubledSignedArea = doubledSignedArea;
    cutToSize(contours + 1);
    cleaned.triangulable = pointCount >= 3;
}

void AddHolePoints(const GlyphOutline& outline, CleanedOutline& cleaned)
{
    std::vector<double>& holes = cleaned.input.holes;
    holes.clear();
    if (!cleaned.triangulable) {
        return;
    }
    const SegmentView segments(cleaned.input);
    const std::size_t contours = cleaned.contourSegmentBegin.size() - 1;
    // Bands pay for themselves only where there are many segments; the
    // segments that a band holds are visited in the same order as in a scan
    // of all of them, so that the points found are the same.
    constexpr std::size_t kBandedFrom = 256;
    std::unique_ptr<SegmentBands> bands;
    if (segments.Count() >= kBandedFrom) {
        bands = std::make_unique<SegmentBands>(segments);
    }
    SearchBudget budget;
    const HoleSearch search{segments, bands.get(), budget};
    for (std::size_t c = 0; c < contours && !budget.Exhausted(); ++c) {
        const std::size_t begin = cleaned.contourSegmentBegin[c];
        const std::size_t end = cleaned.contourSegmentBegin[c + 1];
        // Fewer than three segments enclose nothing.
        if (c >= outline.contourKinds.size() || outline.contourKinds[c] == 1 || end - begin < 3) {
            continue;
        }
        const auto first = static_cast<std::size_t>(outline.contourRanges[2 * c]);
        const auto last = static_cast<std::size_t>(outline.contourRanges[2 * c + 1]);
        // The plain average of the contour's points, summed in single precision.
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (std::size_t k = first; k <= last; ++k) {
            sumX += outline.edges[k].start.x;
            sumY += outline.edges[k].start.y;
        }
        const float count = static_cast<float>(last - first + 1);
        Point hole{sumX / count, sumY / count};

        // When the first segment to the right or to the left of the average
        // is this contour's, the region around the average is the one that
        // the contour bounds on its inner side.
        const RaySurvey survey = SurveyPoint(search, hole, c);
        const bool besideContour = survey.nearestRightContour == c || survey.nearestLeftContour == c;
        if (!(IsHoleRegionPoint(survey) && besideContour) && !FindHoleRegionPoint(search, c, begin, end, hole)) {
            continue;
        }
        holes.push_back(hole.x);
        holes.push_back(hole.y);
    }
}

void RemoveUnfilledTriangles(const CleanedOutline& cleaned, TriangulationOutput& output)
{
    const TriangulationInput& input = cleaned.input;
    const int inputPoints = input.PointCount();
    auto pointAt = [&](std::uint32_t vertex) {
        const int index = static_cast<int>(vertex);
        const double* xy = index < inputPoints
                               ? &input.coordinates[2 * static_cast<std::size_t>(index)]
                               : &output.addedPoints[2 * static_cast<std::size_t>(index - inputPoints)];
        return Point{xy[0], xy[1]};
    };
    std::vector<std::uint32_t>& triangles = output.triangles;

    double doubledMeshArea = 0.0;
    if (output.addedPoints.empty()) {
        // The normal case: every index names an input point.
        const double* xy = input.coordinates.data();
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const double* a = xy + 2 * static_cast<std::size_t>(triangles[t]);
            const double* b = xy + 2 * static_cast<std::size_t>(triangles[t + 1]);
            const double* c = xy + 2 * static_cast<std::size_t>(triangles[t + 2]);
            doubledMeshArea += Cross(b[0] - a[0], b[1] - a[1], c[0] - a[0], c[1] - a[1]);
        }
    } else {
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const Point a = pointAt(triangles[t]);
            const Point b = pointAt(triangles[t + 1]);
            const Point c = pointAt(triangles[t + 2]);
            doubledMeshArea += Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
        }
    }
    // Both areas are sums of whole-number products unless segments cross;
    // then they differ by the rounding of the crossing points.
    const double tolerance = 1e-9 * (doubledMeshArea + 1.0);
    if (std::fabs(doubledMeshArea - std::fabs(cleaned.doubledSignedArea)) <= tolerance) {
        return;
    }

    // Every triangle lies within one region bounded by segments, so the
    // winding at its centroid is the region's.
    const BandedWinding winding(SegmentView{input});
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Point a = pointAt(triangles[t]);
        const Point b = pointAt(triangles[t + 1]);
        const Point c = pointAt(triangles[t + 2]);
        const Point centroid{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
        if (winding.At(centroid) != 0) {
            std::copy(triangles.begin() + static_cast<std::ptrdiff_t>(t),
                      triangles.begin() + static_cast<std::ptrdiff_t>(t + 3),
                      triangles.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += 3;
        }
    }
    triangles.resize(kept);
}

void RemoveTrianglesFlattenedByRounding(const TriangulationInput& input, TriangulationOutput& output)
{
    // Input points are floats already; crossing points are rounded to float
    // as they become vertices.
    const int inputPoints = input.PointCount();
    auto vertexAt = [&](int index) {
        const double* xy = index < inputPoints
                               ? &input.coordinates[2 * static_cast<std::size_t>(index)]
                               : &output.addedPoints[2 * static_cast<std::size_t>(index - inputPoints)];
        return Point{static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    };
    std::vector<std::uint32_t>& triangles = output.triangles;
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto i = static_cast<int>(triangles[t]);
        const auto j = static_cast<int>(triangles[t + 1]);
        const auto k = static_cast<int>(triangles[t + 2]);
        if (i >= inputPoints || j >= inputPoints || k >= inputPoints) {
            const Point a = vertexAt(i);
            const Point b = vertexAt(j);
            const Point c = vertexAt(k);
            if (!(Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y) > 0.0)) {
                continue;
            }
        }
        triangles[kept++] = static_cast<std::uint32_t>(i);
        triangles[kept++] = static_cast<std::uint32_t>(j);
        triangles[kept++] = static_cast<std::uint32_t>(k);
    }
    triangles.resize(kept);
}

OutlineTriangulation TriangulateOutline(const CleanedOutline& cleaned, std::size_t outlinePointCount)
{
    OutlineTriangulation result;
    if (!cleaned.triangulable) {
        return result;
    }
    TriangulationOutput output;
    RunTriangulator(cleaned.input, output);
    RemoveUnfilledTriangles(cleaned, output);
    if (!output.addedPoints.empty()) {
        RemoveTrianglesFlattenedByRounding(cleaned.input, output);
    }

    // The triangulator's indices become the outline's in place; the array
    // is the result's.
    const auto inputPoints = static_cast<std::uint32_t>(cleaned.input.PointCount());
    const auto firstAdded = static_cast<std::uint32_t>(outlinePointCount);
    const std::uint32_t* outlinePointOf = cleaned.outlinePointOf.data();
    for (std::uint32_t& index : output.triangles) {
        index = index < inputPoints ? outlinePointOf[index] : firstAdded + (index - inputPoints);
    }
    result.indices = std::move(output.triangles);
    result.addedPoints = std::move(output.addedPoints);
    return result;
}

bool VFontFT::CharTo3DMesh(const std::shared_ptr<VFontChar>& character, float divisor,
                           std::vector<vqk::Vector3>& vertices, std::vector<unsigned int>& indices)
{
    if (!character) {
        return false;
    }
    const std::shared_ptr<GlyphOutline>& outline = character->outline;
    if (!outline || outline->points.empty()) {
        return false;
    }

    // Edge k starts at point k; a record whose edges do not match its points
    // (only a hand-built one) has no triangulation that names its points.
    OutlineTriangulation mesh;
    if (outline->edges.size() == outline->points.size()) {
        CleanedOutline cleaned;
        CleanOutline(outline->edges, outline->contourRanges, cleaned);
        AddHolePoints(*outline, cleaned);
        mesh = TriangulateOutline(cleaned, outline->points.size());
    }

    // Everything that can fail is done; only now do the caller's vectors
    // change. Grow geometrically: callers append many characters to one
    // vector, and an exact reserve per call would copy it every time.
    const std::size_t addedCount = mesh.addedPoints.size() / 2;
    const std::size_t needed = vertices.size() + outline->points.size() + addedCount;
    if (needed > vertices.capacity()) {
        vertices.reserve(std::max(needed, 2 * vertices.capacity()));
    }
    for (const vqk::Vector2& p : outline->points) {
        vertices.emplace_back(p.x / divisor, p.y / divisor, 0.0f);
    }
    for (std::size_t i = 0; i < addedCount; ++i) {
        vertices.emplace_back(static_cast<float>(mesh.addedPoints[2 * i]) / divisor,
                              static_cast<float>(mesh.addedPoints[2 * i + 1]) / divisor, 0.0f);
    }
    static_assert(std::is_same<unsigned int, std::uint32_t>::value,
                  "the index vector holds unsigned 32-bit integers");
    indices.swap(mesh.indices);
    return true;
}

} // namespace Velquin
