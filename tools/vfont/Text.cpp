/*
 * Converts text between UTF-8 and code points and prepares it for messages and XML. DecodeUtf8 is
 * strict and throws InvalidUtf8 at the first bad sequence, while EncodeUtf8 checks nothing. The
 * functions after them take code points, deal with the awkward ones first and then encode:
 * DescribeCharacter falls back to the bare code, EscapeXml puts in a replacement character and
 * OneLine a space.
 */
#include "Text.h"

#include <cstdio>

namespace vfont {

// DecodeUtf8 passes the offset of the sequence's first byte, even when a later byte is the one at
// fault.
InvalidUtf8::InvalidUtf8(std::size_t byteOffset, const std::string& reason)
    : std::runtime_error(reason), byteOffset(byteOffset)
{
}

std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string decoded;
    decoded.reserve(text.size());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            decoded.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        char32_t smallest = 0; // below this the form is overlong
        // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF,
        // so they fall through to the last branch. The masks keep the lead byte's payload bits.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            smallest = 0x10000;
        } else if (lead >= 0x80 && lead <= 0xBF) {
            throw InvalidUtf8(i, "unexpected continuation byte");
        } else {
            throw InvalidUtf8(i, "byte that never occurs in UTF-8");
        }
        for (int k = 1; k < length; ++k) {
            if (i + k >= size) {
                throw InvalidUtf8(i, "sequence cut off at the end of the text");
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                throw InvalidUtf8(i, "sequence cut off by another character");
            }
            // Each continuation byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC,
            // the euro sign.
            value = (value << 6) | (next & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 gives 0, below 0x800, and stops
        // here; ED A0 80 gives the surrogate 0xD800 and F4 90 80 80 gives 0x110000, which the next
        // two checks catch.
        if (value < smallest) {
            throw InvalidUtf8(i, "overlong encoding");
        }
        if (value >= 0xD800 && value <= 0xDFFF) {
            throw InvalidUtf8(i, "encoded surrogate");
        }
        if (value > 0x10FFFF) {
            throw InvalidUtf8(i, "code point above U+10FFFF");
        }
        decoded.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return decoded;
}

// Nothing is refused: a surrogate comes out as three bytes that DecodeUtf8 would reject. As an
// example, U+00E9 splits into 3 and 0x29, giving C3 A9.
std::string EncodeUtf8(const std::u32string& text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            encoded.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            encoded.push_back(static_cast<char>(0xC0 | (c >> 6)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            encoded.push_back(static_cast<char>(0xE0 | (c >> 12)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            encoded.push_back(static_cast<char>(0xF0 | (c >> 18)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return encoded;
}

namespace {

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

std::string DescribeCharacter(char32_t character)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    // These would be invisible in a message or have no valid encoding, so the code stands alone.
    if (IsControl(character) || character == 0x20 || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF)) {
        return code;
    }
    return "'" + EncodeUtf8(std::u32string(1, character)) + "' (" + code + ")";
}

std::string EscapeXml(const std::u32string& text)
{
    std::u32string safe;
    safe.reserve(text.size());
    for (char32_t c : text) {
        // The characters XML 1.0 allows. Others may not appear even as a character reference, so
        // they are replaced rather than escaped.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        safe.push_back(allowed ? c : char32_t(0xFFFD));
    }
    std::string escaped;
    // Going byte by byte is enough because the bytes of a multi-byte sequence are all 0x80 or
    // above and cannot match a case.
    for (char c : EncodeUtf8(safe)) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped.push_back(c);
        }
    }
    return escaped;
}

// Each control character or Unicode line or paragraph separator becomes one space, with no
// merging: CR LF gives two.
std::string OneLine(const std::u32string& text)
{
    std::u32string line = text;
    for (char32_t& c : line) {
        if (IsControl(c) || c == 0x2028 || c == 0x2029) {
            c = U' ';
        }
    }
    return EncodeUtf8(line);
}

} // namespace vfont
