#ifndef VELQUIN_VFONTMETRICS_H
#define VELQUIN_VFONTMETRICS_H

#include <velquin/Export.h>
#include <vqk/AxisAlignedBox.h>
#include <vqk/Vector2.h>

namespace Velquin {

// The metrics of one decomposed character, in the outline's units (26.6 as
// float, 64 = 1 pixel, y up). The bearings are the left and bottom edges of
// the glyph's box relative to the pen position on the baseline. The bounding
// box is never filled by the library; it keeps its default unless set.
class VELQUIN_API VFontMetrics {
public:
    VFontMetrics();
    VFontMetrics(const VFontMetrics& other);
    VFontMetrics& operator=(const VFontMetrics& other);
    ~VFontMetrics();

    const float& GetWidth() const;
    void SetWidth(const float& value);
    const float& GetHeight() const;
    void SetHeight(const float& value);
    const vqk::Vector2& GetHorizontalBearing() const;
    void SetHorizontalBearing(const vqk::Vector2& value);
    const float& GetHorizontalAdvance() const;
    void SetHorizontalAdvance(const float& value);
    const vqk::Vector2& GetVerticalBearing() const;
    void SetVerticalBearing(const vqk::Vector2& value);
    const float& GetVerticalAdvance() const;
    void SetVerticalAdvance(const float& value);
    const vqk::AxisAlignedBox& GetBoundingBox() const;
    void SetBoundingBox(const vqk::AxisAlignedBox& value);

private:
    float width;
    float height;
    vqk::Vector2 horizontalBearing;
    float horizontalAdvance;
    vqk::Vector2 verticalBearing;
    float verticalAdvance;
    vqk::AxisAlignedBox boundingBox;
};

} // namespace Velquin

#endif
