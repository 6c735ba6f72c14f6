// vfont: renders text to PNG, meshes it to OBJ, glTF or SVG, packs glyphs
// into atlases, lists the installed fonts and describes a font file, all
// through VelquinFont. This file holds the command line as a whole; each
// subcommand registers its options and runs in its own file (Commands.h).

#include "Commands.h"

#include "ToolError.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Without this, CLI11 takes an unknown first word for a stray argument and
// only says that a subcommand is missing. False, the error printed, for a
// first word that is neither a subcommand nor an option vfont itself takes.
bool FirstWordIsKnown(const CLI::App& app, int argc, char** argv)
{
    const std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
    if (argc >= 2 && argv[1][0] != '-' &&
        std::none_of(commands.begin(), commands.end(),
                     [&](const CLI::App* command) { return command->check_name(argv[1]); })) {
        std::cerr << "vfont: unknown subcommand '" << argv[1]
                  << "': use render, mesh, atlas, list or info (see vfont --help)\n";
        return false;
    }
    const std::string first = argc >= 2 ? argv[1] : "";
    if (!first.empty() && first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
        std::cerr << "vfont: unknown option '" << first
                  << "': options follow the subcommand (see vfont --help)\n";
        return false;
    }
    return true;
}

// An empty value would otherwise read as "not given" and pick a default.
bool PathsAreGiven(const CLI::App& command)
{
    for (const char* name : {"--font", "--output"}) {
        const CLI::Option* option = command.get_option_no_throw(name);
        if (option != nullptr && option->count() > 0 && option->as<std::string>().empty()) {
            std::cerr << "vfont: " << name << " needs a path, not an empty text\n";
            return false;
        }
    }
    return true;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Renders and meshes text with VelquinFont, lists installed fonts, describes "
                 "a font file.",
                 "vfont"};
    app.set_version_flag("--version", VFONT_VERSION);
    app.require_subcommand(1);
    // In the order --help lists them.
    const std::vector<vfont::Command> commands{vfont::AddRenderCommand(app), vfont::AddMeshCommand(app),
                                               vfont::AddListCommand(app), vfont::AddInfoCommand(app),
                                               vfont::AddAtlasCommand(app)};

    if (!FirstWordIsKnown(app, argc, argv)) return vfont::kExitUsage;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) { // --help, --version
            return app.exit(error);
        }
        std::cerr << "vfont: " << error.what() << " (see vfont --help)\n";
        return vfont::kExitUsage;
    }
    for (const vfont::Command& command : commands) {
        if (!*command.app) continue;
        return PathsAreGiven(*command.app) ? command.run() : vfont::kExitUsage;
    }
    return vfont::kExitUsage; // not reached: parsing requires one subcommand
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
