#ifndef VELQUIN_VFONTFTIMPL_H
#define VELQUIN_VFONTFTIMPL_H

#include <velquin/VFontBitmap.h>
#include <velquin/VFontChar.h>
#include <velquin/VFaceMetrics.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velquin {

class VFontLibraryFTImpl;
class TextShaper;
struct SmoothOutlineCache;

// One open face and its glyph cache. Not guarded: see VFontFT.
class VFontFTImpl {
public:
    // Takes ownership of an open face; owner keeps its FreeType library alive.
    VFontFTImpl(FT_Face face, std::shared_ptr<VFontLibraryFTImpl> owner);
    virtual ~VFontFTImpl();
    VFontFTImpl(const VFontFTImpl&) = delete;
    VFontFTImpl& operator=(const VFontFTImpl&) = delete;

    void Update(int pixelWidth, int pixelHeight);
    VFaceMetrics GetFaceMetrics() const;
    // Variable fonts (Variation.cpp): the axes and instances into metrics,
    // and SetVariation's work.
    void ReadVariation(VFaceMetrics& metrics) const;
    void SetVariation(const std::string& axes);
    std::shared_ptr<VFontChar> Decompose(wchar_t character);
    // Smooth outlines (DecomposeSmooth.cpp); a character is mapped to its
    // glyph first, so both share smoothCache.
    std::shared_ptr<VFontChar> DecomposeSmooth(char32_t codePoint, float tolerance);
    std::shared_ptr<VFontChar> DecomposeSmoothGlyph(unsigned int glyphIndex, float tolerance);
    std::shared_ptr<VFontBitmap> CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                  int spaceWidth) const;
    // offsetX, offsetY: 26.6, the outline's shift before rendering.
    std::shared_ptr<VFontBitmap> CreateGlyphBitmap(unsigned int glyphIndex, FT_Pos offsetX,
                                                   FT_Pos offsetY) const;

private:
    // Declared first so that it is released last, after the face is closed.
    std::shared_ptr<VFontLibraryFTImpl> library;

public:
    // The code to look up in the face's character map: a Microsoft Symbol
    // map holds its characters from 0xF000 up, so codes below move there.
    FT_ULong CodeInCharacterMap(FT_ULong code) const
    {
        constexpr FT_ULong kSymbolRange = 0xF000;
        if (face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL &&
            code < kSymbolRange) {
            return code | kSymbolRange;
        }
        return code;
    }

    FT_Face face;
    // What FT_Set_Pixel_Sizes returned for the last size request.
    bool sizeAccepted = false;
    // The design coordinates in use: 0 for the defaults, k for
    // variationSets[k - 1] (16.16, one per axis). Every set used stays listed,
    // so a number never stands for two sets.
    std::uint32_t variation = 0;
    std::vector<std::vector<FT_Fixed>> variationSets;
    // Made by the first LayOutText; follows the face's size by itself and
    // the variation when told it.
    std::shared_ptr<TextShaper> textShaper;
    // Keyed by character alone: a record keeps the size it was made at.
    std::unordered_map<wchar_t, std::shared_ptr<VFontChar>> glyphCache;
    // Smooth outlines, apart from glyphCache (see SmoothOutlineKey); made by
    // the first DecomposeSmooth, so that this layer needs none of its types.
    std::shared_ptr<SmoothOutlineCache> smoothCache;
};

} // namespace Velquin

#endif
