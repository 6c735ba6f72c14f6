#include "mesh/OutlineCleaning.h"

#include "library/Sse2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velquin {
namespace {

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
    PositionTable() = default;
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

    int* slots_ = nullptr;
    std::size_t mask_ = 0;
};

// Writes the graph of one outline into arrays sized once for the most it can
// give, through pointers; Finish cuts them to size.
class GraphWriter {
public:
    GraphWriter(const std::vector<GlyphEdge>& edges, std::size_t contours, PositionMerging merging,
                CleanedOutline& cleaned)
        : edges_(edges), cleaned_(cleaned), input_(cleaned.input), mergeAll_(merging == PositionMerging::All)
    {
        const std::size_t edgeCount = edges.size();
        input_.coordinates.resize(2 * edgeCount);
        input_.pointMarkers.resize(edgeCount);
        input_.segments.resize(2 * edgeCount);
        input_.segmentMarkers.resize(edgeCount);
        cleaned.outlinePointOf.resize(edgeCount);
        cleaned.contourSegmentBegin.resize(contours + 1);
        cleaned.contourDoubledArea.assign(contours, 0.0);
        cleaned.pointsShared = false;
        coordinates_ = input_.coordinates.data();
        pointMarkers_ = input_.pointMarkers.data();
        segments_ = input_.segments.data();
        segmentMarkers_ = input_.segmentMarkers.data();
        outlinePointOf_ = cleaned.outlinePointOf.data();
        // One block: the position table's slots, then the input point of each
        // edge. A glyph's fit on the stack, which spares the allocation.
        const std::size_t slotCount = mergeAll_ ? PositionTable::SlotsFor(edgeCount) : 0;
        int* indices = localIndices_;
        if (slotCount + edgeCount > kLocalIndices) {
            cleaned.workingIndices.resize(slotCount + edgeCount);
            indices = cleaned.workingIndices.data();
        }
        if (mergeAll_) {
            table_ = PositionTable(indices, slotCount);
        }
        inputIndexOf_ = indices + slotCount;
    }

    void BeginContour(std::size_t c) { cleaned_.contourSegmentBegin[c] = segmentCount_; }

    // The points of the contour of edges first ... last with the given
    // marker; false, with nothing written for the point, at a coordinate
    // that is not finite.
    bool AddPoints(std::size_t first, std::size_t last, int marker)
    {
        for (std::size_t k = first; k <= last; ++k) {
            const vqk::Vector2& p = edges_[k].start;
            if (!NoteCoordinates(p)) {
                return false;
            }
            const int index = static_cast<int>(pointCount_);
            const int existing = mergeAll_ ? table_.FindOrInsert(p, index, coordinates_) : RepeatedPoint(p, k, first, last);
            if (existing != PositionTable::kEmpty) {
                const bool repeatsPrevious = k > first && inputIndexOf_[k - 1] == existing;
                const bool repeatsFirst = k == last && inputIndexOf_[first] == existing;
                if (!repeatsPrevious && !repeatsFirst) {
                    cleaned_.pointsShared = true;
                }
                inputIndexOf_[k] = existing;
                continue;
            }
            inputIndexOf_[k] = index;
            coordinates_[2 * pointCount_] = p.x;
            coordinates_[2 * pointCount_ + 1] = p.y;
            pointMarkers_[pointCount_] = marker;
            outlinePointOf_[pointCount_] = static_cast<std::uint32_t>(k);
            ++pointCount_;
        }
        return true;
    }

    // The segments of contour c (edges first ... last) between points at
    // different positions, and its signed area.
    void AddSegments(std::size_t c, std::size_t first, std::size_t last, int marker)
    {
        double doubledArea = 0.0;
        for (std::size_t k = first; k <= last; ++k) {
            const std::size_t next = k == last ? first : k + 1;
            const int from = inputIndexOf_[k];
            const int to = inputIndexOf_[next];
            if (from == to) {
                continue;
            }
            segments_[2 * segmentCount_] = from;
            segments_[2 * segmentCount_ + 1] = to;
            segmentMarkers_[segmentCount_] = marker;
            ++segmentCount_;
            const vqk::Vector2& a = edges_[k].start;
            const vqk::Vector2& b = edges_[next].start;
            doubledArea += Cross(a.x, a.y, b.x, b.y);
        }
        cleaned_.contourDoubledArea[c] = doubledArea;
        // A contour whose points all lie at one position leaves a point on
        // no segment.
        if (segmentCount_ == cleaned_.contourSegmentBegin[c] && first <= last) {
            notWellFormed_ = true;
        }
        // Merging only repeats, a segment joins two points at different
        // positions but for the one that closes the contour: a point
        // repeated at the end merges with the one before it, which may lie
        // where the first point does (0 0, 9 0, 0 0, 0 0).
        if (!mergeAll_ && segmentCount_ > cleaned_.contourSegmentBegin[c]) {
            const std::size_t closing = segmentCount_ - 1;
            const double* from = coordinates_ + 2 * static_cast<std::size_t>(segments_[2 * closing]);
            const double* to = coordinates_ + 2 * static_cast<std::size_t>(segments_[2 * closing + 1]);
            if (from[0] == to[0] && from[1] == to[1]) {
                notWellFormed_ = true;
            }
        }
    }

    // The facts of the graph written so far.
    GraphFacts Facts() const
    {
        GraphFacts facts;
        facts.largest = largest_;
#if VELQUIN_HAVE_SSE2
        float largestWhole[4];
        _mm_storeu_ps(largestWhole, largestWhole_);
        facts.largest = std::max({facts.largest, static_cast<double>(largestWhole[0]),
                                  static_cast<double>(largestWhole[1])});
#endif
        facts.whole = whole_;
        facts.low = low_;
        facts.high = high_;
#if VELQUIN_HAVE_SSE2
        float lowWhole[4];
        float highWhole[4];
        _mm_storeu_ps(lowWhole, lowWhole_);
        _mm_storeu_ps(highWhole, highWhole_);
        facts.low = {std::min(facts.low.x, static_cast<double>(lowWhole[0])),
                     std::min(facts.low.y, static_cast<double>(lowWhole[1]))};
        facts.high = {std::max(facts.high.x, static_cast<double>(highWhole[0])),
                      std::max(facts.high.y, static_cast<double>(highWhole[1]))};
#endif
        facts.segmentsWellFormed = !notWellFormed_;
        return facts;
    }

    // Cuts the arrays to what was written, keeping the segment starts of
    // the contours begun.
    void Finish(std::size_t contoursBegun)
    {
        input_.coordinates.resize(2 * pointCount_);
        input_.pointMarkers.resize(pointCount_);
        input_.segments.resize(2 * segmentCount_);
        input_.segmentMarkers.resize(segmentCount_);
        cleaned_.outlinePointOf.resize(pointCount_);
        cleaned_.contourSegmentBegin.resize(contoursBegun);
    }

    std::size_t PointCount() const { return pointCount_; }
    std::size_t SegmentCount() const { return segmentCount_; }

private:
    // Whether p is finite; notes its largest magnitude and whether both its
    // coordinates are whole numbers below 2^24.
    bool NoteCoordinates(const vqk::Vector2& p)
    {
#if VELQUIN_HAVE_SSE2
        // Both coordinates at once, for the usual point: whole numbers below
        // 2^24 in magnitude (which rules out infinity and NaN). The two
        // upper lanes are zeros, which pass.
        static_assert(sizeof p == 2 * sizeof(float), "a point is two floats");
        const __m128 v = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
        const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
        const __m128 small = _mm_cmplt_ps(magnitudes, _mm_set1_ps(static_cast<float>(kGridLimit)));
        const __m128 whole = _mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(v)), v);
        if (_mm_movemask_ps(_mm_and_ps(small, whole)) == 0xf) {
            largestWhole_ = _mm_max_ps(largestWhole_, magnitudes);
            lowWhole_ = _mm_min_ps(lowWhole_, v);
            highWhole_ = _mm_max_ps(highWhole_, v);
            return true;
        }
#endif
        if (!IsFinite(p)) {
            return false;
        }
        const double x = p.x;
        const double y = p.y;
        const double magnitude = std::max(std::fabs(x), std::fabs(y));
        largest_ = std::max(largest_, magnitude);
        low_ = {std::min(low_.x, x), std::min(low_.y, y)};
        high_ = {std::max(high_.x, x), std::max(high_.y, y)};
        // No branch per point: nearly every outline is whole.
        if (magnitude < static_cast<double>(kGridLimit)) {
            whole_ &= static_cast<double>(static_cast<std::int32_t>(x)) == x &&
                      static_cast<double>(static_cast<std::int32_t>(y)) == y;
        } else {
            whole_ = false;
        }
        return true;
    }

    // For PositionMerging::Repeats: the input point that p repeats, the one
    // of the edge before or, at a contour's last edge, of its first edge;
    // else kEmpty.
    int RepeatedPoint(const vqk::Vector2& p, std::size_t k, std::size_t first, std::size_t last) const
    {
        if (k > first) {
            const std::size_t at = 2 * static_cast<std::size_t>(inputIndexOf_[k - 1]);
            if (coordinates_[at] == p.x && coordinates_[at + 1] == p.y) {
                return inputIndexOf_[k - 1];
            }
            if (k == last) {
                const std::size_t firstAt = 2 * static_cast<std::size_t>(inputIndexOf_[first]);
                if (coordinates_[firstAt] == p.x && coordinates_[firstAt + 1] == p.y) {
                    return inputIndexOf_[first];
                }
            }
        }
        return PositionTable::kEmpty;
    }

    const std::vector<GlyphEdge>& edges_;
    CleanedOutline& cleaned_;
    TriangulationInput& input_;
    double* coordinates_ = nullptr;
    int* pointMarkers_ = nullptr;
    int* segments_ = nullptr;
    int* segmentMarkers_ = nullptr;
    std::uint32_t* outlinePointOf_ = nullptr;
    static constexpr std::size_t kLocalIndices = 1024;
    int localIndices_[kLocalIndices];
    bool mergeAll_;
    double largest_ = 0.0;
    GraphCorner low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    GraphCorner high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
#if VELQUIN_HAVE_SSE2
    // The largest magnitude and the box of the points that took the quick
    // test (the upper two lanes are not read).
    __m128 largestWhole_ = _mm_setzero_ps();
    __m128 lowWhole_ = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 highWhole_ = _mm_set1_ps(-std::numeric_limits<float>::infinity());
#endif
    bool whole_ = true;
    // A point on no segment, or a segment between two points at one
    // position.
    bool notWellFormed_ = false;
    PositionTable table_;
    int* inputIndexOf_ = nullptr;
    std::size_t pointCount_ = 0;
    std::size_t segmentCount_ = 0;
};

} // namespace

void CleanOutline(const std::vector<GlyphEdge>& edges, const std::vector<std::int32_t>& contourRanges,
                  CleanedOutline& cleaned, PositionMerging merging)
{
    cleaned.input.holes.clear();
    cleaned.triangulable = false;

    const std::size_t contours = contourRanges.size() / 2;
    GraphWriter writer(edges, contours, merging, cleaned);
    for (std::size_t c = 0; c < contours; ++c) {
        writer.BeginContour(c);
        std::size_t first = 0;
        std::size_t last = 0;
        if (!ContourRange(contourRanges, c, edges.size(), first, last)) {
            continue;
        }
        const int marker = kFirstMarker + static_cast<int>(c);
        if (!writer.AddPoints(first, last, marker)) {
            writer.Finish(c + 1);
            return;
        }
        writer.AddSegments(c, first, last, marker);
    }
    cleaned.contourSegmentBegin[contours] = writer.SegmentCount();
    writer.Finish(contours + 1);
    cleaned.triangulable = writer.PointCount() >= 3;
    cleaned.facts = writer.Facts();
}

} // namespace Velquin
