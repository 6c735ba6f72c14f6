#ifndef VELQUIN_HANDLEACCESS_H
#define VELQUIN_HANDLEACCESS_H

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

// Reach from a public handle to its implementation, for code and tests inside
// the library that must see the FreeType state behind it.
namespace Velquin {

class VFontFTAccess {
public:
    static const std::shared_ptr<VFontFTImpl>& Impl(const VFontFT& font) { return font.impl; }
};

class VFontLibraryFTAccess {
public:
    static const std::shared_ptr<VFontLibraryFTImpl>& Impl(const VFontLibraryFT& library)
    {
        return library.impl;
    }
};

} // namespace Velquin

#endif
