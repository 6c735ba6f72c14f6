/*
 * Stores one glyph's measurements: each setter overwrites a single field without checking,
 * converting or updating the others.
 */
#include <velquin/VFontMetrics.h>

namespace Velquin {

// Width and height start at 1, bearings and advances at zero; SetSlotMetrics later replaces all of
// these.
VFontMetrics::VFontMetrics()
    : width(1.0f),
      height(1.0f),
      horizontalBearing(vqk::Vector2::ZERO),
      horizontalAdvance(0.0f),
      verticalBearing(vqk::Vector2::ZERO),
      verticalAdvance(0.0f),
      boundingBox()
{
}

// Copies member by member, so changing the copy's metrics leaves the source alone, whereas copies
// of a VFontChar share one metrics object.
VFontMetrics::VFontMetrics(const VFontMetrics& other) = default;

VFontMetrics& VFontMetrics::operator=(const VFontMetrics& other) = default;

VFontMetrics::~VFontMetrics() = default;

// The getters return references to the fields: a later setter call shows through them, and they
// must not outlive the object.
const float& VFontMetrics::GetWidth() const { return width; }
void VFontMetrics::SetWidth(const float& value) { width = value; }

const float& VFontMetrics::GetHeight() const { return height; }
void VFontMetrics::SetHeight(const float& value) { height = value; }

const vqk::Vector2& VFontMetrics::GetHorizontalBearing() const { return horizontalBearing; }
void VFontMetrics::SetHorizontalBearing(const vqk::Vector2& value) { horizontalBearing = value; }

const float& VFontMetrics::GetHorizontalAdvance() const { return horizontalAdvance; }
void VFontMetrics::SetHorizontalAdvance(const float& value) { horizontalAdvance = value; }

const vqk::Vector2& VFontMetrics::GetVerticalBearing() const { return verticalBearing; }
void VFontMetrics::SetVerticalBearing(const vqk::Vector2& value) { verticalBearing = value; }

const float& VFontMetrics::GetVerticalAdvance() const { return verticalAdvance; }
void VFontMetrics::SetVerticalAdvance(const float& value) { verticalAdvance = value; }

// SetSlotMetrics leaves the box alone, so it stays default-constructed until SetBoundingBox is
// called.
const vqk::AxisAlignedBox& VFontMetrics::GetBoundingBox() const { return boundingBox; }
void VFontMetrics::SetBoundingBox(const vqk::AxisAlignedBox& value) { boundingBox = value; }

} // namespace Velquin
