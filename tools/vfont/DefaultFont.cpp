#include "DefaultFont.h"

#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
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
    if (length > 0 && length < MAX_PATH) path.assign(buffer, length);
#elif defined(__linux__)
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        path.assign(buffer, static_cast<std::size_t>(length));
    }
#endif
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> FallbackCandidates()
{
    std::vector<std::string> candidates;
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) {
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
            for (const std::string& path : found->second) {
                if (Opens(library, path)) {
                    return path;
                }
            }
        }
    }
    for (const std::string& fallback : FallbackCandidates()) {
        if (std::ifstream(fallback, std::ios::binary).good() && Opens(library, fallback)) {
            return fallback;
        }
    }
    throw ToolError(kExitFailure, "no font found: none of the usual fonts is installed and the "
                                  "fallback font is missing; give one with --font PATH");
}

std::shared_ptr<Velquin::VFontFT> OpenFont(Velquin::VFontLibraryFT& library,
                                           const std::string& path, int sizePx)
{
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(path.c_str(), 0, sizePx);
    if (font == nullptr) {
        throw ToolError(kExitFailure, "cannot open font: " + path);
    }
    return font;
}

} // namespace vfont
