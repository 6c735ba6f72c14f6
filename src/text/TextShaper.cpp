/*
 * Turns UTF-8 text into shaped glyphs, one paragraph at a time, and collects the lines and their
 * bounding box. LayOut reads the style, decodes the text and cuts it at line breaks;
 * LayOutParagraph then finds levels, fonts and runs and either shapes everything before fitting
 * lines or leaves shaping to the line step. The steps hand results on through member arrays that
 * the next paragraph overwrites, so their order is fixed. Glyph inks and the tab stop are cached
 * for one size and variation, and Follow has to be called before a layout to drop them when either
 * changes.
 */
#include "text/TextShaper.h"

#include "text/Characters.h"
#include "text/LineBreaks.h"
#include "text/Utf8.h"

#include <hb-ft.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace Velquin {

namespace {

constexpr std::uint32_t kLineFeed = 0x0A;
constexpr std::uint32_t kCarriageReturn = 0x0D;
constexpr float kTabSpaces = 8;

// Splits at commas and lets HarfBuzz parse each item. For "kern,-liga" the first item ends at 4,
// the second starts at 5 and ends at 10, and start becomes 11, which ends the loop. An empty list
// gives no features, while a trailing comma leaves an empty last item that is handed to HarfBuzz
// like the others.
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

} // namespace

TextShaper::TextShaper(FT_Face face_) : face(face_), font(nullptr), buffer(nullptr)
{
    // Referenced: the HarfBuzz font holds the face open for as long as it
    // lives, whichever of the two is released first.
    font = hb_ft_font_create_referenced(face);
    buffer = hb_buffer_create();
    // HarfBuzz reports failed allocation through its empty font or a flag on the buffer, not
    // through null. Both objects are released by hand because the destructor does not run when a
    // constructor throws; destroying the empty font does nothing.
    if (font == hb_font_get_empty() || !hb_buffer_allocation_successful(buffer)) {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        throw std::bad_alloc();
    }
    // The outlines of Decompose and DecomposeSmooth are unhinted; so are the
    // advances and extents that place them.
    hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
    // Remembered so that Follow can tell whether the face has been resized since HarfBuzz last
    // read it.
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

void TextShaper::Follow(std::uint32_t variation_)
{
    // HarfBuzz reads the size and the coordinates anew when told, and inks
    // depend on both.
    const FT_Size_Metrics& size = face->size->metrics;
    if (size.x_scale == xScale && size.y_scale == yScale && size.x_ppem == xPpem &&
        size.y_ppem == yPpem && variation_ == variation) {
        return;
    }
    // inks and tabStop hold values measured at the old size or variation, so they go together with
    // HarfBuzz's own; -1 makes TabStop measure again. The character map caches stay, as they
    // depend on neither.
    hb_ft_font_changed(font);
    variation = variation_;
    inks.clear();
    tabStop = -1;
    xScale = size.x_scale;
    yScale = size.y_scale;
    xPpem = size.x_ppem;
    yPpem = size.y_ppem;
}

// Fills the cache entry for a glyph met for the first time. The returned reference lasts only
// until a later call grows inks.
const TextShaper::Ink& TextShaper::FindInk(hb_codepoint_t glyph)
{
    if (glyph >= inks.size()) {
        // Glyph indices come from the face, so the array stays within its
        // glyph count (at most 65536 entries).
        inks.resize(static_cast<std::size_t>(glyph) + 1);
    }
    Ink& ink = inks[glyph];
    // Set before HarfBuzz is asked, so that a glyph without ink, or without extents, is remembered
    // as such and not asked for again.
    ink.known = true;
    hb_glyph_extents_t extents{};
    if (hb_font_get_glyph_extents(font, glyph, &extents) &&
        (extents.width != 0 || extents.height != 0)) {
        // HarfBuzz measures height from the top bearing, usually downwards and so negative:
        // y_bearing 640 with height -640 gives bottom 0 and top 640. Taking min and max keeps the
        // edges in order whichever sign the extents have.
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
        // Advances are in 1/64 pixel, so 16 units per pixel of em make a quarter em: at 16 ppem
        // that is 256, and the stop is 2048, or 32 pixels. A stop of 0 is kept as well, and
        // TabAdvance then uses the shaped advance.
        tabStop = kTabSpaces * advance;
    }
    return tabStop;
}

void TextShaper::ReadStyle(const VTextStyle& paragraphStyle)
{
    // The isfinite test comes first because NaN would pass the comparison with 0. A maxWidth of 0
    // is valid and means no wrapping.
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
    if (paragraphStyle.letterSpacing != 0.0f) {
        // Spaced letters take no optional ligatures (as CSS has it): a
        // ligature is one cluster, and would get one gap for its letters.
        // First, so that features the style names win over these.
        static const hb_feature_t kNoLigatures[] = {
            {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        };
        features.insert(features.begin(), std::begin(kNoLigatures), std::end(kNoLigatures));
    }
    // An empty name leaves the language unset, and ShapeRun then does not pass one to HarfBuzz.
    language = paragraphStyle.language.empty()
                   ? HB_LANGUAGE_INVALID
                   : hb_language_from_string(paragraphStyle.language.c_str(), -1);
    // Only a pointer is kept, so the caller's style must live as long as LayOut runs. Set last,
    // after every check has passed.
    style = &paragraphStyle;
}

// Asks HarfBuzz and stores the answer where Maps looks first. A character the font lacks is
// recorded too, so a miss is also answered from the cache.
bool TextShaper::MapsUncached(std::uint32_t c)
{
    hb_codepoint_t glyph = 0;
    const bool mapped = hb_font_get_nominal_glyph(font, c, &glyph) != 0;
    if (c < 0x80) {
        // Two 64-bit words cover ASCII: 'A' (65) is bit 1 of word 1.
        const std::uint64_t bit = std::uint64_t{1} << (c & 63);
        asciiKnown[c >> 6] |= bit;
        if (mapped) {
            asciiMapped[c >> 6] |= bit;
        }
    } else {
        // The character is stored with its answer so that Maps can tell whose entry it is: U+00E9,
        // if mapped, puts 0x1D3 in entry 0xE9. Characters 256 apart share an entry, and the later
        // one replaces the earlier.
        recentMaps[c & (kRecentMaps - 1)] = c << 1 | (mapped ? 1u : 0u);
    }
    return mapped;
}

namespace {

// The fonts of a layout, as SplitFontRuns asks about them.
class ShaperCoverage {
public:
    // Keeps a reference to the vector, which must outlive this object; FindFonts makes one on the
    // stack for a single call.
    explicit ShaperCoverage(const std::vector<TextShaper*>& shapers_) : shapers(shapers_) {}
    int FontCount() const { return static_cast<int>(shapers.size()); }
    bool Maps(int font, std::uint32_t c) { return shapers[static_cast<std::size_t>(font)]->Maps(c); }

private:
    const std::vector<TextShaper*>& shapers;
};

} // namespace

void TextShaper::FindFonts(std::size_t begin, std::size_t count)
{
    ShaperCoverage coverage(shapers);
    SplitFontRuns(text.data() + begin, offsets.data() + begin, count, coverage, fontRuns);
    // resize keeps values from an earlier paragraph, so the font runs must cover every character.
    // Runs [0, 3) on font 0 and [3, 5) on font 1 give 0, 0, 0, 1, 1.
    fonts.resize(count);
    for (const FontRun& run : fontRuns) {
        std::fill(fonts.begin() + static_cast<std::ptrdiff_t>(run.begin),
                  fonts.begin() + static_cast<std::ptrdiff_t>(run.end), run.font);
    }
}

VTextLayout TextShaper::LayOut(const std::string& utf8, const VTextStyle& paragraphStyle,
                               const std::vector<TextShaper*>& fallbacks)
{
    ReadStyle(paragraphStyle);
    DecodeUtf8(utf8, text, offsets);
    // This shaper goes first, so that font number 0 means this face and k means fallbacks[k - 1].
    shapers.assign(1, this);
    shapers.insert(shapers.end(), fallbacks.begin(), fallbacks.end());
    breakBytes.clear();
    nextBreak = 0;
    wrapping = style->maxWidth > 0.0f;
    if (wrapping) {
        // Made at the first layout that wraps and kept for later ones.
        if (lineBreaks == nullptr) {
            lineBreaks = std::make_unique<LineBreaks>();
        }
        lineBreaks->Find(utf8, style->language, breakBytes);
    }

    VTextLayout layout;
    layout.glyphs.reserve(text.size());
    lineShapes.clear();
    separatorGlyphs.clear();
    lineHeight = static_cast<float>(face->size->metrics.height);
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t c = text[i];
        if (c != kLineFeed && c != kCarriageReturn) {
            continue;
        }
        const std::size_t end = i;
        // CR LF counts as one break. In "a\r\nb" the first paragraph is [0, 1), its text ends at
        // offsets[3], after the LF, and the next starts at 3. Reading offsets[i + 1] at the last
        // character needs an entry one past the end of the text.
        if (c == kCarriageReturn && i + 1 < size && text[i + 1] == kLineFeed) {
            ++i;
        }
        LayOutParagraph(utf8, start, end, offsets[i + 1], layout);
        start = i + 1;
    }
    // Runs even when nothing is left, so empty text gives one empty line and "a\n" gives two
    // lines.
    LayOutParagraph(utf8, start, size, utf8.size(), layout);
    AlignLines(layout);

    Extent extent;
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const VTextLine& line = layout.lines[l];
        const LineShape& shape = lineShapes[l];
        // A line without ink still has its infinite starting extent, with minX above maxX, and
        // must not reach the box. The baseline ends added below give such a line its place in it.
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
    // An empty paragraph still needs one line, but FindLevels and SplitRuns cannot take zero
    // characters. With no text to decide it, Auto counts as left to right.
    if (count == 0) {
        lineSpans.assign(1, LineSpan());
        direction = style->direction == VTextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                      : FRIBIDI_PAR_LTR;
    } else {
        // FriBidi and HarfBuzz take lengths as int.
        if (count > static_cast<std::size_t>(INT_MAX)) {
            throw std::length_error("line too long to lay out");
        }
        FindLevels(begin, count);
        // Must follow FindLevels: the bidirectional algorithm treats a tab as a segment separator
        // and a space as plain white space, so replacing tabs earlier could change the levels.
        TabsAsSpaces(begin, end);
        // Every run is cut by SplitRuns, for the paragraph here and for each
        // reordered or unwrapped line in LayOutLine, by font too.
        if (shapers.size() > 1) {
            FindFonts(begin, count);
        }
        if (wrapping) {
            // Wrapping needs the advances of the whole paragraph before it can choose lines, so
            // shaping comes before FitLines.
            SplitRuns(levels.data(), begin, count, runs);
            ShapeParagraph(begin, count);
            FitLines(utf8, begin, count);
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
        // Spans count from the paragraph's start, hence the added begin. A wrapped line ends where
        // its span does; the last line also takes in the line break that closed the paragraph.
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
    // Needs the types found just before. Brackets are passed on so that a pair can be resolved
    // together.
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
    // direction goes in as the wish and comes back resolved, which matters for Auto. The return
    // value is the highest level plus one: 1 when all levels are 0, 2 for plain right-to-left
    // text, and 0 on failure.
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
    // Runs of one embedding level, one script and one font, since HarfBuzz
    // shapes one direction and script at a time, on one font. Characters of
    // no script of their own
    // (spaces, digits, punctuation, marks) join the run they are in; at the
    // start of a run they take the script of the first character that has one.
    out.clear();
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    // fonts is by character of the paragraph.
    const int* runFonts = shapers.size() > 1 ? fonts.data() + (begin - paragraphBegin) : nullptr;
    Run run;
    // Reads the first level at once, so count must be at least 1. Starts and ends in out count
    // from begin, not from the start of text.
    run.level = runLevels[0];
    run.font = runFonts != nullptr ? runFonts[0] : 0;
    bool resolved = false;
    for (std::size_t i = 0; i < count; ++i) {
        const hb_script_t script = ScriptOf(unicode, text[begin + i]);
        const bool weak = IsWeakScript(script);
        // In "abc где", all at level 0 and on one font, the space stays with the Latin letters,
        // giving runs [0, 4) and [4, 7). In "(abc" the bracket opens the run unresolved and "a"
        // then makes it Latin, without a cut.
        if (i > 0 && (runLevels[i] != run.level || (!weak && resolved && script != run.script) ||
                      (runFonts != nullptr && runFonts[i] != run.font))) {
            run.end = i;
            out.push_back(run);
            run = Run();
            run.start = i;
            run.level = runLevels[i];
            run.font = runFonts != nullptr ? runFonts[i] : 0;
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

// Leaves the result in this shaper's buffer, even when the run is shaped on a fallback's font; the
// next call overwrites it.
void TextShaper::ShapeRun(const Run& run, std::size_t begin, std::size_t count)
{
    hb_buffer_clear_contents(buffer);
    // HarfBuzz sees all count characters but shapes only the run, so letters at its edges can
    // still join according to their neighbours. Clusters come out as character positions counted
    // from begin.
    hb_buffer_add_codepoints(buffer, text.data() + begin, static_cast<int>(count),
                             static_cast<unsigned int>(run.start),
                             static_cast<int>(run.end - run.start));
    // Odd levels run right to left, even ones left to right. Clearing the buffer also drops
    // direction, script and language, so they are set for each run.
    hb_buffer_set_direction(buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    if (language != HB_LANGUAGE_INVALID) {
        hb_buffer_set_language(buffer, language);
    }
    hb_shape(shapers[static_cast<std::size_t>(run.font)]->font, buffer, features.data(),
             static_cast<unsigned int>(features.size()));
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
        // The glyphs are copied out because the next run reuses the buffer. Both arrays grow in
        // step, so one index serves them: runs of 5 and 3 glyphs get firstGlyph 0 and 5.
        run.firstGlyph = shapedInfos.size();
        run.glyphCount = glyphCount;
        shapedInfos.insert(shapedInfos.end(), infos, infos + glyphCount);
        shapedPositions.insert(shapedPositions.end(), positions, positions + glyphCount);
    }
}

} // namespace Velquin
