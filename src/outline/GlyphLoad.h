#ifndef VELQUIN_OUTLINE_GLYPHLOAD_H
#define VELQUIN_OUTLINE_GLYPHLOAD_H

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Velquin {

// Loads the glyph into the face's slot unhinted and without embedded bitmaps,
// and returns the slot once it holds an outline whose contours describe its
// points exactly. Throws std::wstring(kUnableToLoadGlyph) when FreeType
// refuses the glyph and std::wstring(kInvalidOutline) when the slot holds no
// usable outline (a bitmap-only face, a faulty driver or font).
FT_GlyphSlot LoadOutlineGlyph(FT_Face face, FT_UInt glyphIndex);

} // namespace Velquin

#endif
