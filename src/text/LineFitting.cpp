// Lines of a paragraph: as many whole segments between break opportunities
// as fit the width, measured from the paragraph's shaping.
#include "text/TextShaper.h"

#include "text/Characters.h"

#include <cmath>
#include <cstdint>

namespace Velquin {

void TextShaper::MeasureCharacters(std::size_t count)
{
    advances.assign(count, 0.0f);
    gaps.assign(count, 0.0f);
    for (const Run& run : runs) {
        const bool spaced = style->letterSpacing != 0.0f && !ScriptJoins(run.script);
        std::size_t previous = SIZE_MAX;
        for (std::size_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
            const std::size_t cluster = shapedInfos[g].cluster;
            advances[cluster] += static_cast<float>(shapedPositions[g].x_advance);
            if (spaced && cluster != previous) {
                gaps[cluster] = style->letterSpacing;
            }
            previous = cluster;
        }
    }
}

void TextShaper::FitLines(const std::string& utf8, std::size_t begin, std::size_t count)
{
    lineSpans.clear();
    const float maxWidth = style->maxWidth;
    // The break opportunities inside this paragraph, by character.
    breakBefore.assign(count, 0);
    const std::size_t firstByte = offsets[begin];
    const std::size_t endByte = offsets[begin + count];
    std::size_t c = 0;
    for (; nextBreak < breakBytes.size() && breakBytes[nextBreak] < endByte; ++nextBreak) {
        const std::size_t at = breakBytes[nextBreak];
        if (at <= firstByte) {
            continue;
        }
        while (offsets[begin + c] < at) {
            ++c;
        }
        breakBefore[c] = offsets[begin + c] == at;
    }
    MeasureCharacters(count);

    const auto hangs = [this](std::size_t i) {
        return types[i] == FRIBIDI_TYPE_WS || types[i] == FRIBIDI_TYPE_SS;
    };
    const auto hangStart = [&hangs](std::size_t lineBegin, std::size_t lineEnd) {
        while (lineEnd > lineBegin && hangs(lineEnd - 1)) {
            --lineEnd;
        }
        return lineEnd;
    };
    // The pen after text[segmentBegin, segmentEnd) from x; content: where the
    // pen stands after the last character that does not hang, less the
    // spacing a line's last cluster does not get.
    const auto measure = [&](std::size_t segmentBegin, std::size_t segmentEnd, float x, float& content) {
        const std::size_t last = hangStart(segmentBegin, segmentEnd);
        content = x;
        for (std::size_t i = segmentBegin; i < segmentEnd; ++i) {
            float advance = advances[i];
            if (utf8[offsets[begin + i]] == '\t') { // as PlaceGlyphs tells a tab
                advance = TabAdvance(x, advance);
            }
            x += advance + gaps[i];
            if (i + 1 == last) {
                content = x - gaps[i];
            }
        }
        return x;
    };

    std::size_t lineBegin = 0, segmentBegin = 0;
    float x = 0;
    for (std::size_t i = 1; i <= count; ++i) {
        if (i < count && breakBefore[i] == 0) {
            continue;
        }
        float content = 0;
        float after = measure(segmentBegin, i, x, content);
        if (content > maxWidth && segmentBegin > lineBegin) {
            lineSpans.push_back({lineBegin, segmentBegin, hangStart(lineBegin, segmentBegin), true});
            lineBegin = segmentBegin;
            after = measure(segmentBegin, i, 0.0f, content);
        }
        x = after;
        segmentBegin = i;
    }
    lineSpans.push_back({lineBegin, count, count, false});
}

} // namespace Velquin
