// The characters a command could not draw, as the commands report them.

#include "Commands.h"

#include "Text.h"
#include "ToolError.h"

#include <iostream>
#include <string>

namespace vfont {

void CharacterFailures::Report(char32_t character, const std::string& reason)
{
    // Counts calls, not distinct characters: one reported twice adds two.
    ++count;
    std::cerr << "vfont: cannot " << verb << " " << DescribeCharacter(character) << ": " << reason
              << "\n";
}

// Reads the count without resetting it, so call this after the last Report. Nothing is written
// here; the path only goes into the message, so the output must already be there.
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
