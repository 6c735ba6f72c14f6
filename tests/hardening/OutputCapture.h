#ifndef VELQUIN_TESTS_OUTPUTCAPTURE_H
#define VELQUIN_TESTS_OUTPUTCAPTURE_H

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

namespace VelquinTest {

#ifdef _WIN32
inline int DuplicateDescriptor(int fd) { return _dup(fd); }
inline int RedirectDescriptor(int from, int to) { return _dup2(from, to); }
inline int CloseDescriptor(int fd) { return _close(fd); }
#else
inline int DuplicateDescriptor(int fd) { return dup(fd); }
inline int RedirectDescriptor(int from, int to) { return dup2(from, to); }
inline int CloseDescriptor(int fd) { return close(fd); }
#endif

// A file that is removed when it is closed. On Windows std::tmpfile() makes
// its file in the root of the current drive, which a user may not be allowed
// to write, and under Wine test processes running at the same time get
// "permission denied" from it; there the file goes to the working directory
// under a name of the process's own.
inline std::FILE* OpenCaptureFile()
{
#ifdef _WIN32
    static int made = 0;
    const std::string name = "output-capture-" + std::to_string(_getpid()) + "-" +
                             std::to_string(++made) + ".tmp";
    return std::fopen(name.c_str(), "w+bD"); // D: deleted when closed
#else
    return std::tmpfile();
#endif
}

// Sends file descriptors 1 and 2 to a temporary file while it lives, and
// gives back what was written to them. Flushes the C streams on both sides,
// since Triangle prints through stdout's buffer.
class OutputCapture {
public:
    OutputCapture()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file = OpenCaptureFile();
        if (file == nullptr) {
            return;
        }
        savedOut = DuplicateDescriptor(fileno(stdout));
        savedErr = DuplicateDescriptor(fileno(stderr));
        RedirectDescriptor(fileno(file), fileno(stdout));
        RedirectDescriptor(fileno(file), fileno(stderr));
    }

    ~OutputCapture()
    {
        Restore();
        if (file != nullptr) {
            std::fclose(file);
        }
    }

    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::string Finish()
    {
        Restore();
        if (file == nullptr) {
            return "(no file to capture the output in)";
        }
        std::string text;
        std::rewind(file);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        return text;
    }

private:
    void Restore()
    {
        if (savedOut < 0) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        RedirectDescriptor(savedOut, fileno(stdout));
        RedirectDescriptor(savedErr, fileno(stderr));
        CloseDescriptor(savedOut);
        CloseDescriptor(savedErr);
        savedOut = savedErr = -1;
    }

    std::FILE* file = nullptr;
    int savedOut = -1;
    int savedErr = -1;
};

} // namespace VelquinTest

#endif
