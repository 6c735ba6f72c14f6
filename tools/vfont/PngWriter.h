#ifndef VFONT_PNGWRITER_H
#define VFONT_PNGWRITER_H

#include <cstdint>
#include <vector>

namespace vfont {

class OutputFile;

// An 8-bit image, top row first, rows packed: channels is 2 (gray, alpha),
// 3 (red, green, blue) or 4 (red, green, blue, alpha), so a row is width *
// channels bytes.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 2;
    std::vector<std::uint8_t> samples;
};

// Writes the image as a PNG into the file's stream. Throws ToolError naming
// the file when libpng reports an error.
void WritePng(const Image& image, OutputFile& file);

} // namespace vfont

#endif
