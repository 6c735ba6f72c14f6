#ifndef VFONT_COMMANDS_H
#define VFONT_COMMANDS_H

#include <cstddef>
#include <string>

namespace vfont {

// What render and mesh share. An empty fontPath means the default font.
struct TextOptions {
    std::string fontPath;
    int sizePx = 0;
    std::string text;   // UTF-8, decoded strictly
    std::string output; // path of the file to write
};

struct MeshOptions : TextOptions {
    float depth = 0.0f; // pixels: above 0, a solid of this depth; 0, the flat mesh
};

struct RenderOptions : TextOptions {
    std::string color;      // of the ink
    std::string background; // behind it
};

// The --text option decoded. Throws ToolError (kExitUsage) for invalid UTF-8
// and for an empty text.
std::u32string DecodeText(const std::string& utf8);

// Each returns the exit code, or throws ToolError.
int RunRender(const RenderOptions& options);
int RunMesh(const MeshOptions& options);
int RunList(bool json);
int RunInfo(const std::string& fontPath);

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
