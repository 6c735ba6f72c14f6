#ifndef VELQUIN_TEXT_TEXTSHAPER_H
#define VELQUIN_TEXT_TEXTSHAPER_H

#include <velquin/VTextLayout.h>
#include <velquin/VTextStyle.h>

#include "text/FontRuns.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {

class LineBreaks;

// Lays text out on one face: HarfBuzz (through its FreeType functions, so
// advances and ink are FreeType's own, unhinted) shapes, FriBiDi orders,
// LineBreaks finds where lines may wrap. Made on a font's first layout and
// kept with it; holds the HarfBuzz font, one buffer and the working arrays,
// so that later layouts allocate little. Not guarded: used under the font's
// one-thread rule.
//
// A paragraph (text between line breaks) goes through these steps in order:
// levels (FindLevels), runs of one level and script (SplitRuns), shaping of
// each run (ShapeParagraph), lines that fit the width (FitLines,
// LineFitting.cpp); then each line is reordered on its own and placed
// (LayOutLine, LinePlacing.cpp), and at last every line is aligned
// (AlignLines, LineAlignment.cpp). Unwrapped, a paragraph is one line, and
// its runs are shaped as they are placed. With fallback fonts, the font of
// each character is found after the levels (FindFonts, FontRuns.h) and runs
// are cut by font too; each run is shaped, and its glyphs' inks asked, on its
// font's own shaper.
class TextShaper {
public:
    explicit TextShaper(FT_Face face);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Brings the HarfBuzz font and the inks up to the face's size and to its
    // design coordinates, which are numbered by the font (VFontFTImpl::
    // variation): FreeType's face does not say when they change. Called
    // before every layout, on the fallbacks' shapers too.
    void Follow(std::uint32_t variation);

    // Throws std::invalid_argument for text that is not UTF-8 or a style
    // LayOutText refuses, std::length_error for a line of more than INT_MAX
    // characters or wrapped text of more than INT32_MAX bytes. fallbacks:
    // the shapers of style.fallbacks, in order, each brought up to its face
    // (Follow); only their HarfBuzz fonts and inks are used. A glyph's font
    // is 0 for this face, k for fallbacks[k - 1]; lines are spaced by this
    // face's line height.
    VTextLayout LayOut(const std::string& utf8, const VTextStyle& style,
                       const std::vector<TextShaper*>& fallbacks);

    // Whether the face's character map has c, as HarfBuzz looks it up
    // (Microsoft Symbol maps at c | 0xF000 too). Asked of every character of
    // a layout with fallbacks, so answered from caches: ASCII in full, other
    // characters by the last one seen with the same low bits.
    bool Maps(std::uint32_t c)
    {
        if (c < 0x80) {
            const std::uint64_t bit = std::uint64_t{1} << (c & 63);
            if ((asciiKnown[c >> 6] & bit) != 0) {
                return (asciiMapped[c >> 6] & bit) != 0;
            }
        } else {
            const std::uint32_t recent = recentMaps[c & (kRecentMaps - 1)];
            if (recent >> 1 == c) {
                return (recent & 1) != 0;
            }
        }
        return MapsUncached(c);
    }

private:
    struct Run {
        std::size_t start = 0, end = 0; // characters of the paragraph, [start, end)
        FriBidiLevel level = 0;
        hb_script_t script = HB_SCRIPT_COMMON;
        FriBidiStrIndex visualStart = 0;
        std::size_t firstGlyph = 0, glyphCount = 0; // in shapedInfos, once shaped
        int font = 0;                               // into shapers
    };
    struct Ink {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool known = false; // asked of HarfBuzz at the current size
        bool any = false;   // the glyph has ink
    };
    // A line of the paragraph, as FitLines chose it.
    struct LineSpan {
        std::size_t begin = 0, end = 0; // characters of the paragraph
        std::size_t hangStart = 0;      // from here to end: spaces that hang
        bool wrapped = false;
    };
    struct Extent {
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
    // What AlignLines needs of a placed line.
    struct LineShape {
        Extent ink;                              // of its glyphs, before AlignLines moves them
        float dx = 0;                            // how far AlignLines moved them
        float contentLeft = 0, contentRight = 0; // pen x around the glyphs that do not hang
        bool rightToLeft = false;                // its paragraph's direction
        std::size_t firstSeparator = 0, separatorCount = 0; // in separatorGlyphs
    };
    struct Pen;

    void ReadStyle(const VTextStyle& style);
    void LayOutParagraph(const std::string& utf8, std::size_t begin, std::size_t end,
                         std::size_t textEnd, VTextLayout& layout);

    // The steps of a paragraph text[begin, begin + count), in order.
    void FindLevels(std::size_t begin, std::size_t count);
    // out: runs of one level, one script and (with fallbacks) one font over
    // text[begin, begin + count) with those levels, in logical order.
    void SplitRuns(const FriBidiLevel* runLevels, std::size_t begin, std::size_t count,
                   std::vector<Run>& out);
    void TabsAsSpaces(std::size_t begin, std::size_t end);
    // fonts: the font of each character of the paragraph (FontRuns.h), when
    // there are fallbacks; after TabsAsSpaces, so that a tab goes where a
    // space would.
    void FindFonts(std::size_t begin, std::size_t count);
    // Every run of runs into shapedInfos and shapedPositions, logical order.
    void ShapeParagraph(std::size_t begin, std::size_t count);
    // One run into buffer, with context text[begin, begin + count).
    void ShapeRun(const Run& run, std::size_t begin, std::size_t count);
    // lineSpans: lines within the width (wrapping only). utf8 is the text
    // the paragraph came from: its tabs are spaces in `text` by now.
    void FitLines(const std::string& utf8, std::size_t begin, std::size_t count);
    void MeasureCharacters(std::size_t count);

    // The steps of one line.
    void LayOutLine(const std::string& utf8, std::size_t begin, const LineSpan& span,
                    VTextLayout& layout);
    // visualToLogical of the line from lineLevels (rules L1 to L4); lowers
    // the levels of its trailing spaces.
    void VisualOrder(const LineSpan& span);
    // lineRuns: the paragraph's runs cut to the line (levels unchanged by it).
    void ClipRuns(const LineSpan& span);
    // lineRuns sorted into visual order, left to right (through logicalToVisual).
    void OrderRuns(std::size_t count);
    // Whether the paragraph's shaping of run (characters of the paragraph)
    // can be cut to run's characters; firstGlyph and glyphCount then say
    // which of shapedInfos.
    bool ReuseShaping(Run& run);
    bool SafeToBreak(const Run& shaped, std::size_t at) const;
    // Index into shapedInfos of the first of shaped's glyphs (buffer order)
    // whose cluster lies on the far side of character at: at or after it
    // left to right, before it right to left.
    std::size_t GlyphsBefore(const Run& shaped, std::size_t at) const;
    // glyphs in buffer order; base: the paragraph character that cluster 0 is.
    void PlaceGlyphs(const std::string& utf8, const hb_glyph_info_t* infos,
                     const hb_glyph_position_t* positions, std::size_t count, std::size_t base,
                     const LineSpan& span, Pen& pen, VTextLayout& layout);

    void AlignLines(VTextLayout& layout);
    void Stretch(VTextLayout& layout, VTextLine& line, LineShape& shape, float extra);
    void Shift(VTextLayout& layout, VTextLine& line, float dx);

    // Inline: asked for every glyph placed, and almost always known.
    const Ink& InkOf(hb_codepoint_t glyph)
    {
        if (glyph < inks.size() && inks[glyph].known) {
            return inks[glyph];
        }
        return FindInk(glyph);
    }
    const Ink& FindInk(hb_codepoint_t glyph); // the first time at this size
    // The ink of a glyph of the layout, from its font's shaper.
    const Ink& InkOf(const VLaidOutGlyph& glyph)
    {
        return shapers[static_cast<std::size_t>(glyph.font)]->InkOf(glyph.glyphIndex);
    }
    bool MapsUncached(std::uint32_t c);
    float TabStop();
    // How far a tab at pen position x moves the pen: to the next tab stop,
    // or its shaped advance where the font gives no stop.
    float TabAdvance(float x, float shaped)
    {
        const float stop = TabStop();
        return stop > 0 ? stop * (std::floor(x / stop) + 1) - x : shaped;
    }

    FT_Face face;
    hb_font_t* font;
    hb_buffer_t* buffer;
    FT_Fixed xScale = 0, yScale = 0;
    FT_UShort xPpem = 0, yPpem = 0;
    std::uint32_t variation = 0;
    std::vector<Ink> inks; // by glyph index, grown as glyphs are met
    float tabStop = -1;
    std::unique_ptr<LineBreaks> lineBreaks;

    // The style of the current layout, valid during LayOut.
    const VTextStyle* style = nullptr;
    std::vector<hb_feature_t> features;
    hb_language_t language = HB_LANGUAGE_INVALID;
    float lineHeight = 0;

    std::vector<std::uint32_t> text;
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> breakBytes;   // from LineBreaks, byte offsets of the text
    std::size_t nextBreak = 0;              // into breakBytes, as paragraphs go by
    // The current paragraph, indexed by its characters.
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<std::uint8_t> breakBefore; // a line may wrap before this character
    std::vector<float> advances;           // of the glyphs whose cluster starts here
    std::vector<float> gaps;               // letter spacing after the cluster that starts here
    std::size_t paragraphBegin = 0;        // into text
    FriBidiParType direction = FRIBIDI_PAR_ON; // as FindLevels resolved it
    bool reorder = false;                      // some level is above 0
    bool wrapping = false;                     // shaped as a whole, then cut into lines
    std::vector<Run> runs;                     // of the paragraph, when wrapping
    std::vector<hb_glyph_info_t> shapedInfos;
    std::vector<hb_glyph_position_t> shapedPositions;
    std::vector<LineSpan> lineSpans;
    // The current line, indexed by its characters.
    std::vector<FriBidiLevel> lineLevels;
    std::vector<FriBidiStrIndex> visualToLogical;
    std::vector<FriBidiStrIndex> logicalToVisual;
    std::vector<Run> lineRuns;
    // Every line of the layout.
    std::vector<LineShape> lineShapes;
    std::vector<std::size_t> separatorGlyphs; // into layout.glyphs, line after line

    // The fonts of the layout under way: this shaper first, then the
    // fallbacks' shapers; fonts and fontRuns by FindFonts.
    std::vector<TextShaper*> shapers;
    std::vector<int> fonts;
    std::vector<FontRun> fontRuns;
    // ASCII coverage of the face's map, bit c of asciiMapped; asciiKnown
    // says which bits are filled in.
    std::uint64_t asciiMapped[2] = {0, 0};
    std::uint64_t asciiKnown[2] = {0, 0};
    // Other characters: entry c % kRecentMaps is c << 1 | mapped, 0 empty
    // (no character above ASCII is 0). The map never changes, so neither do
    // the answers.
    static constexpr std::size_t kRecentMaps = 256;
    std::uint32_t recentMaps[kRecentMaps] = {};
};

} // namespace Velquin

#endif
