#ifndef VFONT_COMMANDS_H
#define VFONT_COMMANDS_H

#include <cstddef>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace vfont {

// A subcommand as main runs it: its CLI11 command, which parsing marks when
// it is the one given, and its run, which returns the exit code or throws
// ToolError. The options that parsing fills in belong to run.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

// Each adds its subcommand to app with the subcommand's own options (see
// TextAndFont.h for the groups they share).
Command AddRenderCommand(CLI::App& app);
Command AddMeshCommand(CLI::App& app);
Command AddListCommand(CLI::App& app);
Command AddInfoCommand(CLI::App& app);
Command AddAtlasCommand(CLI::App& app);

// Collects the characters a command could not draw: each is reported on
// stderr at once, and Finish says at the end how many were left out.
class CharacterFailures {
public:
    // verb and participle: "render" and "rendered", "mesh" and "meshed".
    CharacterFailures(const char* verb, const char* participle)
        : verb(verb), participle(participle)
    {
    }
    void Report(char32_t character, const std::string& reason);
    // Prints the summary line when any character failed; returns the exit
    // code: kExitSomeCharacters then, else kExitOk.
    int Finish(std::size_t characterCount, const std::string& outputPath) const;

private:
    const char* verb;
    const char* participle;
    std::size_t count = 0;
};

} // namespace vfont

#endif
