#ifndef VFONT_COLOR_H
#define VFONT_COLOR_H

#include <cstdint>
#include <string>

namespace vfont {

// An 8-bit colour with straight (not premultiplied) alpha.
struct Color {
    std::uint8_t red, green, blue, alpha;
    bool IsGray() const { return red == green && green == blue; }
};

// "#RRGGBB", "#RRGGBBAA" (the '#' may be left out), one of the CSS colour
// names ("black", "cornflowerblue", ...; any case) or "transparent". Throws
// ToolError (kExitUsage) naming the option for anything else.
Color ParseColor(const std::string& option, const std::string& text);

} // namespace vfont

#endif
