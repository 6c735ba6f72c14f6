#include "text/FontRuns.h"

#include <hb.h>

namespace Velquin {

namespace {

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint32_t kZeroWidthNonJoiner = 0x200C;

bool IsRegionalIndicator(std::uint32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool IsHangul(std::uint32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD7B0 && c <= 0xD7FF);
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
    if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner ||
        (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) {
        return true;
    }
    if (IsRegionalIndicator(c)) {
        return IsRegionalIndicator(previous) && !pairedIndicator;
    }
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

void SplitFontRuns(const std::uint32_t* text, const std::size_t* offsets, std::size_t count,
                   FontCoverage& fonts, std::vector<FontRun>& runs)
{
    runs.clear();
    const int fontCount = fonts.FontCount();
    bool pairedIndicator = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = text[i];
        int font = 0;
        if (i > 0 && ContinuesCluster(text[i - 1], c, pairedIndicator)) {
            font = runs.back().font;
            pairedIndicator = IsRegionalIndicator(c);
        } else {
            pairedIndicator = false;
            font = fontCount;
            for (int k = 0; k < fontCount; ++k) {
                if (fonts.Maps(k, c)) {
                    font = k;
                    break;
                }
            }
            if (font == fontCount) {
                font = 0;
            }
        }
        if (runs.empty() || runs.back().font != font) {
            if (!runs.empty()) {
                runs.back().end = i;
                runs.back().byteEnd = offsets[i];
            }
            FontRun run;
            run.begin = i;
            run.byteBegin = offsets[i];
            run.font = font;
            runs.push_back(run);
        }
    }
    if (!runs.empty()) {
        runs.back().end = count;
        runs.back().byteEnd = offsets[count];
    }
}

} // namespace Velquin
