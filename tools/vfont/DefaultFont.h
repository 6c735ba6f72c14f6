#ifndef VFONT_DEFAULTFONT_H
#define VFONT_DEFAULTFONT_H

#include <memory>
#include <string>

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

// Opens the font at a pixel height of sizePx (width from FreeType's rule).
// Throws ToolError "cannot open font: PATH" when it does not open.
std::shared_ptr<Velquin::VFontFT> OpenFont(Velquin::VFontLibraryFT& library,
                                           const std::string& path, int sizePx);

} // namespace vfont

#endif
