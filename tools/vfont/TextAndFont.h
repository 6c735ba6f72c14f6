// The option groups the commands share, as each command registers them, and
// the prologue of the commands that lay text out.
//
// How to add an option:
// - to every command that opens a font (render, mesh, info, atlas): a member
//   of FontOptions, its registration in AddFontOptions and its use in
//   CreateFont, which every command opens its font through;
// - to every command that lays text out (render, mesh): a member of
//   TextOptions (or of its LayoutOptions), its registration in
//   AddTextOptions (AddLayoutOptions) and its use in OpenAndLayOut (StyleOf),
//   which lays the text out for them;
// - to one command: its options record and its Add...Command function, in the
//   command's own file.

#ifndef VFONT_TEXTANDFONT_H
#define VFONT_TEXTANDFONT_H

#include "DefaultFont.h"

#include <velquin/VTextLayout.h>
#include <velquin/VTextStyle.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
} // namespace CLI

namespace vfont {

class CharacterFailures;

// The font group: which font, which face, at what size. An empty fontPath
// means the default font.
struct FontOptions {
    std::string fontPath; // a file, else a key of `vfont list` or a family name
    int faceIndex = 0;
    bool faceGiven = false; // --face was given: it wins over a collection's name
    std::string variation;  // design coordinates, VFontFT::SetVariation's form; empty: the defaults
    int sizePx = kDefaultSize;
    bool nearestSize = false; // a bitmap font lacking sizePx uses its nearest strike
};

// Which of the font group's options a command offers besides --font and --size.
struct FontOptionSet {
    bool face;        // --face
    bool nearestSize; // --nearest-size
};
constexpr FontOptionSet kEveryFontOption{true, true};
constexpr FontOptionSet kWithoutNearestSize{true, false};
constexpr FontOptionSet kFileAndSizeOnly{false, false};

// Registers the font group on the command; parsing fills options in.
void AddFontOptions(CLI::App& command, FontOptions& options, FontOptionSet set);

// A face of a font file.
struct FontChoice {
    std::string path;
    int faceIndex = 0;
};

// The face --font names: a file; where no file has that name (and it names
// no folder), an installed font by key or family name (FindFontByName), told
// on stderr ("--font NAME: PATH"); without --font, DefaultFontPath (and its
// ToolError). Throws ToolError (kExitFailure) for a name that is neither.
FontChoice ChooseFont(Velquin::VFontLibraryFT& library, const FontOptions& options);

// The font chosen, at the options' size and variation: null where the library
// cannot open it. OpenFont adds the checks and the reasons. Throws ToolError
// (kExitUsage) for a --variation the font does not take.
std::shared_ptr<Velquin::VFontFT> CreateFont(Velquin::VFontLibraryFT& library, const FontChoice& choice,
                                             const FontOptions& options);

// How the text is set: wrapping, alignment, spacing, features, language and
// direction, spelled as hb-view spells those it has.
struct LayoutOptions {
    double widthPx = 0;           // --width: 0 breaks lines only at line feeds
    std::string align = "start";  // --align
    double lineSpacing = 1;       // --line-spacing, in line heights
    double letterSpacingPx = 0;   // --letter-spacing
    std::string features;         // --features, HarfBuzz's syntax
    std::string language;         // --language, BCP 47
    std::string direction = "auto"; // --direction
};

// The text group: the font group, the text to lay out with it, and how.
struct TextOptions {
    FontOptions font;
    std::string text = kDefaultText; // UTF-8, decoded strictly
    LayoutOptions layout;
    // --fallback, in order: files or installed fonts' names, and "auto" for
    // what fontconfig finds for the characters the font lacks.
    std::vector<std::string> fallbacks;
};

// The library's style for the layout options (26.6 units from pixels).
Velquin::VTextStyle StyleOf(const LayoutOptions& options);

// Registers the text group, the whole font group and the layout options with it, on the command.
void AddTextOptions(CLI::App& command, TextOptions& options);

// Registers --fallback, repeatable, which AddTextOptions registers too;
// returns it for a command to tell its own use of it.
CLI::Option* AddFallbackOption(CLI::App& command, std::vector<std::string>& fallbacks);

// The output group of the commands that write one file: -o PATH, "-" for
// standard output.
void AddOutputOption(CLI::App& command, std::string& path);

// CLI11 check of a whole number from low to high, told apart from text that
// is no number.
CLI::Validator WholeNumber(int low, int high);

// The --text option made ready for the layout: checked to be UTF-8 and not
// empty (else ToolError, kExitUsage), and without the control characters the
// layout does not handle (all but tab, line feed and carriage return).
struct PreparedText {
    std::string utf8;
    std::size_t characterCount = 0; // of the text as given
    std::u32string leftOut;         // the control characters taken out

    // Names each character left out, once the command is past its errors.
    void ReportLeftOut(CharacterFailures& failures) const;
};
PreparedText PrepareText(const std::string& utf8);

// The character that begins at byte offset cluster of valid UTF-8 text.
char32_t CharacterAt(const std::string& utf8, std::size_t cluster);

// What the commands that lay text out begin with.
struct LaidOutText {
    PreparedText text;
    OpenedFont opened;
    std::vector<OpenedFont> fallbacks; // VLaidOutGlyph::font k > 0 is fallbacks[k - 1]
    Velquin::VTextLayout layout;       // of text.utf8, in 26.6 units, y up

    // The font a glyph of the layout comes from.
    const OpenedFont& FontOf(const Velquin::VLaidOutGlyph& glyph) const
    {
        return glyph.font == 0 ? opened : fallbacks[static_cast<std::size_t>(glyph.font - 1)];
    }
};

// The fonts that names lists (--fallback's values), in order, each opened once
// and none the same face as font, at sizePx (a bitmap font at its nearest
// strike); "auto" stands for the installed fonts that map the characters of
// utf8 that font lacks (named on stderr). Throws ToolError as OpenFont does.
std::vector<OpenedFont> OpenFallbacks(Velquin::VFontLibraryFT& library, const std::vector<std::string>& names,
                                      int sizePx, const OpenedFont& font, const std::string& utf8);

// Prepares the text, opens the font and the fallback fonts (at the font's
// size, a bitmap font at its nearest strike), reports the characters left out
// to failures and lays the text out, in that order, so that a bad text is
// told before a bad font. Throws ToolError as PrepareText and OpenFont do, and
// with kExitUsage for a style the layout refuses (a --features it cannot read).
LaidOutText OpenAndLayOut(const TextOptions& options, CharacterFailures& failures);

} // namespace vfont

#endif
