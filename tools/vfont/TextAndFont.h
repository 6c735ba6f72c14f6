// The option groups the commands share, as each command registers them, and
// the prologue of the commands that lay text out.
//
// How to add an option:
// - to every command that opens a font (render, mesh, info, atlas): a member
//   of FontOptions, its registration in AddFontOptions and its use in
//   CreateFont, which every command opens its font through;
// - to every command that lays text out (render, mesh): a member of
//   TextOptions, its registration in AddTextOptions and its use in
//   OpenAndLayOut, which lays the text out for them;
// - to one command: its options record and its Add...Command function, in the
//   command's own file.

#ifndef VFONT_TEXTANDFONT_H
#define VFONT_TEXTANDFONT_H

#include "DefaultFont.h"

#include <velquin/VTextLayout.h>

#include <cstddef>
#include <memory>
#include <string>

namespace CLI {
class App;
class Validator;
} // namespace CLI

namespace vfont {

class CharacterFailures;

// The font group: which font, which face, at what size. An empty fontPath
// means the default font.
struct FontOptions {
    std::string fontPath;
    int faceIndex = 0;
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

// The file --font names, else DefaultFontPath (and its ToolError).
std::string FontFile(Velquin::VFontLibraryFT& library, const FontOptions& options);

// The font the options name, from path (FontFile's): null where the library
// cannot open it. OpenFont adds the checks and the reasons.
std::shared_ptr<Velquin::VFontFT> CreateFont(Velquin::VFontLibraryFT& library, const std::string& path,
                                             const FontOptions& options);

// The text group: the font group and the text to lay out with it.
struct TextOptions {
    FontOptions font;
    std::string text = kDefaultText; // UTF-8, decoded strictly
};

// Registers the text group, the whole font group with it, on the command.
void AddTextOptions(CLI::App& command, TextOptions& options);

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
    Velquin::VTextLayout layout; // of text.utf8, in 26.6 units, y up
};

// Prepares the text, opens the font, reports the characters left out to
// failures and lays the text out, in that order, so that a bad text is told
// before a bad font. Throws ToolError as PrepareText and OpenFont do.
LaidOutText OpenAndLayOut(const TextOptions& options, CharacterFailures& failures);

} // namespace vfont

#endif
