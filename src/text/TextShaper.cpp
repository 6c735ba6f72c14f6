#include "text/TextShaper.h"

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

bool IsWeakScript(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

} // namespace

// Where the next glyph of a line goes, and how far the pen has travelled.
struct TextShaper::Pen {
    float baseline = 0;
    float x = 0, y = 0;
    float left = 0, right = 0;
};

struct TextShaper::Extent {
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();

    void Add(float x, float y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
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

void TextShaper::SplitRuns(std::size_t begin, std::size_t count)
{
    // Runs of one embedding level and one script, since HarfBuzz shapes one
    // direction and script at a time. Characters of no script of their own
    // (spaces, digits, punctuation, marks) join the run they are in; at the
    // start of a run they take the script of the first character that has one.
    runs.clear();
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    Run run;
    run.level = levels[0];
    bool resolved = false;
    for (std::size_t i = 0; i < count; ++i) {
        const hb_script_t script = ScriptOf(unicode, text[begin + i]);
        const bool weak = IsWeakScript(script);
        if (i > 0 && (levels[i] != run.level || (!weak && resolved && script != run.script))) {
            run.end = i;
            runs.push_back(run);
            run = Run();
            run.start = i;
            run.level = levels[i];
            resolved = false;
        }
        if (!weak && !resolved) {
            run.script = script;
            resolved = true;
        }
    }
    run.end = count;
    runs.push_back(run);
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
    direction = FRIBIDI_PAR_ON;
    const FriBidiLevel maxLevel = fribidi_get_par_embedding_levels_ex(
        types.data(), brackets.data(), length, &direction, levels.data());
    if (maxLevel == 0) {
        throw std::bad_alloc();
    }
    // All left to right (levels all 0) needs no reordering.
    reorder = maxLevel > 1;
}

void TextShaper::VisualOrder(std::size_t count)
{
    const auto length = static_cast<FriBidiStrIndex>(count);
    visualToLogical.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        visualToLogical[i] = static_cast<FriBidiStrIndex>(i);
    }
    // No flags: marks stay with their bases inside each run, which HarfBuzz
    // shapes as a whole; FriBiDi only orders the runs.
    if (fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr,
                             visualToLogical.data()) == 0) {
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
    for (Run& run : runs) {
        run.visualStart = std::min(logicalToVisual[run.start], logicalToVisual[run.end - 1]);
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.visualStart < b.visualStart; });
}

void TextShaper::TabsAsSpaces(std::size_t begin, std::size_t end)
{
    // A tab is shaped as a space and then given its width (PlaceRun).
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
    hb_shape(font, buffer, nullptr, 0);
    if (!hb_buffer_allocation_successful(buffer)) {
        throw std::bad_alloc();
    }
}

void TextShaper::PlaceRun(const std::string& utf8, std::size_t begin, Pen& pen,
                          VTextLayout& layout, Extent& extent)
{
    unsigned int glyphCount = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    const int lineNumber = static_cast<int>(layout.lines.size());
    for (unsigned int g = 0; g < glyphCount; ++g) {
        VLaidOutGlyph glyph;
        glyph.glyphIndex = infos[g].codepoint;
        glyph.cluster = offsets[begin + infos[g].cluster];
        glyph.line = lineNumber;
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
            extent.Add(glyph.x + ink.left, glyph.y + ink.bottom);
            extent.Add(glyph.x + ink.right, glyph.y + ink.top);
        }
        pen.x += glyph.advanceX;
        pen.y += glyph.advanceY;
        pen.left = std::min(pen.left, pen.x);
        pen.right = std::max(pen.right, pen.x);
        layout.glyphs.push_back(glyph);
    }
}

void TextShaper::LayOutLine(const std::string& utf8, std::size_t begin, std::size_t end,
                            float baseline, VTextLayout& layout, Extent& extent)
{
    VTextLine line;
    line.baseline = baseline;
    line.firstGlyph = layout.glyphs.size();
    const std::size_t count = end - begin;
    if (count == 0) {
        extent.Add(0, baseline);
        layout.lines.push_back(line);
        return;
    }
    if (count > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("line too long to lay out");
    }

    FindLevels(begin, count);
    if (reorder) {
        VisualOrder(count);
    }
    // After the reordering, which may lower the levels of trailing spaces.
    SplitRuns(begin, count);
    if (reorder) {
        OrderRuns(count);
    }
    TabsAsSpaces(begin, end);

    Pen pen;
    pen.baseline = baseline;
    for (const Run& run : runs) {
        ShapeRun(run, begin, count);
        PlaceRun(utf8, begin, pen, layout, extent);
    }
    line.left = pen.left;
    line.right = pen.right;
    extent.Add(pen.left, baseline);
    extent.Add(pen.right, baseline);
    line.glyphCount = layout.glyphs.size() - line.firstGlyph;
    layout.lines.push_back(line);
}

VTextLayout TextShaper::LayOut(const std::string& utf8)
{
    DecodeUtf8(utf8, text, offsets);
    FollowSize();

    VTextLayout layout;
    layout.glyphs.reserve(text.size());
    Extent extent;
    const float lineHeight = static_cast<float>(face->size->metrics.height);
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t c = text[i];
        if (c != kLineFeed && c != kCarriageReturn) {
            continue;
        }
        const float baseline = 0.0f - lineHeight * static_cast<float>(layout.lines.size());
        LayOutLine(utf8, start, i, baseline, layout, extent);
        if (c == kCarriageReturn && i + 1 < size && text[i + 1] == kLineFeed) {
            ++i;
        }
        start = i + 1;
    }
    LayOutLine(utf8, start, size, 0.0f - lineHeight * static_cast<float>(layout.lines.size()),
               layout, extent);

    layout.box.SetExtents(vqk::Vector3(extent.minX, extent.minY, 0),
                          vqk::Vector3(extent.maxX, extent.maxY, 0));
    return layout;
}

} // namespace Velquin
