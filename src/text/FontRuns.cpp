/*
 * Decides, one character at a time, whether a character stays in the grapheme cluster before it,
 * which SplitFontRuns asks to keep a cluster in one font.
 */
#include "text/FontRuns.h"

#include <hb.h>

namespace Velquin {

namespace {

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint32_t kZeroWidthNonJoiner = 0x200C;

bool IsHangul(std::uint32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xD7B0 && c <= 0xD7FF);
}

bool IsHangulVowelOrFinal(std::uint32_t c)
{
    return (c >= 0x1160 && c <= 0x11FF) || (c >= 0xD7B0 && c <= 0xD7FF);
}

} // namespace

bool ContinuesCluster(std::uint32_t previous, std::uint32_t c, bool pairedIndicator)
{
    if (c < 0x300) {
        return false; // nothing below the combining diacritics extends a cluster
    }
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) {
        return true;
    }
    if (IsRegionalIndicator(c)) {
        // The flag makes indicators pair off: of four in a row, the second joins the first, the
        // third starts a new cluster because a pair is complete, and the fourth joins the third.
        return IsRegionalIndicator(previous) && !pairedIndicator;
    }
    // A leading consonant such as U+1100 is outside the vowel and final ranges, so it starts a new
    // cluster even after Hangul.
    if (IsHangulVowelOrFinal(c) && IsHangul(previous)) {
        return true;
    }
    const hb_unicode_general_category_t category =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    if (previous == kZeroWidthJoiner && category == HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL) {
        return true;
    }
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

} // namespace Velquin
