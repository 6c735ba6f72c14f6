#include "geometry/HolePoints.h"

#include "geometry/BandIndex.h"
#include "geometry/WorkBudget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

namespace Velquin {
namespace {

// Segment visits of the hole-point search of one outline before it gives up
// (about a tenth of a second; every glyph of the test fonts needs far less).
// A hole left without a point is still removed, by RemoveUnfilledTriangles,
// only at the cost of triangulating it.
constexpr std::size_t kMaxHoleSearchVisits = std::size_t{1} << 25;

// Bands pay for themselves only where there are many segments.
constexpr std::size_t kBandedFrom = 256;
constexpr std::size_t kMaxBands = 256;

// What the hole-point search reads: the segments, their bands along y
// where there are many, and the budget.
struct HoleSearch {
    SegmentView segments;
    const BandIndex* bands;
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

// Tries the points beside segment s, halfway to the next segment across
// from its middle, first on the side where the contour's inside lies
// (innerSide: 1 left, -1 right), then on the other; keeps one that lies
// inside the contour and is filled by no contour when it has more room than
// the best found so far. Returns whether it kept one.
bool TryBesideSegment(const HoleSearch& search, std::size_t contour, std::size_t s, double innerSide, Point& found,
                      double& bestRoom)
{
    const SegmentView& segments = search.segments;
    const Point a = segments.From(s);
    const Point b = segments.To(s);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const Point middle{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    for (const double side : {innerSide, -innerSide}) {
        const Point normal{-(b.y - a.y) / length * side, (b.x - a.x) / length * side};
        const double room = Clearance(search, middle, normal, s) * 0.5;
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
        // A contour that turns counter-clockwise has its inside on the left
        // of its segments.
        const double innerSide = cleaned.contourDoubledArea[c] >= 0.0 ? 1.0 : -1.0;
        if (!(IsHoleRegionPoint(survey) && besideContour) &&
            !FindHoleRegionPoint(search, c, begin, end, innerSide, hole)) {
            continue;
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
