// vfont: renders a line of text to PNG, meshes it to OBJ or SVG, lists the
// installed fonts and describes a font file, all through VelquinFont.

#include "AtlasCommand.h"
#include "Commands.h"

#include "DefaultFont.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontLibraryFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vfont {

std::u32string DecodeText(const std::string& utf8)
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
    return text;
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

void AddTextOptions(CLI::App& command, vfont::TextOptions& options)
{
    command.add_option("--font", options.fontPath,
                       "font file (default: DejaVu Sans or another common sans-serif font, "
                       "else the fallback font shipped with vfont)")
        ->type_name("PATH");
    command.add_option("--size", options.sizePx, "pixel size")
        ->type_name("PX")
        ->check(CLI::Range(1, vfont::kMaximumSize))
        ->capture_default_str();
    command.add_option("--text", options.text, "the text, UTF-8")->capture_default_str();
    command.add_option("-o,--output", options.output, "file to write")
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
        app.add_subcommand("render", "lay the text out on one baseline and write a PNG");
    AddTextOptions(*renderCommand, render);
    renderCommand->add_option("--color", render.color, "ink: #RRGGBB, #RRGGBBAA or a name")
        ->type_name("COLOR")
        ->capture_default_str();
    renderCommand
        ->add_option("--background", render.background,
                     "behind the ink: #RRGGBB, #RRGGBBAA, white, black or transparent")
        ->type_name("COLOR")
        ->capture_default_str();

    vfont::TextOptions mesh;
    mesh.sizePx = vfont::kDefaultSize;
    mesh.text = vfont::kDefaultText;
    mesh.output = "vfont-mesh.svg";
    CLI::App* meshCommand = app.add_subcommand(
        "mesh", "triangulate each character; write OBJ (pixels, y up) or SVG, by -o's extension");
    AddTextOptions(*meshCommand, mesh);

    bool json = false;
    CLI::App* listCommand =
        app.add_subcommand("list", "the installed fonts, one per line: key, a tab, path");
    listCommand->add_flag("--json", json, "print a JSON array of {key, path} instead");

    std::string infoFont;
    CLI::App* infoCommand = app.add_subcommand("info", "describe a font file's first face");
    infoCommand->add_option("--font", infoFont, "font file (default: as for render)")
        ->type_name("PATH");

    vfont::AtlasOptions atlas;
    CLI::App* atlasCommand = vfont::AddAtlasCommand(app, atlas);

    // Without this, CLI11 takes an unknown first word for a stray argument and
    // only says that a subcommand is missing.
    const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
    if (argc >= 2 && argv[1][0] != '-' &&
        std::none_of(commands.begin(), commands.end(),
                     [&](CLI::App* command) { return command->check_name(argv[1]); })) {
        std::cerr << "vfont: unknown subcommand '" << argv[1]
                  << "': use render, mesh, atlas, list or info (see vfont --help)\n";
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
    for (CLI::App* command : {renderCommand, meshCommand, infoCommand, atlasCommand}) {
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
    if (*atlasCommand) return vfont::RunAtlas(atlas);
    return vfont::RunInfo(infoFont);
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
