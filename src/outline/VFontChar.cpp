#include <velquin/VFontChar.h>
#include <velquin/VFontMetrics.h>

#include <memory>

namespace Velquin {

VFontChar::VFontChar(const std::shared_ptr<GlyphOutline>& outline_)
    : outline(outline_), metrics(std::make_shared<VFontMetrics>())
{
}

VFontChar::VFontChar(const VFontChar& other) = default;

// Shared-pointer assignment takes the new reference before dropping the old
// one, so assigning a record to itself changes nothing.
VFontChar& VFontChar::operator=(const VFontChar& other) = default;

// Members go in reverse order: metrics first, then outline.
VFontChar::~VFontChar() = default;

} // namespace Velquin
