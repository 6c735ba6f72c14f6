// vfont: renders a line of text to PNG, meshes it to OBJ or SVG, lists the
// installed fonts and describes a font file, all through VelquinFont.

#include "Commands.h"

#include "DefaultFont.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontLibraryFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vfont {

PreparedText PrepareText(const std::string& utf8)
{
    std::u32string text;
    try {
        text = DecodeUtf8(utf8);
    } catch (const InvalidUtf8& error) {
        throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what() +
                                        " at byte " + std::to_string(error.byteOffset));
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

void CharacterFailures::Report(char32_t character, const std::string& reason)
{
    ++count;
    std::cerr << "vfont: cannot " << verb << " " << DescribeCharacter(character) << ": " << reason
              << "\n";
}

int CharacterFailures::Finish(std::size_t characterCount, const std::string& outputPath) const
{
    if (count == 0) {
        return kExitOk;
    }
    std::cerr << "vfont: " << count << " of " << characterCount << " characters could not be "
              << participle << "; " << outputPath << " was written without them\n";
    return kExitSomeCharacters;
}

namespace {

// A JSON string. Text that is not UTF-8 (a system code page) has its high
// bytes taken as Latin-1, so the output stays valid JSON.
std::string JsonString(const std::string& text)
{
    std::u32string characters;
    try {
        characters = DecodeUtf8(text);
    } catch (const InvalidUtf8&) {
        characters.clear();
        for (char c : text) characters.push_back(static_cast<unsigned char>(c));
    }
    std::string json = "\"";
    for (char32_t c : characters) {
        if (c == U'"' || c == U'\\') {
            json.push_back('\\');
            json.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            json += EncodeUtf8(std::u32string(1, c));
        }
    }
    return json + "\"";
}

} // namespace

int RunList(bool json)
{
    std::unordered_map<std::string, std::string> fonts;
    if (!Velquin::VFontLibraryFT::ListSystemFonts(fonts)) {
        throw ToolError(kExitFailure, "cannot read the list of installed fonts");
    }
    std::vector<std::pair<std::string, std::string>> sorted(fonts.begin(), fonts.end());
    std::sort(sorted.begin(), sorted.end());
    if (json) {
        std::cout << "[";
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            std::cout << (i == 0 ? "\n" : ",\n") << "  {\"key\": " << JsonString(sorted[i].first)
                      << ", \"path\": " << JsonString(sorted[i].second) << "}";
        }
        std::cout << (sorted.empty() ? "]\n" : "\n]\n");
    } else {
        for (const auto& font : sorted) {
            std::cout << font.first << "\t" << font.second << "\n";
        }
    }
    return kExitOk;
}

} // namespace vfont

namespace {

// A whole number from low to high, told apart from text that is no number.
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

void AddFontOptions(CLI::App& command, vfont::FontOptions& options, bool drawing = true)
{
    command.add_option("--font", options.fontPath,
                       "font file (default: DejaVu Sans or another common sans-serif font, "
                       "else the fallback font shipped with vfont)")
        ->type_name("PATH");
    command.add_option("--face", options.faceIndex, "face of a collection (.ttc), from 0")
        ->type_name("N")
        ->check(WholeNumber(0, 65535))
        ->capture_default_str();
    command.add_option("--size", options.sizePx, "pixel size")
        ->type_name("PX")
        ->check(WholeNumber(1, vfont::kMaximumSize))
        ->capture_default_str();
    if (drawing) {
        command.add_flag("--nearest-size", options.nearestSize,
                         "a bitmap font without that size uses its nearest one");
    }
}

void AddTextOptions(CLI::App& command, vfont::TextOptions& options)
{
    AddFontOptions(command, options);
    command.add_option("--text", options.text, "the text, UTF-8; a line feed starts a new line")
        ->capture_default_str();
    command.add_option("-o,--output", options.output, "file to write, - for standard output")
        ->type_name("PATH")
        ->capture_default_str();
}

int Run(int argc, char** argv)
{
    CLI::App app{"Renders and meshes text with VelquinFont, lists installed fonts, describes "
                 "a font file.",
                 "vfont"};
    app.set_version_flag("--version", VFONT_VERSION);
    app.require_subcommand(1);

    vfont::RenderOptions render;
    render.sizePx = vfont::kDefaultSize;
    render.text = vfont::kDefaultText;
    render.output = "vfont.png";
    render.color = "black";
    render.background = "white";
    CLI::App* renderCommand =
        app.add_subcommand("render", "lay the text out and write a PNG");
    AddTextOptions(*renderCommand, render);
    renderCommand->add_option("--color", render.color, "ink: #RRGGBB, #RRGGBBAA or a CSS colour name")
        ->type_name("COLOR")
        ->capture_default_str();
    renderCommand
        ->add_option("--background", render.background,
                     "behind the ink: #RRGGBB, #RRGGBBAA, a CSS colour name or transparent")
        ->type_name("COLOR")
        ->capture_default_str();

    vfont::MeshOptions mesh;
    mesh.sizePx = vfont::kDefaultSize;
    mesh.text = vfont::kDefaultText;
    mesh.output = "vfont-mesh.svg";
    CLI::App* meshCommand = app.add_subcommand(
        "mesh", "triangulate each character; write OBJ (pixels, y up), binary glTF (.glb) or SVG, "
                "by -o's extension");
    AddTextOptions(*meshCommand, mesh);
    meshCommand
        ->add_option("--depth", mesh.depth,
                     "extrude each character to a closed solid this deep, with normals (.obj, .glb)")
        ->type_name("PX")
        ->check([](const std::string& value) {
            char* end = nullptr;
            const double depth = std::strtod(value.c_str(), &end);
            return end != value.c_str() && *end == '\0' && std::isfinite(depth) && depth > 0.0 &&
                           depth <= std::numeric_limits<float>::max()
                       ? std::string()
                       : "needs a positive number of pixels, not " + value;
        });

    bool json = false;
    CLI::App* listCommand =
        app.add_subcommand("list", "the installed fonts, one per line: key, a tab, path");
    listCommand->add_flag("--json", json, "print a JSON array of {key, path} instead");

    vfont::FontOptions info;
    info.sizePx = vfont::kDefaultSize;
    CLI::App* infoCommand =
        app.add_subcommand("info", "describe a face of a font file and its metrics at a size");
    AddFontOptions(*infoCommand, info, false); // a bitmap font is shown at its nearest size

    // Without this, CLI11 takes an unknown first word for a stray argument and
    // only says that a subcommand is missing.
    const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
    if (argc >= 2 && argv[1][0] != '-' &&
        std::none_of(commands.begin(), commands.end(),
                     [&](CLI::App* command) { return command->check_name(argv[1]); })) {
        std::cerr << "vfont: unknown subcommand '" << argv[1]
                  << "': use render, mesh, list or info (see vfont --help)\n";
        return vfont::kExitUsage;
    }
    const std::string first = argc >= 2 ? argv[1] : "";
    if (!first.empty() && first[0] == '-' && first != "-h" && first != "--help" &&
        first != "--version") {
        std::cerr << "vfont: unknown option '" << first
                  << "': options follow the subcommand (see vfont --help)\n";
        return vfont::kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) { // --help, --version
            return app.exit(error);
        }
        std::cerr << "vfont: " << error.what() << " (see vfont --help)\n";
        return vfont::kExitUsage;
    }

    // An empty value would otherwise read as "not given" and pick a default.
    for (CLI::App* command : {renderCommand, meshCommand, infoCommand}) {
        if (!*command) continue;
        for (const char* name : {"--font", "--output"}) {
            const CLI::Option* option = command->get_option_no_throw(name);
            if (option != nullptr && option->count() > 0 && option->as<std::string>().empty()) {
                std::cerr << "vfont: " << name << " needs a path, not an empty text\n";
                return vfont::kExitUsage;
            }
        }
    }

    if (*renderCommand) return vfont::RunRender(render);
    if (*meshCommand) return vfont::RunMesh(mesh);
    if (*listCommand) return vfont::RunList(json);
    return vfont::RunInfo(info);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const vfont::ToolError& error) {
        std::cerr << "vfont: " << error.what() << "\n";
        return error.exitCode;
    } catch (const std::bad_alloc&) {
        std::cerr << "vfont: out of memory\n";
    } catch (const std::exception& error) {
        std::cerr << "vfont: " << error.what() << "\n";
    } catch (const std::wstring&) {
        std::cerr << "vfont: a glyph's outline could not be read\n";
    }
    return vfont::kExitFailure;
}
