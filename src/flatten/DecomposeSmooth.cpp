#include <velquin/VFontFT.h>

#include "flatten/FlatteningWalk.h"
#include "flatten/SmoothOutlineCache.h"
#include "library/VFontFTImpl.h"
#include "outline/CacheGrowth.h"
#include "outline/EdgesToNextPoint.h"
#include "outline/GlyphLoad.h"
#include "outline/OutlineChecks.h"
#include "outline/OutlineErrors.h"

#include FT_OUTLINE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velquin {

namespace {

// An outline filled from a flattened one rather than loaded from a face.
class SmoothOutline : public GlyphOutline {
public:
    SmoothOutline() = default;
};

// To the nearest whole number (ties to even), without a library call: adding
// and taking away 1.5 * 2^52 leaves no fraction bits for |v| < 2^51, in
// double precision (SSE2 arithmetic; the 32-bit build asks for it). Beyond,
// a double is a whole number already.
constexpr double kRoundingShift = 6755399441055744.0; // 1.5 * 2^52
constexpr double kRoundingLimit = 2251799813685248.0; // 2^51

// IEEE arithmetic, which the compiler keeps: no fast-math flags are used.
double ShiftedToWhole(double v)
{
    return (v + kRoundingShift) - kRoundingShift;
}

double RoundToWhole(double v)
{
    // One comparison, false for a NaN too.
    if (!(std::fabs(v) < kRoundingLimit)) {
        return v;
    }
    return ShiftedToWhole(v);
}

// Both coordinates as RoundToWhole gives them, with one branch for the two
// where both are in range, as chord points are.
vqk::Vector2 RoundedPoint(FlatPoint p)
{
    if (std::fabs(p.x) < kRoundingLimit && std::fabs(p.y) < kRoundingLimit) {
        return vqk::Vector2(static_cast<float>(ShiftedToWhole(p.x)),
                            static_cast<float>(ShiftedToWhole(p.y)));
    }
    return vqk::Vector2(static_cast<float>(RoundToWhole(p.x)), static_cast<float>(RoundToWhole(p.y)));
}

// Files the flattening's points straight into a record: chord points rounded
// to whole 26.6 numbers (nearest: truncation could move a point a whole unit
// off its curve; segment ends are FreeType's whole numbers already). A chord
// point that rounding puts onto its neighbour is dropped; on-curve points all
// stay, repeats included, as in Decompose. Each contour's closing return to
// its start is dropped, as in FlattenOutline.
class RecordSink {
public:
    RecordSink(std::vector<vqk::Vector2>& buffer_, GlyphOutline& outline_, FT_Orientation orientation_)
        : buffer(buffer_), data(buffer_.data()), capacity(buffer_.size()), outline(outline_),
          orientation(orientation_)
    {
    }

    std::size_t Count() const { return count; }

    void Start(const FT_Vector& p)
    {
        contourStart = count;
        lastIsChord = false;
        origin = Whole(p);
        Push(origin, false);
    }
    void OnCurve(const FT_Vector& p)
    {
        const vqk::Vector2 q = Whole(p);
        if (lastIsChord && SameAsLast(q)) {
            lastIsChord = false; // the chord point becomes the on-curve point
            return;
        }
        Push(q, false);
    }
    void Chord(FlatPoint p)
    {
        const vqk::Vector2 q = RoundedPoint(p);
        if (!SameAsLast(q)) {
            Push(q, true);
        }
    }
    void End()
    {
        // The closing point is an on-curve one, or a chord point that became
        // it. Either way the point before it differs from it (a chord point
        // equal to the closing point would have become it; one equal to its
        // predecessor is dropped), so one point at most is dropped here.
        if (count > contourStart + 1 && SameAsLast(origin)) {
            --count;
        }
        const std::size_t last = count - 1;
        outline.contourRanges.push_back(static_cast<std::int32_t>(contourStart));
        outline.contourRanges.push_back(static_cast<std::int32_t>(last));
        outline.contourKinds.push_back(Kind(contourStart, last));
    }

private:
    std::vector<vqk::Vector2>& buffer; // points 0..count-1 hold the glyph's points so far
    vqk::Vector2* data;                // buffer's, kept here so that a push reads no vector
    std::size_t capacity;
    std::size_t count = 0;
    GlyphOutline& outline;
    FT_Orientation orientation;
    std::size_t contourStart = 0;
    bool lastIsChord = false;
    vqk::Vector2 origin; // the contour's first point

    static vqk::Vector2 Whole(const FT_Vector& p)
    {
        return vqk::Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    bool SameAsLast(const vqk::Vector2& q) const
    {
        const vqk::Vector2& last = data[count - 1];
        return last.x == q.x && last.y == q.y;
    }
    static std::uint64_t Offset(float v, float from)
    {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v - from));
    }
    void Push(const vqk::Vector2& q, bool chord)
    {
        if (count == capacity) {
            buffer.resize(2 * count + 64);
            data = buffer.data();
            capacity = buffer.size();
        }
        data[count++] = q;
        lastIsChord = chord;
    }

    // Decompose's rule on the smooth contour: counter-clockwise when twice its
    // signed area is at least 2. Summed about the contour's first point in 64
    // bits, exact while the contour spans less than 2^31 units (2^25 pixels)
    // each way; unsigned, so that a larger one cannot overflow, only come out
    // with either kind. Each point is converted once, the previous one kept.
    std::int32_t Kind(std::size_t first, std::size_t last) const
    {
        std::uint64_t doubledArea = 0;
        if (last > first) {
            std::uint64_t x0 = Offset(data[first + 1].x, origin.x);
            std::uint64_t y0 = Offset(data[first + 1].y, origin.y);
            for (std::size_t k = first + 2; k <= last; ++k) {
                const std::uint64_t x1 = Offset(data[k].x, origin.x);
                const std::uint64_t y1 = Offset(data[k].y, origin.y);
                doubledArea += x0 * y1 - x1 * y0;
                x0 = x1;
                y0 = y1;
            }
        }
        const bool counterClockwise = static_cast<std::int64_t>(doubledArea) >= 2;
        switch (orientation) {
        case FT_ORIENTATION_TRUETYPE: // filled contours run clockwise
            return counterClockwise ? 0 : 1;
        case FT_ORIENTATION_POSTSCRIPT: // filled contours run counter-clockwise
            return counterClockwise ? 1 : 0;
        default:
            // No fill orientation (contours whose areas cancel): no contour is
            // a hole of its own, and the mesh keeps what the contours' summed
            // winding covers, which is FreeType's non-zero fill.
            return 1;
        }
    }
};

// One edge per point, from it to the next point of its contour: each edge
// to the next point in the array, then each contour's last one turned back
// to its first point.
void FillEdges(GlyphOutline& outline)
{
    const std::vector<vqk::Vector2>& points = outline.points;
    if (points.empty()) {
        return;
    }
    outline.edges.reserve(points.size());
    outline.edges.assign(EdgesToNextPoint(points.data()),
                         EdgesToNextPoint(points.data() + (points.size() - 1)));
    outline.edges.push_back(GlyphEdge{points.back(), points.back()});
    for (std::size_t c = 0; c < outline.contourKinds.size(); ++c) {
        const auto from = static_cast<std::size_t>(outline.contourRanges[2 * c]);
        const auto to = static_cast<std::size_t>(outline.contourRanges[2 * c + 1]);
        outline.edges[to].end = points[from];
    }
}

#if defined(__GNUC__)
__attribute__((noinline))
#elif defined(_MSC_VER)
__declspec(noinline)
#endif
std::shared_ptr<VFontChar>
SmoothUncached(VFontFTImpl& font, const SmoothOutlineKey& key)
{
    const FT_GlyphSlot slot = LoadOutlineGlyph(font.face, key.glyphIndex);
    const FT_Outline& source = slot->outline;
    const auto outline = std::make_shared<SmoothOutline>();
    // Every source point gives at least one point, and curves add more.
    std::vector<vqk::Vector2>& buffer = font.smoothCache->points;
    if (buffer.size() < 2 * static_cast<std::size_t>(source.n_points)) {
        buffer.resize(2 * static_cast<std::size_t>(source.n_points));
    }
    outline->contourRanges.reserve(2 * static_cast<std::size_t>(source.n_contours));
    outline->contourKinds.reserve(static_cast<std::size_t>(source.n_contours));
    RecordSink sink(buffer, *outline, FT_Outline_Get_Orientation(const_cast<FT_Outline*>(&source)));
    try {
        Flattening::Walk<RecordSink>::Run(source, 64.0 * static_cast<double>(key.tolerance), sink);
    } catch (const std::runtime_error&) {
        throw std::wstring(kInvalidOutline);
    }
    outline->points.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(sink.Count()));
    // The working space is kept for ordinary glyphs only, so that one huge
    // outline leaves no megabytes behind in the font.
    constexpr std::size_t kKeptPoints = 1 << 14;
    if (buffer.size() > kKeptPoints) {
        std::vector<vqk::Vector2>().swap(buffer);
    }
    FillEdges(*outline);
    outline->glyphWidth = static_cast<std::int32_t>(slot->metrics.width);
    outline->horizontalAdvance = static_cast<std::int32_t>(slot->metrics.horiAdvance);
    auto record = std::make_shared<VFontChar>(outline);
    SetSlotMetrics(slot->metrics, *record->metrics);
    GrowForOneMore(font.smoothCache->records);
    font.smoothCache->records.emplace(key, record);
    return record;
}

} // namespace

std::shared_ptr<VFontChar> VFontFTImpl::DecomposeSmoothGlyph(unsigned int glyphIndex,
                                                             float tolerance)
{
    const SmoothOutlineKey key{static_cast<std::uint32_t>(glyphIndex),
                               EffectiveTolerance(tolerance),
                               static_cast<std::int64_t>(face->size->metrics.x_scale),
                               static_cast<std::int64_t>(face->size->metrics.y_scale),
                               variation};
    if (!smoothCache) {
        smoothCache = std::make_shared<SmoothOutlineCache>();
    }
    const auto cached = smoothCache->records.find(key);
    if (cached != smoothCache->records.end()) {
        return cached->second;
    }
    return SmoothUncached(*this, key);
}

std::shared_ptr<VFontChar> VFontFTImpl::DecomposeSmooth(char32_t codePoint, float tolerance)
{
    const FT_ULong code = CodeInCharacterMap(static_cast<FT_ULong>(codePoint));
    // The tolerance is checked before the map is read, so that a bad one
    // fails the same way for every character.
    EffectiveTolerance(tolerance);
    return DecomposeSmoothGlyph(FT_Get_Char_Index(face, code), tolerance);
}

std::shared_ptr<VFontChar> VFontFT::DecomposeSmooth(char32_t codePoint, float tolerance)
{
    return impl->DecomposeSmooth(codePoint, tolerance);
}

std::shared_ptr<VFontChar> VFontFT::DecomposeGlyph(unsigned int glyphIndex, float tolerance)
{
    return impl->DecomposeSmoothGlyph(glyphIndex, tolerance);
}

} // namespace Velquin
