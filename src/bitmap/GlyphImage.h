#ifndef VELQUIN_BITMAP_GLYPHIMAGE_H
#define VELQUIN_BITMAP_GLYPHIMAGE_H

#include <velquin/VFontBitmap.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Velquin {

// Copies a FreeType bitmap into record.pixels (two bytes per pixel, 255 then
// the coverage 0..255, bottom row first) and sets record.width and
// record.height; the other members are left alone.
//
// Reads every layout FreeType delivers: 1-bit mono (set bits give 255), 2-
// and 4-bit gray (levels scaled to 0..255), 8-bit gray (as it is, or scaled
// when num_grays says it holds fewer levels) and BGRA (its alpha). Rows are
// read through pitch, which may be padded or negative (rows stored bottom-up).
// An image without pixels gives an empty buffer whatever its mode.
//
// Returns false, leaving the record unchanged, when the mode cannot be
// converted (LCD, none) or the bitmap is inconsistent: a pitch too small for
// its width, no buffer, or a size that does not fit an int. Throws
// std::length_error when the image cannot be addressed and std::bad_alloc
// when memory runs out.
bool CopyGlyphImage(const FT_Bitmap& source, VFontBitmap& record);

} // namespace Velquin

#endif
