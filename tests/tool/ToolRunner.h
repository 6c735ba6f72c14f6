#ifndef VELQUIN_TESTS_TOOLRUNNER_H
#define VELQUIN_TESTS_TOOLRUNNER_H

#include <cstdint>
#include <string>
#include <vector>

namespace VelquinTest {

struct ToolResult {
    int exitCode = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs the vfont executable with the arguments, in the given working folder,
// and waits for it.
ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& workingFolder);

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);

// A decoded PNG: its stored channel count (2 gray+alpha, 4 RGBA) and its
// pixels as RGBA, top row first.
struct DecodedPng {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int storedChannels = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* At(int x, int y) const { return &rgba[4 * (std::size_t(y) * width + x)]; }
};
DecodedPng DecodePng(const std::string& path);

// Opaque and near black: ink in a black-on-white image.
inline bool IsInk(const DecodedPng& png, int x, int y)
{
    const std::uint8_t* p = png.At(x, y);
    return p[3] == 255 && p[0] < 64 && p[1] < 64 && p[2] < 64;
}

// Opaque white.
inline bool IsPaper(const DecodedPng& png, int x, int y)
{
    const std::uint8_t* p = png.At(x, y);
    return p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// A Wavefront OBJ with triangle faces; indices made 0-based.
struct ParsedObj {
    bool ok = false;
    std::string error;
    std::vector<float> x, y, z;
    std::vector<std::uint32_t> faces; // three per triangle
    int objects = 0;
    std::vector<std::size_t> objectStarts; // each object's first vertex, into x, y, z
};
ParsedObj ParseObj(const std::string& path);

// Parses the file as XML with expat. Returns an empty string when it is
// well-formed, else the parser's message; rootName receives the root element.
std::string CheckXml(const std::string& path, std::string& rootName, int& elementCount);

} // namespace VelquinTest

#endif
