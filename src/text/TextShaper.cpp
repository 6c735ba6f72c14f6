#include "text/TextShaper.h"

#include "text/LineBreaks.h"
#include "text/Utf8.h"

#include <hb-ft.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace Velquin {

namespace {

constexpr std::uint32_t kLineFeed = 0x0A;
constexpr std::uint32_t kCarriageReturn = 0x0D;
constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kSpace = 0x20;
constexpr float kTabSpaces = 8;

// The script of a character: ASCII answered here (letters are Latin, the
// rest has none of its own), since most text is mostly ASCII.
hb_script_t ScriptOf(hb_unicode_funcs_t* unicode, std::uint32_t c)
{
    if (c < 0x80) {
        const std::uint32_t letter = c | 0x20;
        return letter >= 'a' && letter <= 'z' ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    }
    return hb_unicode_script(unicode, c);
}

// Scripts whose letters connect: spacing them out would tear them apart.
bool ScriptJoins(hb_script_t script)
{
    switch (script) {
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_MONGOLIAN:
    case HB_SCRIPT_MANDAIC:
    case HB_SCRIPT_MANICHAEAN:
    case HB_SCRIPT_PSALTER_PAHLAVI:
    case HB_SCRIPT_PHAGS_PA:
    case HB_SCRIPT_ADLAM:
    case HB_SCRIPT_HANIFI_ROHINGYA:
    case HB_SCRIPT_SOGDIAN:
    case HB_SCRIPT_CHORASMIAN:
    case HB_SCRIPT_OLD_UYGHUR:
        return true;
    default:
        return false;
    }
}

// Word separators, which justification widens (as CSS text does).
bool IsWordSeparator(std::uint32_t c)
{
    return c == kSpace || c == 0xA0 || c == 0x1361 || c == 0x3000 || c == 0x10100 ||
           c == 0x10101 || c == 0x1039F || c == 0x1091F;
}

std::vector<hb_feature_t> ParseFeatures(const std::string& list)
{
    std::vector<hb_feature_t> parsed;
    std::size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        hb_feature_t feature{};
        const std::string item = list.substr(start, comma - start);
        if (!hb_feature_from_string(item.c_str(), static_cast<int>(item.size()), &feature)) {
            throw std::invalid_argument("OpenType feature \"" + item +
                                        "\" is not in HarfBuzz's syntax");
        }
        parsed.push_back(feature);
        start = comma + 1;
    }
    return parsed;
}

bool IsWeakScript(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

} // namespace

// Where the next glyph of a line goes, how far the pen has travelled, and
// what the line's glyphs so far are.
struct TextShaper::Pen {
    float baseline = 0;
    float x = 0, y = 0;
    float left = 0, right = 0;
    int run = -1;                  // the line's run being placed, in visual order
    bool runJoins = false;         // its letters join: no letter spacing inside it
    std::size_t lastContent = SIZE_MAX; // into layout.glyphs: the last glyph that does not hang
    std::size_t lastCluster = SIZE_MAX; // its cluster
    int lastRun = -1;
};

TextShaper::TextShaper(FT_Face face_) : face(face_), font(nullptr), buffer(nullptr)
{
    // Referenced: the HarfBuzz font holds the face open for as long as it
    // lives, whichever of the two is released first.
    font = hb_ft_font_create_referenced(face);
    buffer = hb_buffer_create();
    if (font == hb_font_get_empty() || !hb_buffer_allocation_successful(buffer)) {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        throw std::bad_alloc();
    }
    // The outlines of Decompose and DecomposeSmooth are unhinted; so are the
    // advances and extents that place them.
    hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
    const FT_Size_Metrics& size = face->size->metrics;
    xScale = size.x_scale;
    yScale = size.y_scale;
    xPpem = size.x_ppem;
    yPpem = size.y_ppem;
}

TextShaper::~TextShaper()
{
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
}

void TextShaper::FollowSize()
{
    const FT_Size_Metrics& size = face->size->metrics;
    if (size.x_scale == xScale && size.y_scale == yScale && size.x_ppem == xPpem &&
        size.y_ppem == yPpem) {
        return;
    }
    hb_ft_font_changed(font);
    inks.clear();
    tabStop = -1;
    xScale = size.x_scale;
    yScale = size.y_scale;
    xPpem = size.x_ppem;
    yPpem = size.y_ppem;
}

const TextShaper::Ink& TextShaper::InkOf(hb_codepoint_t glyph)
{
    if (glyph < inks.size() && inks[glyph].known) {
        return inks[glyph];
    }
    return FindInk(glyph);
}

const TextShaper::Ink& TextShaper::FindInk(hb_codepoint_t glyph)
{
    if (glyph >= inks.size()) {
        // Glyph indices come from the face, so the array stays within its
        // glyph count (at most 65536 entries).
        inks.resize(static_cast<std::size_t>(glyph) + 1);
    }
    Ink& ink = inks[glyph];
    ink.known = true;
    hb_glyph_extents_t extents{};
    if (hb_font_get_glyph_extents(font, glyph, &extents) &&
        (extents.width != 0 || extents.height != 0)) {
        const float x0 = static_cast<float>(extents.x_bearing);
        const float x1 = x0 + static_cast<float>(extents.width);
        const float y0 = static_cast<float>(extents.y_bearing);
        const float y1 = y0 + static_cast<float>(extents.height);
        ink.left = std::min(x0, x1);
        ink.right = std::max(x0, x1);
        ink.bottom = std::min(y0, y1);
        ink.top = std::max(y0, y1);
        ink.any = true;
    }
    return ink;
}

float TextShaper::TabStop()
{
    if (tabStop < 0) {
        hb_codepoint_t space = 0;
        float advance = 0;
        if (hb_font_get_nominal_glyph(font, kSpace, &space)) {
            advance = static_cast<float>(hb_font_get_glyph_h_advance(font, space));
        }
        if (!(advance > 0)) {
            // No usable space: a quarter em.
            advance = static_cast<float>(xPpem) * 16.0f;
        }
        tabStop = kTabSpaces * advance;
    }
    return tabStop;
}

void TextShaper::ReadStyle(const VTextStyle& paragraphStyle)
{
    if (!std::isfinite(paragraphStyle.maxWidth) || paragraphStyle.maxWidth < 0.0f) {
        throw std::invalid_argument("maxWidth must be finite and not negative");
    }
    if (!std::isfinite(paragraphStyle.letterSpacing)) {
        throw std::invalid_argument("letterSpacing must be finite");
    }
    if (!std::isfinite(paragraphStyle.lineSpacing) || !(paragraphStyle.lineSpacing > 0.0f)) {
        throw std::invalid_argument("lineSpacing must be finite and above 0");
    }
    features = ParseFeatures(paragraphStyle.features);
    language = paragraphStyle.language.empty()
                   ? HB_LANGUAGE_INVALID
                   : hb_language_from_string(paragraphStyle.language.c_str(), -1);
    style = &paragraphStyle;
}

VTextLayout TextShaper::LayOut(const std::string& utf8, const VTextStyle& paragraphStyle)
{
    ReadStyle(paragraphStyle);
    DecodeUtf8(utf8, text, offsets);
    FollowSize();
    breakBytes.clear();
    nextBreak = 0;
    if (style->maxWidth > 0.0f) {
        if (lineBreaks == nullptr) {
            lineBreaks = std::make_unique<LineBreaks>();
        }
        lineBreaks->Find(utf8, style->language, breakBytes);
    }

    VTextLayout layout;
    layout.glyphs.reserve(text.size());
    lineShapes.clear();
    separatorGlyphs.clear();
    wrapping = style->maxWidth > 0.0f;
    lineHeight = static_cast<float>(face->size->metrics.height);
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t c = text[i];
        if (c != kLineFeed && c != kCarriageReturn) {
            continue;
        }
        const std::size_t end = i;
        if (c == kCarriageReturn && i + 1 < size && text[i + 1] == kLineFeed) {
            ++i;
        }
        LayOutParagraph(utf8, start, end, offsets[i + 1], layout);
        start = i + 1;
    }
    LayOutParagraph(utf8, start, size, utf8.size(), layout);
    AlignLines(layout);

    Extent extent;
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const VTextLine& line = layout.lines[l];
        const LineShape& shape = lineShapes[l];
        if (shape.ink.minX <= shape.ink.maxX) {
            const float dx = shape.dx;
            extent.Add(dx != 0.0f ? shape.ink.minX + dx : shape.ink.minX, shape.ink.minY);
            extent.Add(dx != 0.0f ? shape.ink.maxX + dx : shape.ink.maxX, shape.ink.maxY);
        }
        extent.Add(line.left, line.baseline);
        extent.Add(line.right, line.baseline);
    }
    layout.box.SetExtents(vqk::Vector3(extent.minX, extent.minY, 0),
                          vqk::Vector3(extent.maxX, extent.maxY, 0));
    style = nullptr;
    return layout;
}

void TextShaper::LayOutParagraph(const std::string& utf8, std::size_t begin, std::size_t end,
                                 std::size_t textEnd, VTextLayout& layout)
{
    paragraphBegin = begin;
    const std::size_t count = end - begin;
    if (count == 0) {
        lineSpans.assign(1, LineSpan());
        direction = style->direction == VTextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                      : FRIBIDI_PAR_LTR;
    } else {
        if (count > static_cast<std::size_t>(INT_MAX)) {
            throw std::length_error("line too long to lay out");
        }
        FindLevels(begin, count);
        TabsAsSpaces(begin, end);
        if (wrapping) {
            SplitRuns(levels.data(), begin, count, runs);
            // Runs by font would be split here, before shaping, each shaped
            // with its own font.
            ShapeParagraph(begin, count);
            FitLines(begin, count);
        } else {
            // One line: its runs are shaped as they are placed.
            lineSpans.assign(1, LineSpan{0, count, count, false});
        }
    }
    for (std::size_t l = 0; l < lineSpans.size(); ++l) {
        const LineSpan& span = lineSpans[l];
        LayOutLine(utf8, begin, span, layout);
        VTextLine& line = layout.lines.back();
        line.textBegin = offsets[begin + span.begin];
        line.textEnd = l + 1 < lineSpans.size() ? offsets[begin + span.end] : textEnd;
    }
}

void TextShaper::FindLevels(std::size_t begin, std::size_t count)
{
    const auto length = static_cast<FriBidiStrIndex>(count);
    const FriBidiChar* chars = text.data() + begin;
    types.resize(count);
    brackets.resize(count);
    levels.resize(count);
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    switch (style->direction) {
    case VTextDirection::LeftToRight:
        direction = FRIBIDI_PAR_LTR;
        break;
    case VTextDirection::RightToLeft:
        direction = FRIBIDI_PAR_RTL;
        break;
    case VTextDirection::Auto:
        direction = FRIBIDI_PAR_ON;
        break;
    }
    const FriBidiLevel maxLevel = fribidi_get_par_embedding_levels_ex(
        types.data(), brackets.data(), length, &direction, levels.data());
    if (maxLevel == 0) {
        throw std::bad_alloc();
    }
    // All left to right (levels all 0) needs no reordering.
    reorder = maxLevel > 1;
}

void TextShaper::SplitRuns(const FriBidiLevel* runLevels, std::size_t begin, std::size_t count,
                           std::vector<Run>& out)
{
    // Runs of one embedding level and one script, since HarfBuzz shapes one
    // direction and script at a time. Characters of no script of their own
    // (spaces, digits, punctuation, marks) join the run they are in; at the
    // start of a run they take the script of the first character that has one.
    out.clear();
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    Run run;
    run.level = runLevels[0];
    bool resolved = false;
    for (std::size_t i = 0; i < count; ++i) {
        const hb_script_t script = ScriptOf(unicode, text[begin + i]);
        const bool weak = IsWeakScript(script);
        if (i > 0 && (runLevels[i] != run.level || (!weak && resolved && script != run.script))) {
            run.end = i;
            out.push_back(run);
            run = Run();
            run.start = i;
            run.level = runLevels[i];
            resolved = false;
        }
        if (!weak && !resolved) {
            run.script = script;
            resolved = true;
        }
    }
    run.end = count;
    out.push_back(run);
}

void TextShaper::TabsAsSpaces(std::size_t begin, std::size_t end)
{
    // A tab is shaped as a space and then given its width (PlaceGlyphs).
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == kTab) {
            text[i] = kSpace;
        }
    }
}

void TextShaper::ShapeRun(const Run& run, std::size_t begin, std::size_t count)
{
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, text.data() + begin, static_cast<int>(count),
                             static_cast<unsigned int>(run.start),
                             static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    if (language != HB_LANGUAGE_INVALID) {
        hb_buffer_set_language(buffer, language);
    }
    hb_shape(font, buffer, features.data(), static_cast<unsigned int>(features.size()));
    if (!hb_buffer_allocation_successful(buffer)) {
        throw std::bad_alloc();
    }
}

void TextShaper::ShapeParagraph(std::size_t begin, std::size_t count)
{
    shapedInfos.clear();
    shapedPositions.clear();
    for (Run& run : runs) {
        ShapeRun(run, begin, count);
        unsigned int glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        run.firstGlyph = shapedInfos.size();
        run.glyphCount = glyphCount;
        shapedInfos.insert(shapedInfos.end(), infos, infos + glyphCount);
        shapedPositions.insert(shapedPositions.end(), positions, positions + glyphCount);
    }
}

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

void TextShaper::FitLines(std::size_t begin, std::size_t count)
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
    const auto measure = [&](std::size_t segmentBegin, std::size_t segmentEnd, float x,
                             float& content) {
        const std::size_t last = hangStart(segmentBegin, segmentEnd);
        content = x;
        for (std::size_t i = segmentBegin; i < segmentEnd; ++i) {
            float advance = advances[i];
            if (types[i] == FRIBIDI_TYPE_SS) { // tabs
                const float stop = TabStop();
                advance = stop > 0 ? stop * (std::floor(x / stop) + 1) - x : advance;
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
    if (fribidi_reorder_line(0, types.data() + span.begin, length, 0, direction,
                             lineLevels.data(), nullptr, visualToLogical.data()) == 0) {
        throw std::bad_alloc();
    }
}

void TextShaper::OrderRuns(std::size_t count)
{
    logicalToVisual.resize(count);
    for (std::size_t v = 0; v < count; ++v) {
        logicalToVisual[static_cast<std::size_t>(visualToLogical[v])] =
            static_cast<FriBidiStrIndex>(v);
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
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), run.start,
        [](std::size_t start, const Run& shaped) { return start < shaped.start; });
    const Run& shaped = *(after - 1);
    if (shaped.level != run.level || shaped.script != run.script || shaped.end < run.end) {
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
                             const hb_glyph_position_t* positions, std::size_t count,
                             std::size_t base, const LineSpan& span, Pen& pen,
                             VTextLayout& layout)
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
        if (!hanging) {
            // The gap after the cluster before, unless both are letters of
            // one joining run.
            if (letterSpacing != 0.0f && pen.lastContent != SIZE_MAX &&
                pen.lastCluster != glyph.cluster && !(pen.runJoins && pen.lastRun == pen.run)) {
                layout.glyphs[pen.lastContent].advanceX += letterSpacing;
                pen.x += letterSpacing;
                pen.left = std::min(pen.left, pen.x);
                pen.right = std::max(pen.right, pen.x);
            }
            if (pen.lastContent == SIZE_MAX) {
                shape.contentLeft = pen.x;
            }
            if (pen.lastCluster != glyph.cluster &&
                IsWordSeparator(text[paragraphBegin + character]) &&
                utf8[glyph.cluster] != '\t') {
                separatorGlyphs.push_back(layout.glyphs.size());
            }
        }
        glyph.x = pen.x + static_cast<float>(positions[g].x_offset);
        glyph.y = pen.baseline + pen.y + static_cast<float>(positions[g].y_offset);
        glyph.advanceX = static_cast<float>(positions[g].x_advance);
        glyph.advanceY = static_cast<float>(positions[g].y_advance);
        if (utf8[glyph.cluster] == '\t') {
            const float stop = TabStop();
            if (stop > 0) {
                glyph.advanceX = stop * (std::floor(pen.x / stop) + 1) - pen.x;
            }
        }
        const Ink& ink = InkOf(glyph.glyphIndex);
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
        run.start += span.begin;
        run.end += span.begin;
        if (wrapping && ReuseShaping(run)) {
            PlaceGlyphs(utf8, shapedInfos.data() + run.firstGlyph,
                        shapedPositions.data() + run.firstGlyph, run.glyphCount, 0, span,
                        pen, layout);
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

void TextShaper::Shift(VTextLayout& layout, VTextLine& line, float dx)
{
    for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        layout.glyphs[g].x += dx;
    }
    line.left += dx;
    line.right += dx;
}

void TextShaper::Stretch(VTextLayout& layout, VTextLine& line, LineShape& shape, float extra)
{
    shape.ink = Extent();
    std::size_t next = shape.firstSeparator;
    const std::size_t separatorsEnd = shape.firstSeparator + shape.separatorCount;
    float dx = 0, pen = 0;
    line.left = 0;
    line.right = 0;
    for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        VLaidOutGlyph& glyph = layout.glyphs[g];
        glyph.x += dx;
        const Ink& ink = InkOf(glyph.glyphIndex);
        if (ink.any) {
            shape.ink.Add(glyph.x + ink.left, glyph.y + ink.bottom);
            shape.ink.Add(glyph.x + ink.right, glyph.y + ink.top);
        }
        if (next < separatorsEnd && separatorGlyphs[next] == g) {
            glyph.advanceX += extra;
            dx += extra;
            ++next;
        }
        pen += glyph.advanceX;
        line.left = std::min(line.left, pen);
        line.right = std::max(line.right, pen);
    }
}

void TextShaper::AlignLines(VTextLayout& layout)
{
    float width = style->maxWidth;
    if (!(width > 0.0f)) {
        width = 0;
        for (const LineShape& shape : lineShapes) {
            width = std::max(width, shape.contentRight - shape.contentLeft);
        }
    }
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        VTextLine& line = layout.lines[l];
        LineShape& shape = lineShapes[l];
        const VTextAlign start = shape.rightToLeft ? VTextAlign::Right : VTextAlign::Left;
        const VTextAlign end = shape.rightToLeft ? VTextAlign::Left : VTextAlign::Right;
        VTextAlign align = style->align;
        if (align == VTextAlign::Start) {
            align = start;
        } else if (align == VTextAlign::End) {
            align = end;
        } else if (align == VTextAlign::Justify) {
            const float content = shape.contentRight - shape.contentLeft;
            if (line.wrapped && shape.separatorCount > 0 && content < width) {
                const float extra = width - content;
                Stretch(layout, line, shape, extra / static_cast<float>(shape.separatorCount));
                shape.contentRight += extra;
            }
            align = start;
        }
        float dx = 0;
        switch (align) {
        case VTextAlign::Right:
            dx = width - shape.contentRight;
            break;
        case VTextAlign::Center:
            dx = (width - (shape.contentRight - shape.contentLeft)) / 2 - shape.contentLeft;
            break;
        default:
            dx = 0.0f - shape.contentLeft;
            break;
        }
        if (dx != 0.0f) {
            Shift(layout, line, dx);
            shape.dx = dx;
        }
    }
}

} // namespace Velquin
