#include <velquin/GlyphOutline.h>

#include "outline/EdgesToNextPoint.h"
#include "outline/GlyphLoad.h"
#include "outline/OutlineErrors.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>

namespace Velquin {

namespace {

// Coordinates up to 2^22 in 1/64 pixel (65536 pixels from the origin) keep
// each shoelace term below 2^45, so 65535 of them sum without overflow.
constexpr float kExactCoordinate = 4194304.0f;

bool InExactRange(const vqk::Vector2& point)
{
    return std::fabs(point.x) <= kExactCoordinate && std::fabs(point.y) <= kExactCoordinate;
}

// The doubled area of a contour that reaches beyond kExactCoordinate, in
// doubles: only its sign matters there, and it cannot overflow.
double LargeDoubledArea(const std::vector<GlyphEdge>& edges, std::int32_t firstEdge,
                        std::int32_t lastEdge)
{
    double doubledArea = 0.0;
    for (std::int32_t k = firstEdge; k <= lastEdge; ++k) {
        const GlyphEdge& edge = edges[static_cast<std::size_t>(k)];
        doubledArea += static_cast<double>(edge.start.x) * edge.end.y -
                       static_cast<double>(edge.end.x) * edge.start.y;
    }
    return doubledArea;
}

// Offset by kExactCoordinate, a coordinate in [-kExactCoordinate,
// kExactCoordinate) is below 2^23 as an unsigned number; anything else
// (negative offsets wrap) sets a higher bit. So one OR per coordinate tells
// whether a whole contour lies slightly inside InExactRange.
std::uint64_t OffsetBits(FT_Pos coordinate)
{
    constexpr auto offset = static_cast<std::uint64_t>(kExactCoordinate);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(coordinate)) + offset;
}

constexpr std::uint64_t kOffsetLimit = 2 * static_cast<std::uint64_t>(kExactCoordinate);

// Twice the signed area (shoelace) of a closed contour, positive when
// counter-clockwise with y up, summed from FreeType's integer points, and
// whether it is exact: every coordinate within kExactCoordinate, where every
// term and partial sum is (see IsCounterClockwise). Only then is doubledArea
// meaningful; it is what IsCounterClockwise sums from the same points.
struct IntegerArea {
    std::int64_t doubledArea;
    bool exact;
};

IntegerArea ContourArea(const FT_Vector* points, int first, int last)
{
    const auto firstX = static_cast<std::int64_t>(points[first].x);
    const auto firstY = static_cast<std::int64_t>(points[first].y);
    std::uint64_t bits = OffsetBits(points[first].x) | OffsetBits(points[first].y);
    std::int64_t startX = firstX;
    std::int64_t startY = firstY;
    // Unsigned arithmetic: where the sum is not exact it may wrap, and the
    // result is then not used.
    std::uint64_t doubledArea = 0;
    for (int j = first + 1; j <= last; ++j) {
        const auto endX = static_cast<std::int64_t>(points[j].x);
        const auto endY = static_cast<std::int64_t>(points[j].y);
        bits |= OffsetBits(points[j].x) | OffsetBits(points[j].y);
        doubledArea += static_cast<std::uint64_t>(startX) * static_cast<std::uint64_t>(endY) -
                       static_cast<std::uint64_t>(endX) * static_cast<std::uint64_t>(startY);
        startX = endX;
        startY = endY;
    }
    doubledArea += static_cast<std::uint64_t>(startX) * static_cast<std::uint64_t>(firstY) -
                   static_cast<std::uint64_t>(firstX) * static_cast<std::uint64_t>(startY);
    return IntegerArea{static_cast<std::int64_t>(doubledArea), bits < kOffsetLimit};
}

// Forward iterator over FreeType's points that yields them as float points,
// so that a vector is filled from it in one pass with no per-element
// capacity check.
class FloatPoints {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = vqk::Vector2;
    using difference_type = std::ptrdiff_t;
    using pointer = const vqk::Vector2*;
    using reference = vqk::Vector2;

    explicit FloatPoints(const FT_Vector* at) : at_(at) {}
    vqk::Vector2 operator*() const
    {
        return vqk::Vector2(static_cast<float>(at_->x), static_cast<float>(at_->y));
    }
    FloatPoints& operator++()
    {
        ++at_;
        return *this;
    }
    FloatPoints operator++(int)
    {
        FloatPoints before = *this;
        ++at_;
        return before;
    }
    friend bool operator==(const FloatPoints& a, const FloatPoints& b) { return a.at_ == b.at_; }
    friend bool operator!=(const FloatPoints& a, const FloatPoints& b) { return !(a == b); }

private:
    const FT_Vector* at_;
};

} // namespace

GlyphOutline::GlyphOutline(wchar_t character, FT_Face face)
{
    LoadFontFace(character, face);
}

void GlyphOutline::LoadFontFace(wchar_t character, FT_Face face)
{
    // Zero-extended: a 16-bit wchar_t is unsigned already; a 32-bit one is
    // passed on whole, so codes beyond the Basic Multilingual Plane reach the
    // character map.
    using UnsignedChar = std::make_unsigned<wchar_t>::type;
    const FT_ULong code = static_cast<UnsignedChar>(character);
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, code);
    const FT_GlyphSlot slot = LoadOutlineGlyph(face, glyphIndex);

    horizontalAdvance = static_cast<std::int32_t>(slot->metrics.horiAdvance);
    glyphWidth = static_cast<std::int32_t>(slot->metrics.width);

    FT_Outline& outline = slot->outline;
    const int contourCount = outline.n_contours;
    const int pointCount = outline.n_points;
    const FT_Orientation orientation = FT_Outline_Get_Orientation(&outline);

    const FT_Vector* const source = outline.points;
    points.assign(FloatPoints(source), FloatPoints(source + pointCount));
    if (contourCount <= 0) {
        return;
    }

    // Every point starts one edge, so the sizes are known before copying.
    // Edge k runs from point k to point k + 1, which is right for every edge
    // but the last of each contour; those are closed afterwards. Building the
    // edges from a range writes each once, with no zero fill before it.
    edges.reserve(static_cast<std::size_t>(pointCount));
    edges.assign(EdgesToNextPoint(points.data()),
                 EdgesToNextPoint(points.data() + (pointCount - 1)));
    edges.push_back(GlyphEdge{points.back(), points.back()});
    contourRanges.reserve(2 * static_cast<std::size_t>(contourCount));
    contourKinds.reserve(static_cast<std::size_t>(contourCount));

    int first = 0;
    for (int c = 0; c < contourCount; ++c) {
        // Contour c owns points first..last and the edges of the same indices.
        const int last = outline.contours[c];
        edges[static_cast<std::size_t>(last)].end = points[static_cast<std::size_t>(first)];
        const auto firstEdge = static_cast<std::int32_t>(first);
        const auto lastEdge = static_cast<std::int32_t>(last);
        contourRanges.push_back(firstEdge);
        contourRanges.push_back(lastEdge);

        // Within kExactCoordinate FreeType's own integers give exactly the
        // doubled area that IsCounterClockwise would sum from the edges,
        // without converting them back; beyond it, IsCounterClockwise decides.
        const IntegerArea area = ContourArea(source, first, last);
        const bool counterClockwise =
            area.exact ? area.doubledArea >= 2 : IsCounterClockwise(firstEdge, lastEdge);
        switch (orientation) {
        case FT_ORIENTATION_TRUETYPE: // filled contours run clockwise
            contourKinds.push_back(counterClockwise ? 0 : 1);
            break;
        case FT_ORIENTATION_POSTSCRIPT: // filled contours run counter-clockwise
            contourKinds.push_back(counterClockwise ? 1 : 0);
            break;
        default:
            throw std::wstring(kOrientationUnknown);
        }
        first = last + 1;
    }
}

bool GlyphOutline::IsCounterClockwise(std::int32_t firstEdge, std::int32_t lastEdge) const
{
    if (firstEdge > lastEdge) {
        return false;
    }
    // Twice the signed area (shoelace), positive when counter-clockwise with
    // y up. Coordinates are whole numbers; within kExactCoordinate every term
    // and every partial sum of a contour of up to 65535 points is exact in 64
    // bits, so the result is exact where a 32-bit sum is and stays right
    // where a 32-bit sum would overflow. The contour's edges form a closed
    // chain (the end of each is the start of the next), so each point is
    // checked and converted once.
    const GlyphEdge& firstOfContour = edges[static_cast<std::size_t>(firstEdge)];
    if (!InExactRange(firstOfContour.start)) {
        return LargeDoubledArea(edges, firstEdge, lastEdge) >= 2.0;
    }
    auto startX = static_cast<std::int64_t>(firstOfContour.start.x);
    auto startY = static_cast<std::int64_t>(firstOfContour.start.y);
    std::int64_t doubledArea = 0;
    for (std::int32_t k = firstEdge; k <= lastEdge; ++k) {
        const vqk::Vector2& end = edges[static_cast<std::size_t>(k)].end;
        if (!InExactRange(end)) {
            return LargeDoubledArea(edges, firstEdge, lastEdge) >= 2.0;
        }
        const auto endX = static_cast<std::int64_t>(end.x);
        const auto endY = static_cast<std::int64_t>(end.y);
        doubledArea += startX * endY - endX * startY;
        startX = endX;
        startY = endY;
    }
    // A doubled area of 0 or 1 (a point, or a contour folded onto a line)
    // counts as clockwise.
    return doubledArea >= 2;
}

} // namespace Velquin
