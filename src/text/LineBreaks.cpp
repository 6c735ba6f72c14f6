#include "text/LineBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/uloc.h>
#include <unicode/utext.h>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace Velquin {

LineBreaks::LineBreaks() = default;

LineBreaks::~LineBreaks()
{
    if (iterator != nullptr) {
        ubrk_close(iterator);
    }
}

void LineBreaks::Open(const std::string& language)
{
    if (opened && iteratorLanguage == language) {
        return;
    }
    if (iterator != nullptr) {
        ubrk_close(iterator);
        iterator = nullptr;
    }
    // ICU names locales its own way ("zh_Hant"); a tag it cannot read
    // breaks by the rules for no language in particular.
    char locale[ULOC_FULLNAME_CAPACITY] = "";
    if (!language.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        uloc_forLanguageTag(language.c_str(), locale, sizeof locale, nullptr, &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
            locale[0] = '\0';
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* made = ubrk_open(UBRK_LINE, locale, nullptr, 0, &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) {
        ubrk_close(made);
        throw std::bad_alloc();
    }
    if (U_FAILURE(status)) {
        // No line-break rules in ICU's data (a build trimmed too far):
        // spaces still break lines (SpaceBreaks).
        ubrk_close(made);
        made = nullptr;
    }
    iterator = made;
    iteratorLanguage = language;
    opened = true;
}

void LineBreaks::SpaceBreaks(const std::string& utf8, std::vector<std::size_t>& breaks)
{
    for (std::size_t i = 1; i < utf8.size(); ++i) {
        const bool space = utf8[i - 1] == ' ' || utf8[i - 1] == '\t';
        if (space && utf8[i] != ' ' && utf8[i] != '\t') {
            breaks.push_back(i);
        }
    }
}

void LineBreaks::Find(const std::string& utf8, const std::string& language, std::vector<std::size_t>& breaks)
{
    breaks.clear();
    if (utf8.empty()) {
        return;
    }
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw std::length_error("text too long to find its line breaks");
    }
    Open(language);
    if (iterator == nullptr) {
        SpaceBreaks(utf8, breaks);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    ubrk_setUText(iterator, &text, &status);
    if (U_FAILURE(status)) {
        utext_close(&text);
        throw std::bad_alloc();
    }
    // On UTF-8 text the iterator's positions are byte offsets.
    for (int32_t at = ubrk_following(iterator, 0); at != UBRK_DONE; at = ubrk_next(iterator)) {
        const auto offset = static_cast<std::size_t>(at);
        if (offset >= utf8.size()) {
            break;
        }
        breaks.push_back(offset);
    }
    // The iterator keeps its shallow clone of the text, which points at
    // utf8; harmless, since every call sets the text anew before reading.
    utext_close(&text);
}

} // namespace Velquin
