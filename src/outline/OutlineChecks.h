#ifndef VELQUIN_OUTLINE_OUTLINECHECKS_H
#define VELQUIN_OUTLINE_OUTLINECHECKS_H

// Checks and conversions shared by the readers of FreeType's glyph slot.
#include <velquin/VFontMetrics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace Velquin {

// True when the contour end indices describe exactly the outline's points:
// strictly increasing, the last one at the last point. FreeType's loaders
// guarantee this; checking it keeps a faulty driver or font from sending a
// walk over the points outside the point array.
inline bool HasConsistentContours(const FT_Outline& outline)
{
    if (outline.n_contours < 0 || outline.n_points < 0) {
        return false;
    }
    if (outline.n_contours == 0) {
        return outline.n_points == 0;
    }
    if (outline.points == nullptr || outline.tags == nullptr || outline.contours == nullptr) {
        return false;
    }
    int previousEnd = -1;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int end = outline.contours[c];
        if (end <= previousEnd || end >= outline.n_points) {
            return false;
        }
        previousEnd = end;
    }
    return previousEnd == outline.n_points - 1;
}

// The slot's metrics as a record's: 26.6 values as floats, undivided; the
// bearings' subtractions in 64 bits so that no FT_Pos width (32-bit long on
// Windows) can overflow.
inline void SetSlotMetrics(const FT_Glyph_Metrics& slot, VFontMetrics& metrics)
{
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

} // namespace Velquin

#endif
