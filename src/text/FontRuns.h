#ifndef VELQUIN_TEXT_FONTRUNS_H
#define VELQUIN_TEXT_FONTRUNS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

// Which fonts map which characters, asked by SplitFontRuns. Font 0 is the
// text's own font, font k > 0 its k-th fallback.
class FontCoverage {
public:
    virtual ~FontCoverage() = default;
    virtual int FontCount() const = 0;
    // Whether the font's character map has c (a Unicode code point).
    virtual bool Maps(int font, std::uint32_t c) = 0;
};

// A stretch of text shown by one font: characters [begin, end) of the text
// given to SplitFontRuns, bytes [byteBegin, byteEnd) of its UTF-8.
struct FontRun {
    std::size_t begin = 0, end = 0;
    std::size_t byteBegin = 0, byteEnd = 0;
    int font = 0;
};

// Whether c continues the grapheme cluster before it rather than starting
// one (UAX #29's extended clusters, simplified): combining marks (Mn, Mc,
// Me), ZWJ and ZWNJ, variation selectors, emoji modifiers and tags, the
// character after a ZWJ when it is a pictograph, the second of a pair of
// regional indicators, and Hangul vowel and final jamo after a Hangul
// letter. previous is the character before c and pairedIndicator whether it
// is a regional indicator that completed a pair.
bool ContinuesCluster(std::uint32_t previous, std::uint32_t c, bool pairedIndicator);

// Splits text[0, count) into runs by font: each grapheme cluster goes to the
// first font (0 first, then the fallbacks in order) whose map has the
// cluster's first character, the rest of the cluster with it; a cluster no
// font maps stays with font 0 (it shows font 0's missing glyph). Adjacent
// clusters of one font make one run. offsets[i] is the byte offset of
// character i in the UTF-8 text and offsets[count] its end. Appends to runs
// (cleared first); nothing for count 0.
void SplitFontRuns(const std::uint32_t* text, const std::size_t* offsets, std::size_t count,
                   FontCoverage& fonts, std::vector<FontRun>& runs);

} // namespace Velquin

#endif
