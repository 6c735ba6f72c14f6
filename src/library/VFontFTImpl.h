#ifndef VELQUIN_VFONTFTIMPL_H
#define VELQUIN_VFONTFTIMPL_H

#include <velquin/VFontBitmap.h>
#include <velquin/VFontChar.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <unordered_map>

namespace Velquin {

class VFontLibraryFTImpl;

// One open face and its glyph cache. Not guarded: see VFontFT.
class VFontFTImpl {
public:
    // Takes ownership of an open face; owner keeps its FreeType library alive.
    VFontFTImpl(FT_Face face, std::shared_ptr<VFontLibraryFTImpl> owner);
    virtual ~VFontFTImpl();
    VFontFTImpl(const VFontFTImpl&) = delete;
    VFontFTImpl& operator=(const VFontFTImpl&) = delete;

    void Update(int pixelWidth, int pixelHeight);
    std::shared_ptr<VFontChar> Decompose(wchar_t character);
    std::shared_ptr<VFontBitmap> CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                  int spaceWidth) const;

private:
    // Declared first so that it is released last, after the face is closed.
    std::shared_ptr<VFontLibraryFTImpl> library;

public:
    FT_Face face;
    // Keyed by character alone: a record keeps the size it was made at.
    std::unordered_map<wchar_t, std::shared_ptr<VFontChar>> glyphCache;
};

} // namespace Velquin

#endif
