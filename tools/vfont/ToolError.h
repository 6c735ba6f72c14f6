#ifndef VFONT_TOOLERROR_H
#define VFONT_TOOLERROR_H

#include <stdexcept>
#include <string>

namespace vfont {

// Exit codes of the tool.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,       // a font that does not open, an output that cannot be written
    kExitUsage = 2,         // a bad option or argument (unknown option, invalid UTF-8, ...)
    kExitSomeCharacters = 3 // output written, but some characters could not be drawn
};

// An error that ends the command: main prints what() as one line on stderr
// and exits with exitCode.
class ToolError : public std::runtime_error {
public:
    ToolError(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode(exitCode)
    {
    }

    int exitCode;
};

} // namespace vfont

#endif
