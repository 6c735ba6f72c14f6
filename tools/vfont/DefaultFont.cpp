/*
 * Opens the font a command works with and builds the wording that describes it in messages.
 * OpenFont turns the options into a path, creates the face, then looks in the metrics to see
 * whether the size was accepted; if not, it moves to a bitmap strike or throws. DefaultFontPath
 * searches the installed fonts and then the fallback files, opening each candidate on trial before
 * choosing it. Nothing is kept between calls: the caller supplies the library, and an OpenedFont
 * carries the font, its metrics and the requested size together.
 */
#include "DefaultFont.h"

#include "TextAndFont.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <unistd.h>
#endif

namespace vfont {

const char* const kDefaultText = "Sphinx of black quartz, judge my vow.";

namespace {

// In order of preference; file names as the common packages install them.
const char* const kPreferredFonts[] = {
    "DejaVuSans.ttf",  "LiberationSans-Regular.ttf", "NotoSans-Regular.ttf",
    "FreeSans.ttf",    "Arial.ttf",                  "SegoeUI.ttf",
    "Roboto-Regular.ttf",
};

// Works byte by byte. The unsigned char parameter matters: a byte above 127 passed to tolower as a
// negative char would be undefined behaviour.
std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file name of a path with either separator, as listed paths may use both.
std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of the running executable, or empty where it cannot be told.
std::string ExecutableFolder()
{
    std::string path;
#if defined(_WIN32)
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // For a path too long for the buffer the call returns the buffer size, so the second test
    // drops a cut-off path.
    if (length > 0 && length < MAX_PATH) path.assign(buffer, length);
#elif defined(__linux__)
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating zero and cuts a long path silently. A completely filled buffer
    // therefore counts as a failure, and the length is passed to assign explicitly.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        path.assign(buffer, static_cast<std::size_t>(length));
    }
#endif
    // When the path is still empty, after a failed call or on another platform, no slash is found
    // and the folder comes back empty.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> FallbackCandidates()
{
    std::vector<std::string> candidates;
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) {
        // Pushed first, so a font beside the executable wins over the installed and source
        // locations. The normalising is purely textual and does not look at the disk.
        candidates.push_back(
            (std::filesystem::path(folder) / VFONT_FALLBACK_BESIDE_EXECUTABLE).lexically_normal().string());
    }
    candidates.push_back(VFONT_FALLBACK_INSTALLED);
    candidates.push_back(VFONT_FALLBACK_SOURCE);
    return candidates;
}

bool Opens(Velquin::VFontLibraryFT& library, const std::string& path)
{
    return library.CreateFontFT(path.c_str(), 0, kDefaultSize) != nullptr;
}

} // namespace

std::string DefaultFontPath(Velquin::VFontLibraryFT& library)
{
    std::unordered_map<std::string, std::string> installed;
    if (Velquin::VFontLibraryFT::ListSystemFonts(installed)) {
        // By file name, case aside; several copies of one file are taken in
        // path order so that the choice does not depend on the map's order.
        std::unordered_map<std::string, std::vector<std::string>> byName;
        for (const auto& entry : installed) {
            byName[Lowercase(FileName(entry.second))].push_back(entry.second);
        }
        for (const char* preferred : kPreferredFonts) {
            auto found = byName.find(Lowercase(preferred));
            if (found == byName.end()) {
                continue;
            }
            std::sort(found->second.begin(), found->second.end());
            // A listed file that does not open is passed over. When no copy of this name opens,
            // the outer loop goes on to the next preferred name.
            for (const std::string& path : found->second) {
                if (Opens(library, path)) {
                    return path;
                }
            }
        }
    }
    // Reached when the listing fails as well as when none of the preferred fonts in it opens.
    for (const std::string& fallback : FallbackCandidates()) {
        if (std::ifstream(fallback, std::ios::binary).good() && Opens(library, fallback)) {
            return fallback;
        }
    }
    throw ToolError(kExitFailure, "no font found: none of the usual fonts is installed and the "
                                  "fallback font is missing; give one with --font PATH");
}

namespace {

std::string SizeName(const Velquin::VFixedSize& size)
{
    return size.pixelWidth == size.pixelHeight
               ? std::to_string(size.pixelHeight)
               : std::to_string(size.pixelWidth) + " x " + std::to_string(size.pixelHeight);
}

// Why FreeType could not open the file, as far as the file system tells.
std::string WhyNotOpened(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Comes before the error test because status may set an error for a missing path too, and the
    // system's message would then replace this one.
    if (status.type() == fs::file_type::not_found) return "no such file";
    if (error) return error.message();
    // Must come before the stream test, since on some systems a folder can be opened as a stream.
    if (fs::is_directory(status)) return "is a directory";
    std::ifstream file(path, std::ios::binary);
    if (!file.good()) return std::strerror(errno);
    if (file.peek() == std::ifstream::traits_type::eof()) {
        return "not a font file FreeType can read (the file is empty)";
    }
    return "not a font file FreeType can read";
}

} // namespace

std::string SizeList(const std::vector<Velquin::VFixedSize>& sizes)
{
    std::string list;
    for (const Velquin::VFixedSize& size : sizes) {
        list += (list.empty() ? "" : ", ") + SizeName(size);
    }
    return list;
}

// A bitmap font asked for 15 px and opened at its 16 px strike as face 1 reads "PATH face 1 at 16
// px (nearest to 15 px)". Only the height is compared with the request, as only a height is ever
// requested.
std::string OpenedFont::Describe() const
{
    std::string text = path;
    if (metrics.faceIndex != 0) text += " face " + std::to_string(metrics.faceIndex);
    const Velquin::VFixedSize used{metrics.pixelWidth, metrics.pixelHeight};
    text += " at " + SizeName(used) + " px";
    if (metrics.pixelHeight != requestedSize) {
        text += " (nearest to " + std::to_string(requestedSize) + " px)";
    }
    return text;
}

OpenedFont OpenFont(Velquin::VFontLibraryFT& library, const FontOptions& options)
{
    const std::string path = FontFile(library, options);
    OpenedFont opened;
    opened.path = path;
    opened.requestedSize = options.sizePx;
    opened.font = CreateFont(library, path, options);
    // Opening face 0 of the same file tells a bad file from a bad face number. If that fails too,
    // the file is to blame; otherwise its face count goes into the message, so --face 3 on a file
    // with two faces gives "has 2 faces (0 to 1)".
    if (opened.font == nullptr) {
        std::shared_ptr<Velquin::VFontFT> first = library.CreateFontFT(path.c_str(), 0, options.sizePx);
        if (first == nullptr) {
            throw ToolError(kExitFailure, "cannot open font: " + path + ": " + WhyNotOpened(path));
        }
        const int count = first->GetFaceMetrics().faceCount;
        throw ToolError(kExitUsage,
                        "--face " + std::to_string(options.faceIndex) + ": " + path + " has " +
                            std::to_string(count) +
                            (count == 1 ? " face (0)" : " faces (0 to " + std::to_string(count - 1) + ")"));
    }
    opened.metrics = opened.font->GetFaceMetrics();
    if (opened.metrics.sizeAccepted) {
        return opened;
    }
    // Refers into opened.metrics, so it is only good for the old list until the metrics are read
    // again below.
    const std::vector<Velquin::VFixedSize>& sizes = opened.metrics.fixedSizes;
    if (sizes.empty()) {
        throw ToolError(kExitUsage,
                        path + " does not take the size " + std::to_string(options.sizePx) + " px");
    }
    if (options.nearestSize) {
        // Ties go to the larger strike, the more legible of the two.
        const Velquin::VFixedSize nearest = *std::min_element(
            sizes.begin(), sizes.end(), [&](const Velquin::VFixedSize& a, const Velquin::VFixedSize& b) {
                // Only heights are compared. For 13 px with strikes of 12 and 14, both distances
                // are 1 and the tie rule picks 14; for 12 px the distances are 0 and 2, so 12
                // wins.
                const int da = std::abs(a.pixelHeight - options.sizePx);
                const int db = std::abs(b.pixelHeight - options.sizePx);
                return da != db ? da < db : a.pixelHeight > b.pixelHeight;
            });
        opened.font->Update(nearest.pixelWidth, nearest.pixelHeight);
        // The metrics read earlier describe the refused size, so they are fetched again before
        // sizeAccepted is tested and the result returned.
        opened.metrics = opened.font->GetFaceMetrics();
        if (opened.metrics.sizeAccepted) {
            return opened;
        }
        throw ToolError(kExitFailure, path + " does not take its own size " + SizeName(nearest) + " px");
    }
    throw ToolError(kExitUsage, "the font has no " + std::to_string(options.sizePx) +
                                    " px size; its sizes are " + SizeList(sizes) +
                                    " (use one with --size, or --nearest-size)");
}

} // namespace vfont
