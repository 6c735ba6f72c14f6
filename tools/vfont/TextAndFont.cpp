// The font and text option groups, the one way a command's font is created,
// and the prologue of the commands that lay text out.

#include "TextAndFont.h"

#include "Commands.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vfont {

CLI::Validator WholeNumber(int low, int high)
{
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            std::size_t used = 0;
            long value = 0;
            try {
                value = std::stol(text, &used);
            } catch (const std::out_of_range&) {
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

void AddFontOptions(CLI::App& command, FontOptions& options, FontOptionSet set)
{
    command
        .add_option("--font", options.fontPath,
                    "font file (default: DejaVu Sans or another common sans-serif font, "
                    "else the fallback font shipped with vfont)")
        ->type_name("PATH");
    if (set.face) {
        command.add_option("--face", options.faceIndex, "face of a collection (.ttc), from 0")
            ->type_name("N")
            ->check(WholeNumber(0, 65535))
            ->capture_default_str();
    }
    command.add_option("--size", options.sizePx, "pixel size")
        ->type_name("PX")
        ->check(WholeNumber(1, kMaximumSize))
        ->capture_default_str();
    if (set.nearestSize) {
        command.add_flag("--nearest-size", options.nearestSize,
                         "a bitmap font without that size uses its nearest one");
    }
}

std::string FontFile(Velquin::VFontLibraryFT& library, const FontOptions& options)
{
    return options.fontPath.empty() ? DefaultFontPath(library) : options.fontPath;
}

std::shared_ptr<Velquin::VFontFT> CreateFont(Velquin::VFontLibraryFT& library, const std::string& path,
                                             const FontOptions& options)
{
    return library.CreateFontFT(path.c_str(), options.faceIndex, 0, options.sizePx);
}

void AddTextOptions(CLI::App& command, TextOptions& options)
{
    AddFontOptions(command, options.font, kEveryFontOption);
    command.add_option("--text", options.text, "the text, UTF-8; a line feed starts a new line")
        ->capture_default_str();
}

void AddOutputOption(CLI::App& command, std::string& path)
{
    command.add_option("-o,--output", path, "file to write, - for standard output")
        ->type_name("PATH")
        ->capture_default_str();
}

PreparedText PrepareText(const std::string& utf8)
{
    std::u32string text;
    try {
        text = DecodeUtf8(utf8);
    } catch (const InvalidUtf8& error) {
        throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what() + " at byte " +
                                        std::to_string(error.byteOffset));
    }
    if (text.empty()) {
        throw ToolError(kExitUsage, "--text is empty: there is nothing to draw");
    }
    PreparedText prepared;
    prepared.characterCount = text.size();
    std::u32string kept;
    for (char32_t c : text) {
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (control && c != U'\t' && c != U'\n' && c != U'\r') {
            prepared.leftOut.push_back(c);
            continue;
        }
        kept.push_back(c);
    }
    prepared.utf8 = EncodeUtf8(kept);
    return prepared;
}

void PreparedText::ReportLeftOut(CharacterFailures& failures) const
{
    for (char32_t c : leftOut) {
        failures.Report(c, "a control character, which the layout does not handle");
    }
}

char32_t CharacterAt(const std::string& utf8, std::size_t cluster)
{
    std::size_t length = 1;
    if (cluster < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[cluster]);
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    try {
        const std::u32string decoded = DecodeUtf8(utf8.substr(std::min(cluster, utf8.size()), length));
        return decoded.empty() ? 0 : decoded[0];
    } catch (const InvalidUtf8&) {
        return 0xFFFD;
    }
}

LaidOutText OpenAndLayOut(const TextOptions& options, CharacterFailures& failures)
{
    LaidOutText laidOut;
    laidOut.text = PrepareText(options.text);
    // The font keeps the library's FreeType instance alive past this scope.
    Velquin::VFontLibraryFT library;
    laidOut.opened = OpenFont(library, options.font);
    laidOut.text.ReportLeftOut(failures);
    laidOut.layout = laidOut.opened.font->LayOutText(laidOut.text.utf8);
    return laidOut;
}

} // namespace vfont
