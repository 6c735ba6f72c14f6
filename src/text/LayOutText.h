#ifndef VELQUIN_TEXT_LAYOUTTEXT_H
#define VELQUIN_TEXT_LAYOUTTEXT_H

namespace Velquin {

class TextShaper;
class VFontFTImpl;

// The font's shaper, made on first use, brought up to the face's size and
// design coordinates: the font's own for LayOutText, and each fallback's.
TextShaper& FollowingShaper(VFontFTImpl& font);

} // namespace Velquin

#endif
