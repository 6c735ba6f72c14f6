/*
 * Runs the vfont executable as a child process and reads back what it leaves behind, so that tests
 * can judge it from outside. RunTool sends the child's two output streams to files in a
 * TemporaryFolder of its own and turns them into strings with ReadFile once the child has ended.
 * DecodePng, ParseObj and CheckXml then examine files the tool wrote; a malformed file comes back
 * as an error text, so callers look at that before they use the pixels, vertices or counts.
 */
#include "ToolRunner.h"

#include <expat.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace VelquinTest {

namespace fs = std::filesystem;

ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    // Kept apart from workingFolder, so the captured streams do not show up when a test lists what
    // the tool wrote.
    TemporaryFolder capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";

    std::vector<std::string> argv{VFONT_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Points into argv's strings, so argv must not change until the spawn is done.
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the capture files are opened before the change of
    // folder, so a relative path to them still starts from this process's folder.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = 0;
    ToolResult result;
    // Returns an error number instead of setting errno, hence strerror(spawned) below.
    const int spawned =
        posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = std::string("posix_spawn failed: ") + std::strerror(spawned);
        return result;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the six X's in place, so it needs this writable copy.
    std::string pattern = (fs::temp_directory_path() / "vfont-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // Takes the failure that remove_all would otherwise throw; an exception leaving a destructor
    // ends the program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::vector<std::string> TemporaryFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order; sorted names can be compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

DecodedPng DecodePng(const std::string& path)
{
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        decoded.error = image.message;
        return decoded;
    }
    // Must be read before the next line replaces the file's own format.
    decoded.storedChannels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(image.format));
    image.format = PNG_FORMAT_RGBA;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE goes by the format just set: 64 x 72 pixels take 64 * 72 * 4 = 18432 bytes.
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        decoded.error = image.message;
        png_image_free(&image);
        return decoded;
    }
    decoded.ok = true;
    return decoded;
}

ParsedObj ParseObj(const std::string& path)
{
    ParsedObj obj;
    std::istringstream lines(ReadFile(path));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        if (kind == "o") {
            ++obj.objects;
            // The number of vertices so far is the index of the object's first one: after an A of
            // 12 vertices the next object starts at 12.
            obj.objectStarts.push_back(obj.x.size());
        } else if (kind == "v") {
            float x, y, z;
            if (!(words >> x >> y >> z)) {
                obj.error = "bad vertex on line " + std::to_string(number);
                return obj;
            }
            obj.x.push_back(x);
            obj.y.push_back(y);
            obj.z.push_back(z);
        } else if (kind == "f") {
            std::vector<long> indices;
            long index;
            while (words >> index) indices.push_back(index);
            // Reading stops at the first word that is no number; eof tells the line's end from
            // leftovers, so "1 2 3 x" is refused.
            if (indices.size() != 3 || !words.eof()) {
                obj.error = "face that is not three indices on line " + std::to_string(number);
                return obj;
            }
            for (long k : indices) {
                // Faces may refer only to vertices already read; OBJ's relative negative indices
                // are refused too.
                if (k < 1 || k > static_cast<long>(obj.x.size())) {
                    obj.error = "face index " + std::to_string(k) + " out of range on line " +
                                std::to_string(number);
                    return obj;
                }
                obj.faces.push_back(static_cast<std::uint32_t>(k - 1));
            }
        } else {
            obj.error = "unknown statement " + kind + " on line " + std::to_string(number);
            return obj;
        }
    }
    obj.ok = true;
    return obj;
}

namespace {

struct XmlState {
    std::string root;
    int elements = 0;
};

void OnStart(void* data, const XML_Char* name, const XML_Char**)
{
    auto* state = static_cast<XmlState*>(data);
    if (state->elements++ == 0) state->root = name;
}

void OnEnd(void*, const XML_Char*) {}

} // namespace

std::string CheckXml(const std::string& path, std::string& rootName, int& elementCount)
{
    const std::string text = ReadFile(path);
    XML_Parser parser = XML_ParserCreate(nullptr);
    XmlState state;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    std::string error;
    // The final 1 says that no more text follows, so an empty file or an unclosed root is an
    // error.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        // The line number comes from the parser, so it is taken before XML_ParserFree.
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    rootName = state.root;
    elementCount = state.elements;
    return error;
}

} // namespace VelquinTest
