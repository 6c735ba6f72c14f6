/*
 * Runs the shared listing on a FontRegistry that lives for one call only.
 */
#include <velquin/VFontLibraryFT.h>

#include "FontRegistry.h"
#include "SystemFontList.h"

namespace Velquin {

bool VFontLibraryFT::ListSystemFonts(std::unordered_map<std::string, std::string>& fonts)
{
    FontRegistry registry;
    return ListSystemFontsFrom(registry, fonts);
}

} // namespace Velquin
