#ifndef VELQUIN_TEXT_TEXTSHAPER_H
#define VELQUIN_TEXT_TEXTSHAPER_H

#include <velquin/VTextLayout.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {

// Lays text out on one face: HarfBuzz (through its FreeType functions, so
// advances and ink are FreeType's own, unhinted) shapes, FriBiDi orders.
// Made on a font's first layout and kept with it; holds the HarfBuzz font,
// one buffer and the working arrays, so that later layouts allocate little.
// Not guarded: used under the font's one-thread rule.
class TextShaper {
public:
    explicit TextShaper(FT_Face face);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Throws std::invalid_argument for text that is not UTF-8.
    VTextLayout LayOut(const std::string& utf8);

private:
    struct Run {
        std::size_t start = 0, end = 0; // characters of the line, [start, end)
        FriBidiLevel level = 0;
        hb_script_t script = HB_SCRIPT_COMMON;
        FriBidiStrIndex visualStart = 0;
    };
    struct Ink {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool known = false; // asked of HarfBuzz at the current size
        bool any = false;   // the glyph has ink
    };
    struct Extent;
    struct Pen;

    // Follows the face's size: HarfBuzz reads it when told, and inks are per size.
    void FollowSize();
    // utf8: the text being laid out, for what a glyph's cluster shows.
    void LayOutLine(const std::string& utf8, std::size_t begin, std::size_t end, float baseline,
                    VTextLayout& layout, Extent& extent);
    // The steps of a line, in order. The line is text[begin, begin + count).
    // Bidi levels of the line as a paragraph (FriBiDi): types, levels,
    // direction, reorder.
    void FindLevels(std::size_t begin, std::size_t count);
    // visualToLogical from levels (rules L1 to L4); lowers trailing spaces' levels.
    void VisualOrder(std::size_t count);
    // runs: of one level and one script, in logical order.
    void SplitRuns(std::size_t begin, std::size_t count);
    // runs sorted into visual order, left to right (through logicalToVisual).
    void OrderRuns(std::size_t count);
    void TabsAsSpaces(std::size_t begin, std::size_t end);
    // One run into buffer, with the whole line as context.
    void ShapeRun(const Run& run, std::size_t begin, std::size_t count);
    // The buffer's glyphs appended to layout at the pen, which moves on.
    void PlaceRun(const std::string& utf8, std::size_t begin, Pen& pen, VTextLayout& layout,
                  Extent& extent);
    const Ink& InkOf(hb_codepoint_t glyph);
    const Ink& FindInk(hb_codepoint_t glyph); // the first time at this size
    float TabStop();

    FT_Face face;
    hb_font_t* font;
    hb_buffer_t* buffer;
    FT_Fixed xScale = 0, yScale = 0;
    FT_UShort xPpem = 0, yPpem = 0;
    std::vector<Ink> inks; // by glyph index, grown as glyphs are met
    float tabStop = -1;

    std::vector<std::uint32_t> text;
    std::vector<std::size_t> offsets;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    FriBidiParType direction = FRIBIDI_PAR_ON; // the line's, as FindLevels resolved it
    bool reorder = false;                      // some level is above 0
    std::vector<FriBidiStrIndex> visualToLogical;
    std::vector<FriBidiStrIndex> logicalToVisual;
    std::vector<Run> runs;
};

} // namespace Velquin

#endif
