#ifndef VFONT_TEXTLAYOUT_H
#define VFONT_TEXTLAYOUT_H

#include <velquin/VFontFT.h>
#include <velquin/VTextLayout.h>

#include <memory>
#include <string>

namespace vfont {

// The text laid out by the library: shaped (kerning, ligatures, joining),
// right-to-left runs in visual order, lines split at "\n", "\r\n" and "\r",
// a tab to the next multiple of eight space advances. utf8 is valid UTF-8
// without other control characters (PrepareText gives it).
Velquin::VTextLayout LayOut(Velquin::VFontFT& font, const std::string& utf8);

// The image of a glyph of LayOut's, or null when the font cannot render it.
std::shared_ptr<Velquin::VFontBitmap> RenderGlyph(const Velquin::VFontFT& font,
                                                  const Velquin::VLaidOutGlyph& glyph);

// The same text laid out one character after another with no shaping, for
// geometry, which the library gives by character: a glyph's glyphIndex holds
// its character, advances are the library's bitmap advances, lines and tabs
// as in LayOut.
Velquin::VTextLayout LayOutCharacters(Velquin::VFontFT& font, const std::string& utf8);

// The outline of a glyph of LayOutCharacters': null for a glyph without one
// (the space); throws the library's std::wstring message when it cannot be
// taken.
std::shared_ptr<Velquin::VFontChar> OutlineOfGlyph(Velquin::VFontFT& font,
                                                   const Velquin::VLaidOutGlyph& glyph);

} // namespace vfont

#endif
