#include <velquin/VFontFT.h>

#include "geometry/OutlineFlattening.h"
#include "library/VFontFTImpl.h"

#include FT_OUTLINE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velquin {

namespace {

const wchar_t* const kUnableToLoadGlyph = L"[ERROR] Unable to load glyph. Method: LoadFontFace.";
const wchar_t* const kInvalidOutline = L"[ERROR] Invalid_Outline. Method: LoadFontFace.";

// Symbol fonts map their characters from 0xF000 up; codes below are moved
// into that range, as for bitmaps.
constexpr FT_ULong kSymbolRange = 0xF000;

// Finer than one 26.6 unit would be lost to the rounding of the points.
constexpr float kFinestTolerance = 1.0f / 64.0f;

float EffectiveTolerance(float tolerance)
{
    if (!std::isfinite(tolerance) || !(tolerance > 0.0f)) {
        throw std::invalid_argument("smooth outline tolerance must be finite and above 0 pixels");
    }
    return tolerance < kFinestTolerance ? kFinestTolerance : tolerance;
}

// An outline filled from a flattened one rather than loaded from a face.
class SmoothOutline : public GlyphOutline {
public:
    SmoothOutline() = default;
};

void SetMetrics(const FT_Glyph_Metrics& slot, VFontMetrics& metrics)
{
    // As Decompose: 26.6 values undivided, bearings' subtractions in 64 bits.
    auto value = [](std::int64_t v) { return static_cast<float>(v); };
    metrics.SetWidth(value(slot.width));
    metrics.SetHeight(value(slot.height));
    metrics.SetHorizontalBearing(vqk::Vector2(
        value(slot.horiBearingX), value(static_cast<std::int64_t>(slot.horiBearingY) - slot.height)));
    metrics.SetHorizontalAdvance(value(slot.horiAdvance));
    metrics.SetVerticalBearing(vqk::Vector2(
        value(slot.vertBearingX), value(static_cast<std::int64_t>(slot.vertBearingY) - slot.height)));
    metrics.SetVerticalAdvance(value(slot.vertAdvance));
}

// Points rounded to whole 26.6 numbers (nearest: truncation could move a
// point a whole unit off its curve). A chord point that rounding puts onto
// its neighbour is dropped; on-curve points all stay, repeats included, as
// in Decompose.
void FillOutline(const FlatOutline& flat, FT_Orientation orientation, GlyphOutline& outline)
{
    std::vector<vqk::Vector2>& points = outline.points;
    std::vector<bool> kept; // per kept point: on-curve
    points.reserve(flat.points.size());
    kept.reserve(flat.points.size());
    outline.contourRanges.reserve(2 * flat.contourEnds.size());
    outline.contourKinds.reserve(flat.contourEnds.size());

    std::size_t first = 0;
    for (const std::size_t end : flat.contourEnds) {
        const std::size_t contourFirst = points.size();
        for (std::size_t k = first; k < end; ++k) {
            const vqk::Vector2 p(static_cast<float>(std::round(flat.points[k].x)),
                                 static_cast<float>(std::round(flat.points[k].y)));
            const bool onCurve = flat.onCurve[k];
            if (points.size() > contourFirst && points.back().x == p.x && points.back().y == p.y) {
                if (!onCurve) {
                    continue;
                }
                if (!kept.back()) {
                    points.pop_back();
                    kept.pop_back();
                }
            }
            points.push_back(p);
            kept.push_back(onCurve);
        }
        // The contour closes on its first point, which a chord point may
        // have been rounded onto.
        if (points.size() > contourFirst + 1 && !kept.back() &&
            points.back().x == points[contourFirst].x && points.back().y == points[contourFirst].y) {
            points.pop_back();
            kept.pop_back();
        }
        const std::size_t contourLast = points.size() - 1;

        // Twice the signed area, exact in 64 bits for coordinates within
        // 2^22 units; beyond, the sign from doubles.
        std::int64_t doubledArea = 0;
        double largeArea = 0.0;
        bool exact = true;
        for (std::size_t k = contourFirst; k <= contourLast; ++k) {
            const vqk::Vector2& a = points[k];
            const vqk::Vector2& b = points[k == contourLast ? contourFirst : k + 1];
            exact = exact && std::fabs(a.x) <= 4194304.0f && std::fabs(a.y) <= 4194304.0f;
            largeArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            doubledArea += static_cast<std::int64_t>(a.x) * static_cast<std::int64_t>(b.y) -
                           static_cast<std::int64_t>(b.x) * static_cast<std::int64_t>(a.y);
        }
        const bool counterClockwise = exact ? doubledArea >= 2 : largeArea >= 2.0;
        switch (orientation) {
        case FT_ORIENTATION_TRUETYPE: // filled contours run clockwise
            outline.contourKinds.push_back(counterClockwise ? 0 : 1);
            break;
        case FT_ORIENTATION_POSTSCRIPT: // filled contours run counter-clockwise
            outline.contourKinds.push_back(counterClockwise ? 1 : 0);
            break;
        default:
            // No fill orientation (contours whose areas cancel): no contour is
            // a hole of its own, and the mesh keeps what the contours' summed
            // winding covers, which is FreeType's non-zero fill.
            outline.contourKinds.push_back(1);
            break;
        }
        outline.contourRanges.push_back(static_cast<std::int32_t>(contourFirst));
        outline.contourRanges.push_back(static_cast<std::int32_t>(contourLast));
        first = end;
    }

    outline.edges.reserve(points.size());
    for (std::size_t c = 0; c < outline.contourKinds.size(); ++c) {
        const auto from = static_cast<std::size_t>(outline.contourRanges[2 * c]);
        const auto to = static_cast<std::size_t>(outline.contourRanges[2 * c + 1]);
        for (std::size_t k = from; k <= to; ++k) {
            outline.edges.push_back(GlyphEdge{points[k], points[k == to ? from : k + 1]});
        }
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
    const FT_Face face = font.face;
    if (FT_Load_Glyph(face, key.glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        throw std::wstring(kUnableToLoadGlyph);
    }
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        throw std::wstring(kInvalidOutline);
    }
    FlatOutline flat;
    try {
        FlattenOutline(slot->outline, 64.0 * static_cast<double>(key.tolerance), flat);
    } catch (const std::runtime_error&) {
        throw std::wstring(kInvalidOutline);
    }

    const auto outline = std::make_shared<SmoothOutline>();
    FillOutline(flat, FT_Outline_Get_Orientation(&slot->outline), *outline);
    outline->glyphWidth = static_cast<std::int32_t>(slot->metrics.width);
    outline->horizontalAdvance = static_cast<std::int32_t>(slot->metrics.horiAdvance);
    auto record = std::make_shared<VFontChar>(outline);
    SetMetrics(slot->metrics, *record->metrics);
    font.smoothCache.emplace(key, record);
    return record;
}

} // namespace

std::shared_ptr<VFontChar> VFontFTImpl::DecomposeSmoothGlyph(unsigned int glyphIndex,
                                                             float tolerance)
{
    const SmoothOutlineKey key{static_cast<std::uint32_t>(glyphIndex),
                               EffectiveTolerance(tolerance),
                               static_cast<std::int64_t>(face->size->metrics.x_scale),
                               static_cast<std::int64_t>(face->size->metrics.y_scale)};
    const auto cached = smoothCache.find(key);
    if (cached != smoothCache.end()) {
        return cached->second;
    }
    return SmoothUncached(*this, key);
}

std::shared_ptr<VFontChar> VFontFTImpl::DecomposeSmooth(char32_t codePoint, float tolerance)
{
    FT_ULong code = static_cast<FT_ULong>(codePoint);
    if (face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL &&
        code < kSymbolRange) {
        code |= kSymbolRange;
    }
    // The tolerance is checked before the map is read, so that a bad one
    // fails the same way for every character.
    EffectiveTolerance(tolerance);
    return DecomposeSmoothGlyph(FT_Get_Char_Index(face, code), tolerance);
}

std::shared_ptr<VFontChar> VFontFT::DecomposeSmooth(char32_t codePoint, float tolerance)
{
    return impl->DecomposeSmooth(codePoint, tolerance);
}

} // namespace Velquin
