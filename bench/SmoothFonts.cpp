/*
 * Builds the font list on the first call, adding one font at a fixed path if its file opens, and
 * returns that same list afterwards.
 */
#include "SmoothFonts.h"

#include <cstdio>
#include <fstream>

namespace VelquinBench {

const std::vector<BenchFont>& SmoothFonts()
{
    static const std::vector<BenchFont> fonts = [] {
        std::vector<BenchFont> found = InstalledFonts();
        const BenchFont termes{
            "TeXGyreTermes", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf"};
        if (std::ifstream(termes.path, std::ios::binary).good()) {
            found.push_back(termes);
        } else {
            // Printed at most once per process, since the initializer runs once.
            std::fprintf(stderr, "bench: %s not installed (run scripts/setup); skipped\n", termes.path);
        }
        return found;
    }();
    return fonts;
}

} // namespace VelquinBench
