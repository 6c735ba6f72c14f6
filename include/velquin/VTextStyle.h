#ifndef VELQUIN_VTEXTSTYLE_H
#define VELQUIN_VTEXTSTYLE_H

#include <memory>
#include <string>
#include <vector>

namespace Velquin {

class VFontFT;

// How each line of a paragraph lines up within the width (see VTextStyle).
enum class VTextAlign { Left, Right, Center, Start, End, Justify };

// A paragraph's base direction; Auto takes it from its first strong character.
enum class VTextDirection { Auto, LeftToRight, RightToLeft };

// How LayOutText sets a text: wrapping, alignment, spacing, OpenType
// features, language and fallback fonts. A plain value record; the default
// lays text out exactly as LayOutText(utf8) does.
struct VTextStyle {
    float maxWidth = 0.0f;          // 26.6 units (64 = 1 pixel); 0: lines end only at line breaks
    VTextAlign align = VTextAlign::Left;
    VTextDirection direction = VTextDirection::Auto;  // every paragraph's base direction
    float lineSpacing = 1.0f;       // baseline to baseline, in line heights of the font
    float letterSpacing = 0.0f;     // 26.6 units added after every grapheme cluster but a line's last
    std::string features;           // OpenType features, comma-separated in HarfBuzz's syntax: "liga=0,smcp,ss01,-kern"
    std::string language;           // BCP 47 tag for shaping ("tr", "sr", "ar", "zh-Hant"); empty: none
    // Fonts tried in order for characters this font does not map; shared, not
    // copied: they must stay open (and unused by other calls) during layout.
    std::vector<std::shared_ptr<VFontFT>> fallbacks;
};

} // namespace Velquin

#endif
