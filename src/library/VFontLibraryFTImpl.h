#ifndef VELQUIN_VFONTLIBRARYFTIMPL_H
#define VELQUIN_VFONTLIBRARYFTIMPL_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace Velquin {

class VFontFTImpl;

// Owns one FreeType library instance; library is null when FreeType could not
// be initialised, and then every open fails.
class VFontLibraryFTImpl {
public:
    VFontLibraryFTImpl();
    ~VFontLibraryFTImpl();
    VFontLibraryFTImpl(const VFontLibraryFTImpl&) = delete;
    VFontLibraryFTImpl& operator=(const VFontLibraryFTImpl&) = delete;

    // Opens face faceIndex of path and sets its pixel size; null when
    // FreeType cannot open it or the index names no face of the file. owner is this object's own shared pointer: the font keeps it,
    // so the FreeType instance outlives every face opened through it.
    static std::shared_ptr<VFontFTImpl> CreateFontFT(const std::shared_ptr<VFontLibraryFTImpl>& owner,
                                                     const char* path, int faceIndex,
                                                     int pixelWidth, int pixelHeight);

    FT_Library library;
};

} // namespace Velquin

#endif
