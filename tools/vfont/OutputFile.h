#ifndef VFONT_OUTPUTFILE_H
#define VFONT_OUTPUTFILE_H

#include <cstdio>
#include <string>

namespace vfont {

// A file that appears at its path complete or not at all. Writing goes to a
// new temporary file in the same folder; Commit closes it and renames it over
// the path. Destroying an uncommitted OutputFile removes the temporary file,
// so an error part-way leaves neither a half-written file nor a stray one, and
// an older file at the path stays as it was.
//
// The path "-" names standard output, written straight away. A symbolic link
// is written through: the file it leads to is replaced, the link stays.
class OutputFile {
public:
    // Throws ToolError (kExitFailure) naming path when no file can be made
    // in its folder.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open temporary file, written in binary mode. Owned by this object.
    std::FILE* Stream() const { return stream; }
    const std::string& Path() const { return path; }
    bool IsStandardOutput() const { return path == "-"; }

    // Writes out the buffers, closes the file and renames it to the path.
    // Throws ToolError (kExitFailure) naming the path when any of it fails,
    // including an earlier write error on the stream.
    void Commit();

    // Throws the error of the path, with the reason.
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    std::string path;
    std::string target; // path with its symbolic links followed
    std::string temporaryPath;
    std::FILE* stream = nullptr;
    bool committed = false;
};

} // namespace vfont

#endif
