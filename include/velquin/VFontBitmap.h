#ifndef VELQUIN_VFONTBITMAP_H
#define VELQUIN_VFONTBITMAP_H

#include <velquin/Export.h>

#include <cstdint>
#include <vector>

namespace Velquin {

class VFontFTImpl;

// One rendered character.
//
// pixels: two bytes per pixel, 255 then the coverage (0 = none, 255 = full);
// width pixels per row with no padding; rows bottom-up, so the pixel at column
// x (from the left) and row y (from the bottom) is at 2 * (y * width + x).
// pixels.size() == 2 * width * height in every record the library returns.
// advance is in whole pixels; the offsets place the image's left and bottom
// edges relative to the pen position on the baseline, in pixels, y up.
// Copies are deep: two records never share a buffer.
class VELQUIN_API VFontBitmap {
public:
    VFontBitmap();
    VFontBitmap(const VFontBitmap& other);
    VFontBitmap& operator=(const VFontBitmap& other);
    ~VFontBitmap();

    float OffsetX() const;
    float OffsetY() const;
    // True exactly when pixels holds no bytes.
    bool IsBlank() const;

    std::vector<std::uint8_t> pixels;
    int width;
    int height;
    int advance;

private:
    friend class VFontFTImpl;
    float offsetX;
    float offsetY;
};

} // namespace Velquin

#endif
