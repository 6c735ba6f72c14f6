#ifndef VELQUIN_TEXT_UTF8_H
#define VELQUIN_TEXT_UTF8_H

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin {

// Decodes UTF-8 strictly (no overlong forms, surrogates or codes above
// U+10FFFF): codePoints gets one entry per character and offsets the byte
// offset of each, plus one final entry, utf8.size(). Both are replaced.
// Throws std::invalid_argument naming the byte offset of the first bad
// sequence.
void DecodeUtf8(const std::string& utf8, std::vector<std::uint32_t>& codePoints,
                std::vector<std::size_t>& offsets);

} // namespace Velquin

#endif
