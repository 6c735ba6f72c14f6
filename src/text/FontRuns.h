#ifndef VELQUIN_TEXT_FONTRUNS_H
#define VELQUIN_TEXT_FONTRUNS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {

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

inline bool IsRegionalIndicator(std::uint32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Splits text[0, count) into runs by font: each grapheme cluster goes to the
// first font (0 first, then the fallbacks in order) whose map has the
// cluster's first character, the rest of the cluster with it; a cluster no
// font maps stays with font 0 (it shows font 0's missing glyph). Adjacent
// clusters of one font make one run. offsets[i] is the byte offset of
// character i in the UTF-8 text and offsets[count] its end. Replaces runs;
// none for count 0. fonts answers fonts.FontCount() and fonts.Maps(font, c),
// whether font k's map has c (0 the text's own font, k > 0 its k-th
// fallback); a template, so that the question about font 0, asked of every
// character, costs no call where the answer is cached.
template <class Coverage>
void SplitFontRuns(const std::uint32_t* text, const std::size_t* offsets, std::size_t count, Coverage& fonts,
                   std::vector<FontRun>& runs)
{
    runs.clear();
    const int fontCount = fonts.FontCount();
    bool pairedIndicator = false;
    int current = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = text[i];
        int font = 0;
        // Below U+0300 nothing continues a cluster.
        if (i > 0 && c >= 0x300 && ContinuesCluster(text[i - 1], c, pairedIndicator)) {
            font = current;
            pairedIndicator = IsRegionalIndicator(c);
        } else {
            pairedIndicator = false;
            if (!fonts.Maps(0, c)) {
                for (int k = 1; k < fontCount; ++k) {
                    if (fonts.Maps(k, c)) {
                        font = k;
                        break;
                    }
                }
            }
        }
        if (font != current) {
            if (!runs.empty()) {
                runs.back().end = i;
                runs.back().byteEnd = offsets[i];
            }
            FontRun run;
            run.begin = i;
            run.byteBegin = offsets[i];
            run.font = font;
            runs.push_back(run);
            current = font;
        }
    }
    if (!runs.empty()) {
        runs.back().end = count;
        runs.back().byteEnd = offsets[count];
    }
}

} // namespace Velquin

#endif
