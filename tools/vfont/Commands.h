#ifndef VFONT_COMMANDS_H
#define VFONT_COMMANDS_H

#include <cstddef>
#include <string>

namespace vfont {

// What render, mesh and info share. An empty fontPath means the default font.
struct FontOptions {
    std::string fontPath;
    int faceIndex = 0;
    int sizePx = 0;
    bool nearestSize = false; // a bitmap font lacking sizePx uses its nearest strike
};

// What render and mesh share.
struct TextOptions : FontOptions {
    std::string text;   // UTF-8, decoded strictly
    std::string output; // path of the file to write, "-" for standard output
};

struct MeshOptions : TextOptions {
    float depth = 0.0f; // pixels: above 0, a solid of this depth; 0, the flat mesh
};

struct RenderOptions : TextOptions {
    std::string color;      // of the ink
    std::string background; // behind it
};

class CharacterFailures;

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

// Each returns the exit code, or throws ToolError.
int RunRender(const RenderOptions& options);
int RunMesh(const MeshOptions& options);
int RunList(bool json);
int RunInfo(const FontOptions& options);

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
