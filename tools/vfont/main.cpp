// vfont: renders text to PNG, meshes it to OBJ, glTF or SVG, lists the
// installed fonts and describes a font file, all through VelquinFont. This
// file holds the command line: each subcommand's options, then its Run
// function (Commands.h).

#include "AtlasCommand.h"
#include "Commands.h"

#include "DefaultFont.h"
#include "ToolError.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A whole number from low to high, told apart from text that is no number.
CLI::Validator WholeNumber(int low, int high)
{
    // CLI11 takes an empty string from a validator as acceptance and any other string as the error
    // message. The bounds are captured by value because the validator runs during parsing, long
    // after this call has returned.
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            std::size_t used = 0;
            long value = 0;
            try {
                // std::stol stops at the first character that cannot continue the number and
                // stores how many it read in used. "12px" therefore gives 12 without an exception,
                // with used at 2.
                value = std::stol(text, &used);
            } catch (const std::out_of_range&) {
                // A number too large for long is still a number, so it gets the range message.
                // This handler has to come before the one for std::exception, the base class,
                // which would otherwise call it "not a number".
                return text + ": not in " + std::to_string(low) + " to " + std::to_string(high);
            } catch (const std::exception&) {
                return text + ": not a number";
            }
            // Refuses trailing text: "1.5" reads as 1 with used at 1, but the text has 3
            // characters.
            if (used != text.size()) return text + ": not a whole number";
            if (value < low || value > high) {
                return text + ": not in " + std::to_string(low) + " to " + std::to_string(high);
            }
            return std::string();
        },
        "", "");
}

// Binds the options to the fields of the caller's struct, so that struct has to outlive the parse.
// The caller sets sizePx first, because capture_default_str records the value held at this moment
// for the help text. With drawing false, --nearest-size is left out.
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

// Shared by render and mesh. As with the font options, text and output need their defaults before
// this call, or the help shows the wrong ones.
void AddTextOptions(CLI::App& command, vfont::TextOptions& options)
{
    AddFontOptions(command, options);
    command.add_option("--text", options.text, "the text, UTF-8; a line feed starts a new line")
        ->capture_default_str();
    command.add_option("-o,--output", options.output, "file to write, - for standard output")
        ->type_name("PATH")
        ->capture_default_str();
}

// CLI11 check of an option in pixels: a finite number above 0 that a float holds.
std::string PositivePixels(const std::string& value)
{
    char* end = nullptr;
    const double pixels = std::strtod(value.c_str(), &end);
    // end still at the start means nothing was read, and anything left at end is trailing text
    // such as the "px" of "3px". isfinite refuses "inf", "nan" and values that overflow a double;
    // the last bound refuses those a double holds but a float does not, such as 1e39.
    return end != value.c_str() && *end == '\0' && std::isfinite(pixels) && pixels > 0.0 &&
                   pixels <= std::numeric_limits<float>::max()
               ? std::string()
               : "needs a positive number of pixels, not " + value;
}

// Declares the subcommands, checks the first word by hand, parses, refuses empty paths and then
// runs the chosen command, whose result becomes the exit code. Usage errors found here return
// kExitUsage directly; exceptions from a command pass through to main.
int Run(int argc, char** argv)
{
    CLI::App app{"Renders and meshes text with VelquinFont, lists installed fonts, describes "
                 "a font file.",
                 "vfont"};
    app.set_version_flag("--version", VFONT_VERSION);
    // Exactly one subcommand has to be given, which is why the last return below needs no test of
    // its own.
    app.require_subcommand(1);

    // CLI11 writes parsed values straight into these locals, so they stay in scope until the
    // command has run.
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
    // PositivePixels refuses 0, so "--depth 0" is a usage error.
    meshCommand
        ->add_option("--depth", mesh.depth,
                     "extrude each character to a closed solid this deep, with normals (.obj, .glb)")
        ->type_name("PX")
        ->check(PositivePixels);
    meshCommand
        ->add_option("--tolerance", mesh.tolerance,
                     "flatten curves to within this distance of the glyph (below 1/64 counts as 1/64)")
        ->type_name("PX")
        ->check(PositivePixels)
        ->capture_default_str();
    meshCommand->add_flag("--control-points", mesh.controlPoints,
                          "take the font's outline as it is, control points as corners "
                          "(the library's Decompose), instead of smooth curves");

    bool json = false;
    CLI::App* listCommand =
        app.add_subcommand("list", "the installed fonts, one per line: key, a tab, path");
    listCommand->add_flag("--json", json, "print a JSON array of {key, path} instead");

    vfont::FontOptions info;
    info.sizePx = vfont::kDefaultSize;
    CLI::App* infoCommand =
        app.add_subcommand("info", "describe a face of a font file and its metrics at a size");
    AddFontOptions(*infoCommand, info, false); // a bitmap font is shown at its nearest size

    vfont::AtlasOptions atlas;
    CLI::App* atlasCommand = vfont::AddAtlasCommand(app, atlas);

    // Without this, CLI11 takes an unknown first word for a stray argument and
    // only says that a subcommand is missing.
    const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
    // A first word with a leading dash is left to the next check. An empty first argument has '\0'
    // there, so it is reported here as an unknown subcommand.
    if (argc >= 2 && argv[1][0] != '-' &&
        std::none_of(commands.begin(), commands.end(),
                     [&](CLI::App* command) { return command->check_name(argv[1]); })) {
        std::cerr << "vfont: unknown subcommand '" << argv[1]
                  << "': use render, mesh, atlas, list or info (see vfont --help)\n";
        return vfont::kExitUsage;
    }
    // Empty only when no argument was given at all; parse then reports the missing subcommand.
    const std::string first = argc >= 2 ? argv[1] : "";
    // The three names let through are the options the top level itself has. "vfont --size 20
    // render" stops here and is told about the order, since --size belongs to the subcommands.
    if (!first.empty() && first[0] == '-' && first != "-h" && first != "--help" &&
        first != "--version") {
        std::cerr << "vfont: unknown option '" << first
                  << "': options follow the subcommand (see vfont --help)\n";
        return vfont::kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for help and version requests, with exit code 0; app.exit prints the
        // requested text and returns that code.
        if (error.get_exit_code() == 0) { // --help, --version
            return app.exit(error);
        }
        // CLI11's own error codes are dropped, so each bad command line ends with kExitUsage.
        std::cerr << "vfont: " << error.what() << " (see vfont --help)\n";
        return vfont::kExitUsage;
    }

    // An empty value would otherwise read as "not given" and pick a default.
    for (CLI::App* command : {renderCommand, meshCommand, infoCommand, atlasCommand}) {
        // An App converts to true only if it was parsed, so this skips the subcommands not chosen.
        // list is not in the loop because it has neither option.
        if (!*command) continue;
        for (const char* name : {"--font", "--output"}) {
            // Gives null where a subcommand lacks the option, as info lacks --output; get_option
            // would throw. A path given with -o is found too, being the same option as --output.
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
    return vfont::RunInfo(info);
}

} // namespace

int main(int argc, char** argv)
{
    // ToolError and std::bad_alloc derive from std::exception, so their handlers come first.
    // ToolError alone carries its own exit code; the others fall through to kExitFailure.
    try {
        return Run(argc, argv);
    } catch (const vfont::ToolError& error) {
        std::cerr << "vfont: " << error.what() << "\n";
        return error.exitCode;
    } catch (const std::bad_alloc&) {
        std::cerr << "vfont: out of memory\n";
    } catch (const std::exception& error) {
        // Reached by standard exceptions that are not a ToolError, such as InvalidUtf8 from
        // DecodeUtf8 if no command catches it.
        std::cerr << "vfont: " << error.what() << "\n";
    } catch (const std::wstring&) {
        // The library throws a bare std::wstring when an outline cannot be taken (see
        // OutlineOfGlyph). It is no std::exception, so without this handler it would end the
        // program through std::terminate.
        std::cerr << "vfont: a glyph's outline could not be read\n";
    }
    return vfont::kExitFailure;
}
