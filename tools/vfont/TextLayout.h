#ifndef VFONT_TEXTLAYOUT_H
#define VFONT_TEXTLAYOUT_H

#include <velquin/VFontFT.h>
#include <velquin/VTextLayout.h>

#include <memory>
#include <string>

namespace vfont {

// The text laid out by the font: lines split at "\n", "\r\n" and "\r", a tab
// to the next multiple of eight space advances. utf8 is valid UTF-8 without
// other control characters (PrepareText gives it). Units and order as in
// Velquin::VTextLayout.
Velquin::VTextLayout LayOut(Velquin::VFontFT& font, const std::string& utf8);

// The image of one laid-out glyph, or null when the font cannot render it.
std::shared_ptr<Velquin::VFontBitmap> RenderGlyph(const Velquin::VFontFT& font,
                                                  const Velquin::VLaidOutGlyph& glyph);

// The outline of one laid-out glyph: null for a glyph without one; throws the
// library's std::wstring message when it cannot be taken.
std::shared_ptr<Velquin::VFontChar> OutlineOfGlyph(Velquin::VFontFT& font,
                                                   const Velquin::VLaidOutGlyph& glyph);

} // namespace vfont

#endif
