// The font and text option groups, the one way a command's font is created,
// and the prologue of the commands that lay text out.

#include "TextAndFont.h"

#include "Commands.h"
#include "FallbackFonts.h"
#include "FontByName.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VTextStyle.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace vfont {

// Makes a check that accepts whole numbers from low to high, both included. CLI11 takes an empty
// string as acceptance and any other as the error message.
CLI::Validator WholeNumber(int low, int high)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            std::size_t used = 0;
            long value = 0;
            try {
                // stol stops at the first character that does not fit and puts the count read in
                // used: "12px" gives 12 with used 2 of 4, which the size test below refuses.
                // "12.5" fails the same way.
                value = std::stol(text, &used);
            } catch (const std::out_of_range&) {
                // A number too big even for long is still a number, so it gets the range message.
                // This handler must stand before the general one, which would catch it too.
                return text + ": not in " + std::to_string(low) + " to " + std::to_string(high);
            } catch (const std::exception&) {
                return text + ": not a number";
            }
            if (used != text.size()) return text + ": not a whole number";
            if (value < low || value > high) {
                return text + ": not in " + std::to_string(low) + " to " + std::to_string(high);
            }
            return std::string();
        },
        "", "");
}

// The options are bound by reference, so they must outlive the parsing, and the values they hold
// at this call are the defaults shown in the help.
void AddFontOptions(CLI::App& command, FontOptions& options, FontOptionSet set)
{
    command
        .add_option("--font", options.fontPath,
                    "font file (default: DejaVu Sans or another common sans-serif font, "
                    "else the fallback font shipped with vfont)")
        ->type_name("PATH");
    if (set.face) {
        // faceGiven records that the option was used at all, since the index alone cannot tell a
        // given value from the default. ChooseFont needs the difference for fonts found by name.
        command.add_option("--face", options.faceIndex, "face of a collection (.ttc), from 0")
            ->type_name("N")
            ->check(WholeNumber(0, 65535))
            ->each([&options](const std::string&) { options.faceGiven = true; })
            ->capture_default_str();
    }
    command
        .add_option("--variation", options.variation,
                    "a variable font's design coordinates, as CSS's font-variation-settings: "
                    "wght=700,wdth=87.5 (values clamped to the axes; vfont info lists them)")
        ->type_name("AXES");
    command.add_option("--size", options.sizePx, "pixel size")
        ->type_name("PX")
        ->check(WholeNumber(1, kMaximumSize))
        ->capture_default_str();
    if (set.nearestSize) {
        command.add_flag("--nearest-size", options.nearestSize,
                         "a bitmap font without that size uses its nearest one");
    }
}

// Settles which file and face to open: the default font when no --font is given, a path as it
// stands, or else an installed font of that name. It does not open the font it returns.
FontChoice ChooseFont(Velquin::VFontLibraryFT& library, const FontOptions& options)
{
    if (options.fontPath.empty()) return {DefaultFontPath(library), options.faceIndex};
    // With an error code, exists reports failure as false instead of throwing.
    std::error_code error;
    // Anything with a slash or backslash counts as a path even if no such file exists, so a
    // mistyped "fonts/a.ttf" is not searched for as a font name. A bare "DejaVu Sans" is looked up
    // by name unless a file called that exists.
    const bool isPath = std::filesystem::exists(options.fontPath, error) ||
                        options.fontPath.find_first_of("/\\") != std::string::npos;
    if (isPath) return {options.fontPath, options.faceIndex};
    NamedFont named;
    if (!FindFontByName(options.fontPath, named)) {
        throw ToolError(kExitFailure, "cannot open font: " + options.fontPath +
                                          ": no such file, nor an installed font of that name (see vfont list)");
    }
    // An explicit --face wins over the face the lookup found, even when it is 0.
    const int face = options.faceGiven ? options.faceIndex : named.faceIndex;
    // Goes to standard error because standard output may be carrying the command's result.
    std::cerr << "vfont: --font " << options.fontPath << ": " << named.path
              << (face != 0 ? " face " + std::to_string(face) : std::string()) << " (" << named.key << ")\n";
    return {named.path, face};
}

// Returns null when the library creates no font, leaving that error to the caller; a variation the
// library refuses is thrown as a usage error.
std::shared_ptr<Velquin::VFontFT> CreateFont(Velquin::VFontLibraryFT& library, const FontChoice& choice,
                                             const FontOptions& options)
{
    std::shared_ptr<Velquin::VFontFT> font =
        library.CreateFontFT(choice.path.c_str(), choice.faceIndex, 0, options.sizePx);
    if (font != nullptr && !options.variation.empty()) {
        try {
            font->SetVariation(options.variation);
        } catch (const std::invalid_argument& error) {
            // The library's message names the operation; the option does here.
            std::string why = error.what();
            const std::string own = "variation: ";
            // Drops the library's prefix: "variation: X" is reported as "--variation wght=700: X".
            if (why.compare(0, own.size(), own) == 0) why.erase(0, own.size());
            throw ToolError(kExitUsage, "--variation " + options.variation + ": " + why);
        }
    }
    return font;
}

namespace {

void AddLayoutOptions(CLI::App& command, LayoutOptions& options)
{
    // 0 is allowed here, as it means no wrapping, whereas the line spacing below must be above 0.
    // Letter spacing has no range check, so a negative value can draw characters together.
    command.add_option("--width", options.widthPx, "wrap lines to this width (0: only at line feeds)")
        ->type_name("PX")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    // The names accepted here and those AlignOf compares must stay in step: one added only here
    // would silently become Start.
    command
        .add_option("--align", options.align,
                    "line up the lines: left, right, center, start or end of the paragraph's "
                    "direction, or justify (wrapped lines to --width)")
        ->check(CLI::IsMember({"left", "right", "center", "start", "end", "justify"}))
        ->capture_default_str();
    command.add_option("--line-spacing", options.lineSpacing, "baseline to baseline, in line heights")
        ->type_name("FACTOR")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command
        .add_option("--letter-spacing", options.letterSpacingPx,
                    "added after each character but a line's last (not inside joining scripts)")
        ->type_name("PX")
        ->capture_default_str();
    command
        .add_option("--features", options.features,
                    "OpenType features, comma-separated as HarfBuzz writes them: liga=0,smcp,-kern")
        ->type_name("LIST");
    command.add_option("--language", options.language, "language for shaping, BCP 47: tr, sr, ar")
        ->type_name("TAG");
    command.add_option("--direction", options.direction, "base direction of every paragraph")
        ->check(CLI::IsMember({"auto", "ltr", "rtl"}))
        ->capture_default_str();
}

Velquin::VTextAlign AlignOf(const std::string& name)
{
    if (name == "left") return Velquin::VTextAlign::Left;
    if (name == "right") return Velquin::VTextAlign::Right;
    if (name == "center") return Velquin::VTextAlign::Center;
    if (name == "end") return Velquin::VTextAlign::End;
    if (name == "justify") return Velquin::VTextAlign::Justify;
    // Reached by "start", and by any name not listed above.
    return Velquin::VTextAlign::Start;
}

} // namespace

// Turns the options into the library's style, without the fallback fonts, which OpenAndLayOut adds
// once they are open.
Velquin::VTextStyle StyleOf(const LayoutOptions& options)
{
    Velquin::VTextStyle style;
    // Lengths go from pixels to 26.6 fixed-point units, 64 to the pixel: a width of 200 becomes
    // 12800. Letter spacing is scaled likewise, so -0.5 becomes -32; line spacing is a factor and
    // stays as it is.
    style.maxWidth = static_cast<float>(options.widthPx * 64.0);
    style.align = AlignOf(options.align);
    style.lineSpacing = static_cast<float>(options.lineSpacing);
    style.letterSpacing = static_cast<float>(options.letterSpacingPx * 64.0);
    style.features = options.features;
    style.language = options.language;
    style.direction = options.direction == "ltr"   ? Velquin::VTextDirection::LeftToRight
                      : options.direction == "rtl" ? Velquin::VTextDirection::RightToLeft
                                                   : Velquin::VTextDirection::Auto;
    return style;
}

void AddTextOptions(CLI::App& command, TextOptions& options)
{
    AddFontOptions(command, options.font, kEveryFontOption);
    command.add_option("--text", options.text, "the text, UTF-8; a line feed starts a new line")
        ->capture_default_str();
    AddLayoutOptions(command, options.layout);
    AddFallbackOption(command, options.fallbacks);
}

// Each use of the option takes exactly one value, so that it does not swallow later arguments, and
// take_all keeps the values of repeated uses in their order.
CLI::Option* AddFallbackOption(CLI::App& command, std::vector<std::string>& fallbacks)
{
    return command
        .add_option("--fallback", fallbacks,
                    "a font for the characters --font lacks (a file or an installed font's name), "
                    "tried in the order given; auto: the installed fonts fontconfig finds for them")
        ->type_name("FONT")
        ->expected(1)
        ->take_all();
}

// The path must hold its default before this call, which captures it for the help text.
void AddOutputOption(CLI::App& command, std::string& path)
{
    command.add_option("-o,--output", path, "file to write, - for standard output")
        ->type_name("PATH")
        ->capture_default_str();
}

// Checks the text and splits it into what is laid out and the control characters left out. Bad
// UTF-8 and empty text are usage errors.
PreparedText PrepareText(const std::string& utf8)
{
    std::u32string text;
    try {
        text = DecodeUtf8(utf8);
    } catch (const InvalidUtf8& error) {
        throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what() + " at byte " +
                                        std::to_string(error.byteOffset));
    }
    // Tests the text as given: one made up of control characters alone passes and ends up with an
    // empty utf8.
    if (text.empty()) {
        throw ToolError(kExitUsage, "--text is empty: there is nothing to draw");
    }
    PreparedText prepared;
    // Counts what was given, including the characters left out below.
    prepared.characterCount = text.size();
    std::u32string kept;
    for (char32_t c : text) {
        // The ranges U+0000 to U+001F and U+007F to U+009F; U+00A0, the no-break space, is kept.
        // Tab, line feed and carriage return go through to the layout.
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (control && c != U'\t' && c != U'\n' && c != U'\r') {
            prepared.leftOut.push_back(c);
            continue;
        }
        kept.push_back(c);
    }
    // Glyph clusters are byte offsets into this string, not into the option's text. For 'a',
    // U+0001, 'b' the b is at byte 1 here, though at byte 2 in the original, so lookups with
    // CharacterAt must use this one.
    prepared.utf8 = EncodeUtf8(kept);
    return prepared;
}

void PreparedText::ReportLeftOut(CharacterFailures& failures) const
{
    for (char32_t c : leftOut) {
        failures.Report(c, "a control character, which the layout does not handle");
    }
}

// Decodes the one character that starts at byte offset cluster. Gives 0 at or past the end of the
// text, and U+FFFD when the bytes there are not a valid sequence, so callers can use it in
// messages without handling an error.
char32_t CharacterAt(const std::string& utf8, std::size_t cluster)
{
    std::size_t length = 1;
    if (cluster < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[cluster]);
        // The lead byte tells the length: 0xE2, as in the euro sign, means 3 bytes. A continuation
        // byte, from an offset inside a character, gets length 1, which DecodeUtf8 refuses.
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    try {
        // The offset is limited because substr throws when it lies beyond the end.
        const std::u32string decoded = DecodeUtf8(utf8.substr(std::min(cluster, utf8.size()), length));
        return decoded.empty() ? 0 : decoded[0];
    } catch (const InvalidUtf8&) {
        return 0xFFFD;
    }
}

namespace {

// The characters of the text that the font shows with its missing glyph.
std::u32string Lacking(Velquin::VFontFT& font, const std::string& utf8)
{
    std::u32string lacking;
    for (const Velquin::VLaidOutGlyph& glyph : font.LayOutText(utf8).glyphs) {
        const char32_t c = CharacterAt(utf8, glyph.cluster);
        // Glyph 0 is the font's missing glyph. Each character is listed once, in the order of the
        // laid-out glyphs.
        if (glyph.glyphIndex == 0 && lacking.find(c) == std::u32string::npos) lacking.push_back(c);
    }
    return lacking;
}

} // namespace

// Works in two passes: the names become a list of wanted fonts, "auto" growing into as many as are
// found in its place, and then these are opened in order without repeats. The order matters, as it
// is the order in which the fonts are tried.
std::vector<OpenedFont> OpenFallbacks(Velquin::VFontLibraryFT& library, const std::vector<std::string>& names,
                                      int sizePx, const OpenedFont& font, const std::string& utf8)
{
    std::vector<FontOptions> wanted;
    for (const std::string& fallback : names) {
        FontOptions each;
        each.sizePx = sizePx;
        each.nearestSize = true; // a colour emoji font has one strike
        if (fallback != "auto") {
            each.fontPath = fallback;
            wanted.push_back(each);
            continue;
        }
        // Asks for the characters the main font lacks; fallbacks named before "auto" are not taken
        // into account.
        const std::vector<FontChoice> found = FontsCovering(Lacking(*font.font, utf8));
        for (const FontChoice& choice : found) {
            each.fontPath = choice.path;
            each.faceIndex = choice.faceIndex;
            each.faceGiven = true;
            wanted.push_back(each);
        }
        std::cerr << "vfont: --fallback auto: " << found.size() << (found.size() == 1 ? " font" : " fonts");
        // Comparing addresses picks out the first entry, giving "2 fonts: a.ttf, b.ttf".
        for (const FontChoice& choice : found) std::cerr << (&choice == &found[0] ? ": " : ", ") << choice.path;
        std::cerr << "\n";
    }
    std::vector<OpenedFont> fallbacks;
    for (const FontOptions& each : wanted) {
        // Path and face must both match for a font to be passed over, so two faces of one
        // collection count as different fonts. The main font is passed over by the same test.
        const bool known = std::any_of(fallbacks.begin(), fallbacks.end(), [&](const OpenedFont& open) {
            return open.path == each.fontPath && open.metrics.faceIndex == each.faceIndex;
        });
        if (known || (each.fontPath == font.path && each.faceIndex == font.metrics.faceIndex)) continue;
        fallbacks.push_back(OpenFont(library, each));
    }
    return fallbacks;
}

// The shared start of the commands that lay text out. The text is checked first, so bad input is
// refused before a font is opened.
LaidOutText OpenAndLayOut(const TextOptions& options, CharacterFailures& failures)
{
    LaidOutText laidOut;
    laidOut.text = PrepareText(options.text);
    // The fonts keep the library's FreeType instance alive past this scope.
    Velquin::VFontLibraryFT library;
    laidOut.opened = OpenFont(library, options.font);
    laidOut.fallbacks = OpenFallbacks(library, options.fallbacks, options.font.sizePx, laidOut.opened,
                                      laidOut.text.utf8);
    // Comes after the fonts are open, so a font error thrown above is not preceded by reports on
    // single characters.
    laidOut.text.ReportLeftOut(failures);
    Velquin::VTextStyle style = StyleOf(options.layout);
    for (const OpenedFont& fallback : laidOut.fallbacks) style.fallbacks.push_back(fallback.font);
    try {
        laidOut.layout = laidOut.opened.font->LayOutText(laidOut.text.utf8, style);
    } catch (const std::invalid_argument& error) {
        // The text is UTF-8 by now: what is refused is the style.
        throw ToolError(kExitUsage, std::string("cannot lay the text out so: ") + error.what());
    }
    return laidOut;
}

} // namespace vfont
