/*
 * Decodes in one pass into two arrays sized up front for the worst case and written through raw
 * pointers. Each step takes a lead byte, derives the sequence length and the smallest code that
 * length may carry, folds in the continuation bytes and then checks the result. A malformed
 * sequence leaves through one throwing helper, with both arrays still at their working size and
 * partly filled.
 */
#include "text/Utf8.h"

#include <stdexcept>

namespace Velquin {

namespace {

[[noreturn]] void Reject(std::size_t offset)
{
    throw std::invalid_argument("text is not valid UTF-8 at byte " + std::to_string(offset));
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

void DecodeUtf8(const std::string& utf8, std::vector<std::uint32_t>& codePoints,
                std::vector<std::size_t>& offsets)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    // At most one character per byte: sized once, trimmed at the end.
    codePoints.resize(size);
    offsets.resize(size + 1);
    std::uint32_t* codeOut = codePoints.data();
    std::size_t* offsetOut = offsets.data();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::uint32_t code = 0;
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            codeOut[count] = lead;
            offsetOut[count] = i;
            ++count;
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms, so they end in the rejection below, as do
        // stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            Reject(i);
        }
        // i is below size here, so the subtraction cannot wrap; the check keeps the next loop
        // inside the string.
        if (size - i < length) {
            Reject(i);
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(bytes[i + k])) {
                Reject(i);
            }
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Some lead bytes admit bad values, so the decoded code decides: E0 80 80 gives 0, below
        // 0x800.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            Reject(i);
        }
        codeOut[count] = code;
        offsetOut[count] = i;
        ++count;
        i += length;
    }
    // The end entry gives the last character a length too: a two-byte character, then "a", yields
    // 0, 2, 3.
    offsetOut[count] = size;
    codePoints.resize(count);
    offsets.resize(count + 1);
}

} // namespace Velquin
