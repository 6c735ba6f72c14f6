#ifndef VFONT_FONTBYNAME_H
#define VFONT_FONTBYNAME_H

#include <string>

namespace vfont {

// An installed font found by name.
struct NamedFont {
    std::string path;
    int faceIndex = 0; // the face of a collection whose name matched
    std::string key;   // the entry of `vfont list` it came from
};

// Finds a --font value that is not a file among the installed fonts (the
// library's listing, as `vfont list` shows it), case aside: first a key
// exactly as listed ("DejaVu Sans Bold (TrueType)"), then a key without its
// "(TrueType)"/"(OpenType)" part and what follows ("DejaVu Sans Bold"), then
// a family name, which takes its regular style ("DejaVu Sans" finds "DejaVu
// Sans Book", else "DejaVu Sans Regular", ...). A collection listed as
// "A & B" matches on either name, B as its face 1. Among several files that
// match equally, the first path in sorted order. False where none matches.
bool FindFontByName(const std::string& name, NamedFont& found);

} // namespace vfont

#endif
