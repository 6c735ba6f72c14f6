#include <velquin/VFontBitmap.h>

namespace Velquin {

VFontBitmap::VFontBitmap() : width(0), height(0), advance(0), offsetX(0.0f), offsetY(0.0f) {}

VFontBitmap::VFontBitmap(const VFontBitmap& other) = default;

// The vector's own assignment copies into this record's buffer and leaves it
// untouched when a record is assigned to itself.
VFontBitmap& VFontBitmap::operator=(const VFontBitmap& other) = default;

VFontBitmap::~VFontBitmap() = default;

float VFontBitmap::OffsetX() const
{
    return offsetX;
}

float VFontBitmap::OffsetY() const
{
    return offsetY;
}

bool VFontBitmap::IsBlank() const
{
    return pixels.empty();
}

} // namespace Velquin
