#include "OutputFile.h"

#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace vfont {

namespace fs = std::filesystem;

OutputFile::OutputFile(const std::string& path) : path(path)
{
    const fs::path target(path);
    if (path.empty() || !target.has_filename()) {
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
    const bool writeFailed = std::ferror(stream) != 0 || std::fflush(stream) != 0;
    const int writeError = errno;
    const bool closeFailed = std::fclose(stream) != 0;
    const int closeError = errno;
    stream = nullptr;
    if (writeFailed || closeFailed) {
        Fail(std::strerror(writeFailed ? writeError : closeError));
    }
    std::error_code error;
    fs::rename(temporaryPath, path, error);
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
