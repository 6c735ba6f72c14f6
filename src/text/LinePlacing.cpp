// A line put in visual order on its own and its glyphs placed: cut from the
// paragraph's shaping where HarfBuzz allows, shaped again where it does not.
#include "text/TextShaper.h"

#include "text/Characters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace Velquin {

// Where the next glyph of a line goes, how far the pen has travelled, and
// what the line's glyphs so far are.
struct TextShaper::Pen {
    float baseline = 0;
    float x = 0, y = 0;
    float left = 0, right = 0;
    int run = -1;                       // the line's run being placed, in visual order
    int font = 0;                       // its font, into shapers
    bool runJoins = false;              // its letters join: no letter spacing inside it
    std::size_t lastContent = SIZE_MAX; // into layout.glyphs: the last glyph that does not hang
    std::size_t lastCluster = SIZE_MAX; // its cluster
    int lastRun = -1;
};

void TextShaper::ClipRuns(const LineSpan& span)
{
    lineRuns.clear();
    for (const Run& run : runs) {
        if (run.end <= span.begin || run.start >= span.end) {
            continue;
        }
        Run clipped = run;
        clipped.start = std::max(run.start, span.begin) - span.begin;
        clipped.end = std::min(run.end, span.end) - span.begin;
        lineRuns.push_back(clipped);
    }
}

void TextShaper::VisualOrder(const LineSpan& span)
{
    const std::size_t count = span.end - span.begin;
    const auto length = static_cast<FriBidiStrIndex>(count);
    visualToLogical.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        visualToLogical[i] = static_cast<FriBidiStrIndex>(i);
    }
    // No flags: marks stay with their bases inside each run, which HarfBuzz
    // shapes as a whole; FriBiDi only orders the runs.
    if (fribidi_reorder_line(0, types.data() + span.begin, length, 0, direction, lineLevels.data(), nullptr,
                             visualToLogical.data()) == 0) {
        throw std::bad_alloc();
    }
}

void TextShaper::OrderRuns(std::size_t count)
{
    logicalToVisual.resize(count);
    for (std::size_t v = 0; v < count; ++v) {
        logicalToVisual[static_cast<std::size_t>(visualToLogical[v])] = static_cast<FriBidiStrIndex>(v);
    }
    // A run is contiguous in visual order too; it starts where its leftmost
    // character went.
    for (Run& run : lineRuns) {
        run.visualStart = std::min(logicalToVisual[run.start], logicalToVisual[run.end - 1]);
    }
    std::stable_sort(lineRuns.begin(), lineRuns.end(),
                     [](const Run& a, const Run& b) { return a.visualStart < b.visualStart; });
}

std::size_t TextShaper::GlyphsBefore(const Run& shaped, std::size_t at) const
{
    // Clusters run one way through a run's glyphs: up when it is left to
    // right, down when it is right to left.
    const hb_glyph_info_t* first = shapedInfos.data() + shaped.firstGlyph;
    const hb_glyph_info_t* last = first + shaped.glyphCount;
    const bool rightToLeft = (shaped.level & 1) != 0;
    const hb_glyph_info_t* point =
        std::partition_point(first, last, [at, rightToLeft](const hb_glyph_info_t& info) {
            return rightToLeft ? info.cluster >= at : info.cluster < at;
        });
    return shaped.firstGlyph + static_cast<std::size_t>(point - first);
}

bool TextShaper::SafeToBreak(const Run& shaped, std::size_t at) const
{
    // HarfBuzz flags the glyphs of a cluster whose start cannot be cut
    // without shaping both sides again; a character inside a cluster (a
    // ligature's second letter) has no glyph of its own and cannot be cut at all.
    std::size_t from = GlyphsBefore(shaped, at);
    std::size_t to = GlyphsBefore(shaped, at + 1);
    if ((shaped.level & 1) != 0) {
        std::swap(from, to);
    }
    if (from == to) {
        return false;
    }
    for (std::size_t g = from; g < to; ++g) {
        if ((hb_glyph_info_get_glyph_flags(&shapedInfos[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0) {
            return false;
        }
    }
    return true;
}

bool TextShaper::ReuseShaping(Run& run)
{
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), run.start,
                         [](std::size_t start, const Run& shaped) { return start < shaped.start; });
    const Run& shaped = *(after - 1);
    if (shaped.level != run.level || shaped.script != run.script || shaped.font != run.font ||
        shaped.end < run.end) {
        return false;
    }
    if (shaped.start == run.start && shaped.end == run.end) {
        run.firstGlyph = shaped.firstGlyph;
        run.glyphCount = shaped.glyphCount;
        return true;
    }
    if ((run.start != shaped.start && !SafeToBreak(shaped, run.start)) ||
        (run.end != shaped.end && !SafeToBreak(shaped, run.end))) {
        return false;
    }
    std::size_t from = GlyphsBefore(shaped, run.start);
    std::size_t to = GlyphsBefore(shaped, run.end);
    if ((shaped.level & 1) != 0) {
        std::swap(from, to);
    }
    run.firstGlyph = from;
    run.glyphCount = to - from;
    return true;
}

void TextShaper::PlaceGlyphs(const std::string& utf8, const hb_glyph_info_t* infos,
                             const hb_glyph_position_t* positions, std::size_t count, std::size_t base,
                             const LineSpan& span, Pen& pen, VTextLayout& layout)
{
    const int lineNumber = static_cast<int>(layout.lines.size());
    const float letterSpacing = style->letterSpacing;
    LineShape& shape = lineShapes.back();
    for (std::size_t g = 0; g < count; ++g) {
        const std::size_t character = base + infos[g].cluster; // in the paragraph
        const bool hanging = character >= span.hangStart;
        VLaidOutGlyph glyph;
        glyph.glyphIndex = infos[g].codepoint;
        glyph.cluster = offsets[paragraphBegin + character];
        glyph.line = lineNumber;
        glyph.font = pen.font;
        if (!hanging) {
            // The gap after the cluster before, unless both are letters of
            // one joining run.
            if (letterSpacing != 0.0f && pen.lastContent != SIZE_MAX && pen.lastCluster != glyph.cluster &&
                !(pen.runJoins && pen.lastRun == pen.run)) {
                layout.glyphs[pen.lastContent].advanceX += letterSpacing;
                pen.x += letterSpacing;
                pen.left = std::min(pen.left, pen.x);
                pen.right = std::max(pen.right, pen.x);
            }
            if (pen.lastContent == SIZE_MAX) {
                shape.contentLeft = pen.x;
            }
            if (pen.lastCluster != glyph.cluster && IsWordSeparator(text[paragraphBegin + character]) &&
                utf8[glyph.cluster] != '\t') {
                separatorGlyphs.push_back(layout.glyphs.size());
            }
        }
        glyph.x = pen.x + static_cast<float>(positions[g].x_offset);
        glyph.y = pen.baseline + pen.y + static_cast<float>(positions[g].y_offset);
        glyph.advanceX = static_cast<float>(positions[g].x_advance);
        glyph.advanceY = static_cast<float>(positions[g].y_advance);
        if (utf8[glyph.cluster] == '\t') {
            glyph.advanceX = TabAdvance(pen.x, glyph.advanceX);
        }
        const Ink& ink = InkOf(glyph);
        if (ink.any) {
            shape.ink.Add(glyph.x + ink.left, glyph.y + ink.bottom);
            shape.ink.Add(glyph.x + ink.right, glyph.y + ink.top);
        }
        pen.x += glyph.advanceX;
        pen.y += glyph.advanceY;
        pen.left = std::min(pen.left, pen.x);
        pen.right = std::max(pen.right, pen.x);
        if (!hanging) {
            pen.lastContent = layout.glyphs.size();
            pen.lastCluster = glyph.cluster;
            pen.lastRun = pen.run;
            shape.contentRight = pen.x;
        }
        layout.glyphs.push_back(glyph);
    }
}

void TextShaper::LayOutLine(const std::string& utf8, std::size_t begin, const LineSpan& span,
                            VTextLayout& layout)
{
    VTextLine line;
    const float lineNumber = static_cast<float>(layout.lines.size());
    line.baseline = 0.0f - lineHeight * style->lineSpacing * lineNumber;
    line.firstGlyph = layout.glyphs.size();
    line.wrapped = span.wrapped;
    LineShape shape;
    shape.rightToLeft = FRIBIDI_IS_RTL(direction);
    shape.firstSeparator = separatorGlyphs.size();
    lineShapes.push_back(shape);
    const std::size_t count = span.end - span.begin;
    if (count == 0) {
        layout.lines.push_back(line);
        return;
    }

    if (reorder) {
        lineLevels.assign(levels.begin() + static_cast<std::ptrdiff_t>(span.begin),
                          levels.begin() + static_cast<std::ptrdiff_t>(span.end));
        VisualOrder(span);
        // After the reordering, which may lower the levels of trailing spaces.
        SplitRuns(lineLevels.data(), begin + span.begin, count, lineRuns);
        OrderRuns(count);
    } else if (wrapping) {
        ClipRuns(span);
    } else {
        SplitRuns(levels.data(), begin, count, lineRuns);
    }

    Pen pen;
    pen.baseline = line.baseline;
    for (Run run : lineRuns) {
        ++pen.run;
        pen.runJoins = ScriptJoins(run.script);
        pen.font = run.font;
        run.start += span.begin;
        run.end += span.begin;
        if (wrapping && ReuseShaping(run)) {
            PlaceGlyphs(utf8, shapedInfos.data() + run.firstGlyph, shapedPositions.data() + run.firstGlyph,
                        run.glyphCount, 0, span, pen, layout);
            continue;
        }
        // Unwrapped, or the paragraph's glyphs cannot be cut here: the
        // line's text, with the line as context.
        Run local = run;
        local.start -= span.begin;
        local.end -= span.begin;
        ShapeRun(local, begin + span.begin, count);
        unsigned int glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        PlaceGlyphs(utf8, infos, positions, glyphCount, span.begin, span, pen, layout);
    }
    line.left = pen.left;
    line.right = pen.right;
    line.glyphCount = layout.glyphs.size() - line.firstGlyph;
    layout.lines.push_back(line);
    lineShapes.back().separatorCount = separatorGlyphs.size() - lineShapes.back().firstSeparator;
}

} // namespace Velquin
