#ifndef VFONT_TEXT_H
#define VFONT_TEXT_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vfont {

// Thrown by DecodeUtf8 for a malformed byte sequence.
class InvalidUtf8 : public std::runtime_error {
public:
    InvalidUtf8(std::size_t byteOffset, const std::string& reason);
    std::size_t byteOffset; // of the first byte of the bad sequence, from 0
};

// Decodes UTF-8 strictly: overlong forms, surrogates (U+D800..U+DFFF), code
// points above U+10FFFF, stray continuation bytes and cut-off sequences are
// errors, never replaced or skipped.
std::u32string DecodeUtf8(const std::string& text);

// Encodes code points as UTF-8 (the input is expected to be valid, as
// DecodeUtf8 returns it).
std::string EncodeUtf8(const std::u32string& text);

// How a character is named in messages: 'A' (U+0041), or U+000A alone for a
// character that does not print.
std::string DescribeCharacter(char32_t character);

// The text made safe for an XML 1.0 document: markup characters escaped, and
// characters XML cannot hold at all (most C0 controls, U+FFFE, U+FFFF)
// replaced by U+FFFD.
std::string EscapeXml(const std::u32string& text);

// The text on one line, for a comment in a line-based file: every control
// character becomes a space.
std::string OneLine(const std::u32string& text);

} // namespace vfont

#endif
