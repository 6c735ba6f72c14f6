#ifndef VELQUIN_VFONTLIBRARYFT_H
#define VELQUIN_VFONTLIBRARYFT_H

#include <velquin/Export.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace Velquin {

class VFontFT;
class VFontLibraryFTImpl;

// The entry object: owns one FreeType library instance and opens fonts with
// it. A handle: copies share the instance, and the last copy releases it.
//
// Threads: a library and every font opened through it are used by one thread
// at a time. Handles may be copied and released on any thread.
class VELQUIN_API VFontLibraryFT {
public:
    // Initialises FreeType. If that fails, the object still exists and every
    // CreateFontFT returns null.
    VFontLibraryFT();
    VFontLibraryFT(const VFontLibraryFT& other);
    VFontLibraryFT& operator=(const VFontLibraryFT& other);
    ~VFontLibraryFT();

    // Opens the first face (index 0) of the font file at path, read-only, and
    // sets its pixel size with FreeType's rules (0 in one dimension takes the
    // other's value). Returns null when the file cannot be opened (missing,
    // unreadable, not a font, or a null path); a refused size is ignored.
    // The font keeps this library's FreeType instance alive, so fonts and
    // library handles may be released in any order.
    std::shared_ptr<VFontFT> CreateFontFT(const char* path, int pixelWidth, int pixelHeight);

    // The same for face faceIndex (0-based) of a collection (.ttc, .otc) or
    // of any font file, whose only face is 0. Returns null, besides the cases
    // above, for an index that names no face of the file (negative, or not
    // below the file's face count).
    std::shared_ptr<VFontFT> CreateFontFT(const char* path, int faceIndex, int pixelWidth,
                                          int pixelHeight);

    // Adds the installed TrueType and OpenType font files to fonts: key, on
    // Windows the file entry as the registry holds it, elsewhere (from
    // fontconfig) the name Windows would give the font's registry value
    // ("DejaVu Sans Bold (TrueType)"), unique per file; value, its full
    // path. Existing
    // entries under other keys stay. Returns false, with fonts unchanged, when
    // the system's font list cannot be read.
    static bool ListSystemFonts(std::unordered_map<std::string, std::string>& fonts);

private:
    friend class VFontLibraryFTAccess;
    std::shared_ptr<VFontLibraryFTImpl> impl;
};

} // namespace Velquin

#endif
