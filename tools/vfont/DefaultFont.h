#ifndef VFONT_DEFAULTFONT_H
#define VFONT_DEFAULTFONT_H

#include <velquin/VFaceMetrics.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin {
class VFontFT;
class VFontLibraryFT;
} // namespace Velquin

namespace vfont {

constexpr int kDefaultSize = 48;          // pixels
constexpr int kMaximumSize = 1024;        // pixels
extern const char* const kDefaultText;    // a short pangram, UTF-8

// The font used when no --font is given: the first of a short list of
// well-known sans-serif fonts that the system lists and that opens, else the
// fallback font shipped with the tool. Throws ToolError when neither exists.
std::string DefaultFontPath(Velquin::VFontLibraryFT& library);

struct FontOptions;

struct OpenedFont {
    std::shared_ptr<Velquin::VFontFT> font;
    std::string path;
    Velquin::VFaceMetrics metrics; // at the size in use
    int requestedSize = 0;

    // "PATH at 20 px" (and the face where it is not 0), for success lines.
    std::string Describe() const;
};

// "12, 14, 16" or, where width and height differ, "6 x 12, 7 x 14".
std::string SizeList(const std::vector<Velquin::VFixedSize>& sizes);

// Opens the font the options name: a face of a file (an empty path:
// DefaultFontPath) at a pixel height (width from FreeType's rule). A bitmap
// font that lacks the size is refused, or with nearestSize opened at its
// strike nearest to it. Throws ToolError with the reason: kExitFailure for a
// file that is missing, a folder, unreadable or not a font FreeType can read;
// kExitUsage for a face the file does not have and a size the font lacks
// (naming the sizes it has).
OpenedFont OpenFont(Velquin::VFontLibraryFT& library, const FontOptions& options);

} // namespace vfont

#endif
