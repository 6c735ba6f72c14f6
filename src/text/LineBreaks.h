#ifndef VELQUIN_TEXT_LINEBREAKS_H
#define VELQUIN_TEXT_LINEBREAKS_H

#include <cstddef>
#include <string>
#include <vector>

struct UBreakIterator;

namespace Velquin {

// Where lines may break, by the Unicode line-breaking algorithm (UAX #14,
// ICU's line break iterator, reading the UTF-8 in place). Keeps its iterator
// between calls, since opening one costs far more than a paragraph's breaks.
// Not guarded: used under the font's one-thread rule.
class LineBreaks {
public:
    LineBreaks();
    ~LineBreaks();
    LineBreaks(const LineBreaks&) = delete;
    LineBreaks& operator=(const LineBreaks&) = delete;

    // breaks gets the byte offsets of utf8 (valid UTF-8) before which a line
    // may break, ascending, neither 0 nor utf8.size(); mandatory breaks
    // (after line feeds and the like) among them. language: a BCP 47 tag
    // for the rules that differ by language (Japanese, for one), or empty.
    // Where ICU's data holds no line-break rules, lines break after spaces
    // and tabs only. Throws std::length_error for text of more than
    // INT32_MAX bytes (ICU's offsets), std::bad_alloc when ICU runs out of
    // memory.
    void Find(const std::string& utf8, const std::string& language, std::vector<std::size_t>& breaks);

private:
    void Open(const std::string& language);
    static void SpaceBreaks(const std::string& utf8, std::vector<std::size_t>& breaks);

    UBreakIterator* iterator = nullptr; // null where ICU has no rules
    bool opened = false;
    std::string iteratorLanguage; // what iterator was opened for
};

} // namespace Velquin

#endif
