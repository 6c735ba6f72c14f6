#ifndef VELQUIN_VFONTFT_H
#define VELQUIN_VFONTFT_H

#include <velquin/Export.h>
#include <velquin/VDistanceField.h>
#include <velquin/VFontBitmap.h>
#include <velquin/VFontChar.h>
#include <vqk/Vector3.h>

#include <memory>
#include <vector>

namespace Velquin {

class VFontFTImpl;

// An open font: one FreeType face and its glyph cache. A handle: copies share
// the face and the cache, and the last copy closes the face.
//
// Calls on one font, through any copy of its handle, must not overlap:
// Decompose and CreateCharBitmap both load into the face's single glyph slot,
// and Decompose changes the cache. All fonts of one library are used by one
// thread at a time. Records handed out (VFontChar, VFontBitmap) hold no
// reference to the font and may be used on any thread.
class VELQUIN_API VFontFT {
public:
    // Shares the given implementation. Throws std::invalid_argument for a
    // null pointer: every operation of a font needs an open face.
    explicit VFontFT(const std::shared_ptr<VFontFTImpl>& impl);
    VFontFT(const VFontFT& other);
    VFontFT& operator=(const VFontFT& other);
    ~VFontFT();

    // Sets the face's pixel size (FreeType's rules; a refused size is
    // ignored). Records already decomposed keep the size they were made at.
    void Update(int pixelWidth, int pixelHeight);

    // The character's outline and metrics at the size current when it is
    // first asked for, then the same cached record on every later call (also
    // after Update). Returns null for the space (32) without touching the
    // cache. A character the font lacks gives the font's missing glyph.
    // Where wchar_t is 32 bits, codes above 0xFFFF are passed on unchanged,
    // so characters beyond the Basic Multilingual Plane work where the font
    // maps them. Throws std::wstring with one of GlyphOutline's messages when
    // the outline cannot be extracted; nothing is cached then.
    std::shared_ptr<VFontChar> Decompose(wchar_t character);

    // Renders the character at the current pixel size, anew on every call.
    // The space (32) gives a blank record with advance = spaceAdvance / 2 and
    // width = spaceWidth / 2 (truncating) whatever the font. In a font whose
    // character map is Microsoft Symbol, codes below 0xF000 are looked up at
    // code | 0xF000 (Decompose passes them unchanged). Returns null when the
    // glyph cannot be loaded or rendered.
    std::shared_ptr<VFontBitmap> CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                  int spaceWidth) const;

    // The character's signed distance field at the current pixel size (see
    // VDistanceField), measured to its unhinted outline with curves exact:
    // each byte within 1/16 pixel of the exact signed distance for a spread
    // up to about 11.9 pixels (beyond, the 8-bit step of spread / 127 is the
    // limit). Overlapping and crossing contours give the distance to the
    // filled region's boundary. spread: pixels, the distance byte 255 stands
    // for and the padding on every side (rounded up). Anew on every call;
    // Microsoft Symbol fonts are looked up as in CreateCharBitmap. Returns
    // null when the glyph cannot be loaded as an outline (a bitmap-only font).
    // Throws std::invalid_argument for a spread not in (0, 256].
    std::shared_ptr<VDistanceField> CreateCharDistanceField(wchar_t character, float spread) const;
    // The same for a glyph by its index in the face (0 is the missing glyph),
    // as text layout gives them; null for an index the face does not have.
    std::shared_ptr<VDistanceField> CreateGlyphDistanceField(unsigned int glyphIndex, float spread) const;

    // Appends two vertices per outline edge, start then end, as
    // (x / divisor, y / divisor, 0). Returns false, with vertices unchanged,
    // for a null record or an outline without points.
    static bool CharTo3DSegements(const std::shared_ptr<VFontChar>& character, float divisor,
                                  std::vector<vqk::Vector3>& vertices);

    // Triangulates the character's filled area, leaving its holes open.
    // Appends the outline's points as (x / divisor, y / divisor, 0), followed
    // by any vertices added where contours cross, and replaces indices with
    // three counter-clockwise indices per triangle, counted from the first
    // vertex appended by this call. Returns false, with both vectors
    // unchanged, for a null record or an outline without points.
    static bool CharTo3DMesh(const std::shared_ptr<VFontChar>& character, float divisor,
                             std::vector<vqk::Vector3>& vertices,
                             std::vector<unsigned int>& indices);

private:
    friend class VFontFTAccess;
    std::shared_ptr<VFontFTImpl> impl;
};

} // namespace Velquin

#endif
