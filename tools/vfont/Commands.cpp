// What the commands share: the text made ready for the layout and the
// characters they could not draw.

#include "Commands.h"

#include "Text.h"
#include "ToolError.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace vfont {

// Decoding comes before filtering, so the tests below see whole code points and not the bytes of a
// longer sequence. Text made only of control characters, such as a single 0x07, passes the empty
// check and comes back with an empty utf8, a count of 1 and one entry in leftOut.
PreparedText PrepareText(const std::string& utf8)
{
    std::u32string text;
    try {
        text = DecodeUtf8(utf8);
    } catch (const InvalidUtf8& error) {
        throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what() +
                                        " at byte " + std::to_string(error.byteOffset));
    }
    if (text.empty()) {
        throw ToolError(kExitUsage, "--text is empty: there is nothing to draw");
    }
    PreparedText prepared;
    // Counted before the filter, so the total that Finish prints includes the characters left out.
    prepared.characterCount = text.size();
    std::u32string kept;
    for (char32_t c : text) {
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        if (control && c != U'\t' && c != U'\n' && c != U'\r') {
            prepared.leftOut.push_back(c);
            continue;
        }
        kept.push_back(c);
    }
    prepared.utf8 = EncodeUtf8(kept);
    return prepared;
}

void PreparedText::ReportLeftOut(CharacterFailures& failures) const
{
    for (char32_t c : leftOut) {
        failures.Report(c, "a control character, which the layout does not handle");
    }
}

char32_t CharacterAt(const std::string& utf8, std::size_t cluster)
{
    std::size_t length = 1;
    if (cluster < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[cluster]);
        // The lead byte gives the length: 0xE2 is below 0xF0 but not below 0xE0, so 3 bytes are
        // taken.
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    try {
        // The min keeps substr from throwing when cluster lies past the end; the slice is then
        // empty and the result is 0.
        const std::u32string decoded = DecodeUtf8(utf8.substr(std::min(cluster, utf8.size()), length));
        return decoded.empty() ? 0 : decoded[0];
    } catch (const InvalidUtf8&) {
        return 0xFFFD;
    }
}

void CharacterFailures::Report(char32_t character, const std::string& reason)
{
    // Counts reports, not distinct characters: one character failing in two places adds 2.
    ++count;
    std::cerr << "vfont: cannot " << verb << " " << DescribeCharacter(character) << ": " << reason
              << "\n";
}

int CharacterFailures::Finish(std::size_t characterCount, const std::string& outputPath) const
{
    if (count == 0) {
        return kExitOk;
    }
    std::cerr << "vfont: " << count << " of " << characterCount << " characters could not be "
              << participle << "; " << outputPath << " was written without them\n";
    return kExitSomeCharacters;
}

} // namespace vfont
