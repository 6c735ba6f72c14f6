// --font by name: a key of the installed-font listing or a family name.

#include "FontByName.h"

#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace vfont {

namespace {

std::string Folded(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "DejaVu Sans Bold (TrueType) [x.ttf]" without its format part: "DejaVu Sans Bold".
std::string Stem(const std::string& key)
{
    for (const char* format : {" (TrueType)", " (OpenType)", " (Type 1)"}) {
        const std::size_t at = key.find(format);
        if (at != std::string::npos) return key.substr(0, at);
    }
    return key;
}

// The names of a collection's faces, "A & B" giving A (face 0) and B (face 1).
std::vector<std::string> FaceNames(const std::string& stem)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t at = stem.find(" & ", begin);
        names.push_back(stem.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos) return names;
        begin = at + 3;
    }
}

// How well a face's listed name matches: 2 the name, 1 the family in a
// regular style, 0 not at all (3, the key itself, is told apart before).
int Match(const std::string& wanted, const std::string& faceName)
{
    const std::string name = Folded(faceName);
    if (name == wanted) return 2;
    for (const char* regular : {" book", " regular", " normal", " roman"}) {
        if (name == wanted + regular) return 1;
    }
    return 0;
}

} // namespace

bool FindFontByName(const std::string& name, NamedFont& found)
{
    std::unordered_map<std::string, std::string> installed;
    if (name.empty() || !Velquin::VFontLibraryFT::ListSystemFonts(installed)) return false;
    const std::string wanted = Folded(name);
    int best = 0;
    for (const auto& entry : installed) {
        const std::vector<std::string> faces = FaceNames(Stem(entry.first));
        for (std::size_t face = 0; face < faces.size(); ++face) {
            const int match =
                Folded(entry.first) == wanted ? (face == 0 ? 3 : 0) : Match(wanted, faces[face]);
            if (match == 0 || match < best) continue;
            if (match == best && entry.second >= found.path) continue;
            best = match;
            found.path = entry.second;
            found.faceIndex = static_cast<int>(face);
            found.key = entry.first;
        }
    }
    return best > 0;
}

} // namespace vfont
