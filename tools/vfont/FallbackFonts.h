#ifndef VFONT_FALLBACKFONTS_H
#define VFONT_FALLBACKFONTS_H

#include "TextAndFont.h"

#include <string>
#include <vector>

namespace vfont {

// What --fallback auto finds: installed fonts that map the characters,
// asked of fontconfig (a sans-serif font's fallback list, sorted by its
// preference and by coverage), taking each font in that order that maps a
// character no earlier one does, until all are covered or the list ends.
// Empty for no characters. Throws ToolError (kExitUsage) where the tool was
// built without fontconfig (Windows).
std::vector<FontChoice> FontsCovering(const std::u32string& characters);

} // namespace vfont

#endif
