#include "OutputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace vfont {

namespace fs = std::filesystem;

namespace {

// The path a write to path ends up at, as the shell's ">" follows links: the
// links' targets followed one by one (relative ones from the link's folder),
// the last one possibly not there yet.
fs::path FollowLinks(const fs::path& path, const OutputFile& file)
{
    constexpr int kMaximumLinks = 40; // as the kernel's own limit
    fs::path current = path;
    for (int followed = 0;; ++followed) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) {
            return current;
        }
        if (followed == kMaximumLinks) {
            file.Fail("too many levels of symbolic links");
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            file.Fail(error.message());
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path(path)
{
    if (IsStandardOutput()) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY); // no "\r" added before each "\n"
#endif
        stream = stdout;
        return;
    }
    if (path.empty() || !fs::path(path).has_filename()) {
        Fail("not a file name");
    }
    const fs::path target = FollowLinks(fs::path(path), *this);
    this->target = target.string();
    if (!target.has_filename()) {
        Fail("not a file name");
    }
    // Hidden, in the target's own folder so that the rename stays on one file
    // system, and unique: "x" refuses a file that is already there.
    std::random_device entropy;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    int lastError = 0;
    for (int attempt = 0; attempt < 16 && stream == nullptr; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06x.tmp", digits(entropy));
        const fs::path candidate =
            target.parent_path() / ("." + target.filename().string() + suffix);
        temporaryPath = candidate.string();
        stream = std::fopen(temporaryPath.c_str(), "wbx");
        lastError = errno;
        if (stream == nullptr && lastError != EEXIST) {
            break;
        }
    }
    if (stream == nullptr) {
        Fail(std::strerror(lastError));
    }
}

OutputFile::~OutputFile()
{
    if (IsStandardOutput()) {
        return;
    }
    if (stream != nullptr) {
        std::fclose(stream);
    }
    if (!committed && !temporaryPath.empty()) {
        std::error_code ignored;
        fs::remove(temporaryPath, ignored);
    }
}

void OutputFile::Commit()
{
    if (IsStandardOutput()) {
        if (std::ferror(stream) != 0 || std::fflush(stream) != 0) {
            Fail(std::strerror(errno));
        }
        committed = true;
        return;
    }
    const bool writeFailed = std::ferror(stream) != 0 || std::fflush(stream) != 0;
    const int writeError = errno;
    const bool closeFailed = std::fclose(stream) != 0;
    const int closeError = errno;
    stream = nullptr;
    if (writeFailed || closeFailed) {
        Fail(std::strerror(writeFailed ? writeError : closeError));
    }
    std::error_code error;
    fs::rename(temporaryPath, target, error);
    if (error) {
        Fail(error.message());
    }
    committed = true;
}

void OutputFile::Fail(const std::string& reason) const
{
    throw ToolError(kExitFailure, "cannot write " + path + ": " + reason);
}

} // namespace vfont
