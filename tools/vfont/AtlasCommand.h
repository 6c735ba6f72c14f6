#ifndef VFONT_ATLASCOMMAND_H
#define VFONT_ATLASCOMMAND_H

#include "DefaultFont.h"

#include <string>

namespace CLI {
class App;
}

namespace vfont {

struct AtlasOptions {
    std::string fontPath; // empty: the default font
    int sizePx = kDefaultSize;
    float spread = 0.0f;  // > 0: a signed distance field atlas, else coverage
    std::string text;     // UTF-8; or
    std::string range;    // "U+0020-U+00FF"; printable ASCII when neither is given
    int pageSize = 1024;  // pixels, square pages
    int padding = 2;      // pixels
    std::string output = "atlas.png";
};

// Adds the atlas subcommand with its options, which parsing fills in.
CLI::App* AddAtlasCommand(CLI::App& app, AtlasOptions& options);

// Writes the pages (the output path, then NAME-1.png, NAME-2.png, ...) and
// NAME.json beside them. Returns the exit code, or throws ToolError.
int RunAtlas(const AtlasOptions& options);

} // namespace vfont

#endif
