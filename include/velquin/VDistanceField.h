#ifndef VELQUIN_VDISTANCEFIELD_H
#define VELQUIN_VDISTANCEFIELD_H

#include <cstdint>
#include <vector>

namespace Velquin {

// The kinds of distance field:
// - Sdf: one channel, the signed distance to the outline.
// - Msdf: three channels (red, green, blue), each the signed distance to a
//   subset of the outline's edges chosen by colouring them so that two edges
//   meeting at a corner share at most one channel. The median of the three
//   keeps corners sharp when the field is sampled bilinearly and magnified:
//   median(r, g, b) is the value a shader compares with 128.
// - Mtsdf: Msdf's three channels and Sdf's field as the fourth (alpha).
enum class VDistanceFieldType { Sdf, Msdf, Mtsdf };

// The signed distance field of one character, `channels` bytes per pixel.
//
// pixels: width * height * channels bytes, interleaved per pixel, rows
// bottom-up with no padding, so channel c of the pixel at column x (from the
// left) and row y (from the bottom) is at (y * width + x) * channels + c.
// A byte v encodes the signed distance from the pixel's centre
// to the outline, (v - 128) / 127 * spread pixels: 128 on the outline, above
// inside the filled area (non-zero winding), below outside; distances beyond
// the spread are clamped, so v is 1..255.
//
// The image covers the outline's exact bounding box, rounded out to whole
// pixels, and ceil(spread) pixels more on every side. offsetX and offsetY
// place its left and bottom edges relative to the pen position on the
// baseline, in whole pixels, y up, as VFontBitmap's offsets do; advance is the
// horizontal advance floored to whole pixels, as VFontBitmap's, and
// preciseAdvance the same advance unrounded, 26.6 as float (64 = 1 pixel).
// A character without contours (the space) gives width = height = 0 and no
// pixels. A plain value record; copies are deep.
struct VDistanceField {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int advance = 0;
    float preciseAdvance = 0.0f;
    float spread = 0.0f; // pixels: the distance that byte 255 (and 1) stands for
    int channels = 1;    // 1 (Sdf), 3 (Msdf) or 4 (Mtsdf)

    bool IsBlank() const { return pixels.empty(); }
    // The signed distance in pixels that byte v stands for.
    float DistanceOf(std::uint8_t v) const { return (static_cast<float>(v) - 128.0f) / 127.0f * spread; }
};

} // namespace Velquin

#endif
