#ifndef VELQUIN_TEXT_TEXTSHAPER_H
#define VELQUIN_TEXT_TEXTSHAPER_H

#include <velquin/VTextLayout.h>

#include "text/FontRuns.h"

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

    // Brings the HarfBuzz font and the inks up to the face's size and to its
    // design coordinates, which are numbered by the font (VFontFTImpl::
    // variation): FreeType's face does not say when they change. Called
    // before every layout.
    void Follow(std::uint32_t variation);

    // Throws std::invalid_argument for text that is not UTF-8.
    VTextLayout LayOut(const std::string& utf8);
    // The same with fallback fonts, tried in order for the characters this
    // face does not map (FontRuns.h): each run is shaped on the shaper of its
    // font, which must have followed its own face (Follow) and is used only
    // for its HarfBuzz font and inks. Glyphs' font: 0 this face, k
    // fallbacks[k - 1]. Lines are spaced by this face's line height.
    VTextLayout LayOut(const std::string& utf8, const std::vector<TextShaper*>& fallbacks);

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
        std::size_t start = 0, end = 0; // characters of the line, [start, end)
        FriBidiLevel level = 0;
        hb_script_t script = HB_SCRIPT_COMMON;
        FriBidiStrIndex visualStart = 0;
        int font = 0; // into shapers
    };
    struct Ink {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool known = false; // asked of HarfBuzz at the current size
        bool any = false;   // the glyph has ink
    };
    struct Extent;

    // utf8: the text being laid out, for what a glyph's cluster shows.
    void LayOutLine(const std::string& utf8, std::size_t begin, std::size_t end, float baseline,
                    VTextLayout& layout, Extent& extent);
    // fonts: the font of each character of the line (FontRuns.h), when there
    // are fallbacks.
    void FindFonts(std::size_t begin, std::size_t count);
    void SplitRuns(std::size_t begin, std::size_t count);
    bool MapsUncached(std::uint32_t c);
    const Ink& InkOf(hb_codepoint_t glyph);
    const Ink& FindInk(hb_codepoint_t glyph); // the first time at this size
    float TabStop();

    FT_Face face;
    hb_font_t* font;
    hb_buffer_t* buffer;
    FT_Fixed xScale = 0, yScale = 0;
    FT_UShort xPpem = 0, yPpem = 0;
    std::uint32_t variation = 0;
    std::vector<Ink> inks; // by glyph index, grown as glyphs are met
    float tabStop = -1;

    std::vector<std::uint32_t> text;
    std::vector<std::size_t> offsets;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<FriBidiStrIndex> visualToLogical;
    std::vector<Run> runs;

    // The fonts of the layout under way: this shaper first, then the
    // fallbacks' shapers.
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
