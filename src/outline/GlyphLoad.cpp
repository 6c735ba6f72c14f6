/*
 * Fills the face's glyph slot and vets the result before outline extraction walks its points.
 */
#include "outline/GlyphLoad.h"

#include "outline/OutlineChecks.h"
#include "outline/OutlineErrors.h"

#include <string>

namespace Velquin {

FT_GlyphSlot LoadOutlineGlyph(FT_Face face, FT_UInt glyphIndex)
{
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        throw std::wstring(kUnableToLoadGlyph);
    }
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || !HasConsistentContours(slot->outline)) {
        throw std::wstring(kInvalidOutline);
    }
    // The slot belongs to the face, so the next glyph loaded there overwrites it.
    return slot;
}

} // namespace Velquin
