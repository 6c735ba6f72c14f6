#ifndef VELQUIN_VFONTCHAR_H
#define VELQUIN_VFONTCHAR_H

#include <velquin/Export.h>
#include <velquin/GlyphOutline.h>
#include <velquin/VFontMetrics.h>

#include <memory>

namespace Velquin {

// One decomposed character: its outline and its metrics. Copies share both
// objects. A record keeps no reference to the font that made it and stays
// valid after the font and the library are released.
class VELQUIN_API VFontChar {
public:
    // Shares the given outline; metrics start with their defaults.
    explicit VFontChar(const std::shared_ptr<GlyphOutline>& outline);
    VFontChar(const VFontChar& other);
    VFontChar& operator=(const VFontChar& other);
    ~VFontChar();

    std::shared_ptr<GlyphOutline> outline;
    std::shared_ptr<VFontMetrics> metrics;
};

} // namespace Velquin

#endif
