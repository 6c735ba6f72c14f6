#include "mesh/HolePoints.h"

#include "mesh/BandIndex.h"
#include "mesh/RayClearance.h"
#include "mesh/WorkBudget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace Velquin {
namespace {

// Segment visits of the hole-point search of one outline before it gives up,
// each ray beside a segment counted as a scan of every segment whatever the
// bands spare it (at most about a tenth of a second; every glyph of the test
// fonts needs far less).
// A hole left without a point is still removed, by RemoveUnfilledTriangles,
// only at the cost of triangulating it.
constexpr std::size_t kMaxHoleSearchVisits = std::size_t{1} << 25;

// Bands pay for themselves only where there are many segments.
constexpr std::size_t kBandedFrom = 256;
constexpr std::size_t kMaxBands = 256;

// What the hole-point search reads: the segments (their ends in order of
// index, copied out of the graph's index and coordinate arrays, which the
// searches below read many times over), their bands along y where there are
// many, and the budget.
struct HoleSearch {
    const TriangulationInput& input;
    SegmentView segments;
    const SegmentEnds* ends;
    const BandIndex* bands;
    const SegmentRays* rays;
    WorkBudget& budget;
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
    const std::size_t count = search.segments.Count();
    search.budget.Spend(count);
    for (std::size_t s = 0; s < count; ++s) {
        visit(s);
    }
}

// Segment ends read from the graph's index and coordinate arrays.
class GraphEnds {
public:
    explicit GraphEnds(const TriangulationInput& input)
        : segments_(input.segments.data()), coordinates_(input.coordinates.data())
    {
    }
    double AY(std::size_t s) const { return coordinates_[2 * Index(2 * s) + 1]; }
    double BY(std::size_t s) const { return coordinates_[2 * Index(2 * s + 1) + 1]; }
    double AX(std::size_t s) const { return coordinates_[2 * Index(2 * s)]; }
    double BX(std::size_t s) const { return coordinates_[2 * Index(2 * s + 1)]; }

private:
    std::size_t Index(std::size_t k) const { return static_cast<std::size_t>(segments_[k]); }

    const int* segments_;
    const double* coordinates_;
};

// Segment ends read from their copy.
class CopiedEnds {
public:
    explicit CopiedEnds(const SegmentEnds* ends) : ends_(ends) {}
    double AY(std::size_t s) const { return ends_[s].a.y; }
    double BY(std::size_t s) const { return ends_[s].b.y; }
    double AX(std::size_t s) const { return ends_[s].a.x; }
    double BX(std::size_t s) const { return ends_[s].b.x; }

private:
    const SegmentEnds* ends_;
};

// Most segments lie above or below the line: their y coordinates alone tell,
// and their x coordinates are read only for the others.
template <typename Ends>
RaySurvey SurveyPointWith(const HoleSearch& search, Ends ends, Point p, std::size_t contour)
{
    RaySurvey survey;
    double nearestRight = std::numeric_limits<double>::infinity();
    double nearestLeft = -std::numeric_limits<double>::infinity();
    const SegmentView& segments = search.segments;
    const double px = p.x;
    const double py = p.y;
    ForSegmentsAcross(search, p, [&, px, py](std::size_t s) {
        const double ay = ends.AY(s);
        const double by = ends.BY(s);
        if ((ay < py && by < py) || (ay > py && by > py)) {
            return;
        }
        const Point a{ends.AX(s), ay};
        const Point b{ends.BX(s), by};
        const double side = Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y);
        if (side == 0.0 && std::min(a.x, b.x) <= px && px <= std::max(a.x, b.x)) {
            survey.onBoundary = true;
        }
        // Crossings of the line, counted half-open in y so that a line
        // through a vertex counts it once; the winding counts those to the
        // right of p.
        const bool upward = a.y <= py && py < b.y;
        if (!upward && !(b.y <= py && py < a.y)) {
            return;
        }
        const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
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

RaySurvey SurveyPoint(const HoleSearch& search, Point p, std::size_t contour)
{
    if (search.ends != nullptr) {
        return SurveyPointWith(search, CopiedEnds(search.ends), p, contour);
    }
    return SurveyPointWith(search, GraphEnds(search.input), p, contour);
}

bool IsHoleRegionPoint(const RaySurvey& survey)
{
    return !survey.onBoundary && survey.totalWinding == 0 && survey.contourWinding != 0;
}

// Tries the points beside segment s, halfway to the next segment across
// from its middle, first on the side where the contour's inside lies
// (innerSide: 1 left, -1 right), then on the other; keeps one that lies
// inside the contour and is filled by no contour when it has more room than
// the best found so far. Returns whether it kept one.
bool TryBesideSegment(const HoleSearch& search, std::size_t contour, std::size_t s, double innerSide, Point& found,
                      double& bestRoom)
{
    const NormalRay ray = NormalRayOf(search.ends[s], innerSide);
    const Point middle = ray.origin;
    const Point inner = ray.direction;
    // Each side is charged a scan of all segments, as if it had its own and
    // whatever the bands spare, so that where the search gives up does not
    // depend on how the segments lie.
    search.budget.Spend(search.segments.Count());
    const RayClearance clearance = search.rays->Clearance(ray, s, bestRoom);
    for (const bool innerFirst : {true, false}) {
        if (!innerFirst) {
            search.budget.Spend(search.segments.Count());
        }
        const Point normal = innerFirst ? inner : Point{-inner.x, -inner.y};
        const double room = (innerFirst ? clearance.forward : clearance.backward) * 0.5;
        if (!std::isfinite(room) || room <= bestRoom) {
            continue;
        }
        const Point candidate{middle.x + normal.x * room, middle.y + normal.y * room};
        if (IsHoleRegionPoint(SurveyPoint(search, candidate, contour))) {
            found = candidate;
            bestRoom = room;
            return true;
        }
    }
    return false;
}

// A point beside one of the contour's segments (begin ... end - 1), inside
// the contour and filled by no contour, with room to the segments around it,
// to stay clear of rounding. The longest segments usually have the most room
// and are tried first, until one gives room of a quarter of its length; the
// others only when none of those serves. Runs only for the hole whose
// average does not stand for it.
bool FindHoleRegionPoint(const HoleSearch& search, std::size_t contour, std::size_t begin, std::size_t end,
                         double innerSide, Point& found)
{
    constexpr std::size_t kLongest = 6;
    std::size_t longest[kLongest];
    double longestLength[kLongest];
    std::size_t kept = 0;
    for (std::size_t s = begin; s < end; ++s) {
        const Point a = search.ends[s].a;
        const Point b = search.ends[s].b;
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
        if (TryBesideSegment(search, contour, longest[i], innerSide, found, bestRoom) &&
            bestRoom >= 0.25 * longestLength[i]) {
            return true;
        }
    }
    if (bestRoom > 0.0) {
        return true;
    }
    for (std::size_t s = begin; s < end && !search.budget.Exhausted(); ++s) {
        if (std::find(longest, longest + kept, s) == longest + kept) {
            TryBesideSegment(search, contour, s, innerSide, found, bestRoom);
        }
    }
    return bestRoom > 0.0;
}

} // namespace

void AddHolePoints(const GlyphOutline& outline, CleanedOutline& cleaned)
{
    CallVector<double>& holes = cleaned.input.holes;
    holes.clear();
    if (!cleaned.triangulable) {
        return;
    }
    const SegmentView segments(cleaned.input);
    const std::size_t contours = cleaned.contourSegmentBegin.size() - 1;
    // The segments that a band holds are visited in the same order as in a
    // scan of all of them, so that the points found are the same.
    std::unique_ptr<BandIndex> bands;
    if (segments.Count() >= kBandedFrom) {
        bands = std::make_unique<BandIndex>(segments.Count(), kMaxBands, [&](std::size_t s) {
            const double y0 = segments.From(s).y;
            const double y1 = segments.To(s).y;
            return std::make_pair(std::min(y0, y1), std::max(y0, y1));
        });
    }
    WorkBudget budget(kMaxHoleSearchVisits);
    HoleSearch search{cleaned.input, segments, nullptr, bands.get(), nullptr, budget};
    // The search beside a contour's segments reads the segments many times
    // over, from a copy of their ends (and, for its rays, the segments by
    // direction) made when it first runs; one survey of the average reads
    // them once and is cheaper without.
    std::unique_ptr<SegmentEnds[]> ends;
    std::unique_ptr<SegmentRays> rays;
    auto copyEnds = [&] {
        if (ends) {
            return;
        }
        ends.reset(new SegmentEnds[segments.Count()]);
        for (std::size_t s = 0; s < segments.Count(); ++s) {
            ends[s] = {segments.From(s), segments.To(s)};
        }
        search.ends = ends.get();
        rays = std::make_unique<SegmentRays>(ends.get(), segments.Count(), bands.get());
        search.rays = rays.get();
    };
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
        // A contour that turns counter-clockwise has its inside on the left
        // of its segments.
        const double innerSide = cleaned.contourDoubledArea[c] >= 0.0 ? 1.0 : -1.0;
        if (!(IsHoleRegionPoint(survey) && besideContour)) {
            copyEnds();
            if (!FindHoleRegionPoint(search, c, begin, end, innerSide, hole)) {
                continue;
            }
        }
        if (holes.empty()) {
            // At most one point per remaining contour, in one allocation.
            holes.reserve(2 * (contours - c));
        }
        holes.push_back(hole.x);
        holes.push_back(hole.y);
    }
}

} // namespace Velquin
