// Points per glyph of the smooth outlines against the control polygon that
// Decompose gives, at the benchmarks' size: printed as a Markdown table by
// scripts/bench (counts, not times, so one pass is enough).
#include "BenchFonts.h"
#include "SmoothTolerance.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Sums over glyphs, not averages; held as doubles so that PrintRow's divisions keep their
// fractions.
struct Totals {
    double glyphs = 0, control = 0, smoothCoarse = 0, smoothFine = 0;
};

// Adds one character's three point counts. A blank glyph raises the glyph count but adds no
// points, which lowers the averages.
void Add(Velquin::VFontFT& font, wchar_t character, Totals& totals)
{
    const auto control = font.Decompose(character);
    totals.glyphs += 1;
    totals.control += control ? static_cast<double>(control->outline->points.size()) : 0.0;
    totals.smoothCoarse += static_cast<double>(
        font.DecomposeSmooth(static_cast<char32_t>(character), VelquinBench::kSmoothTolerance)->outline->points.size());
    // This tolerance and kSmoothTolerance are spelled out as 0.1 px and 0.25 px in main's
    // headings, so a change to either needs one there.
    totals.smoothFine += static_cast<double>(
        font.DecomposeSmooth(static_cast<char32_t>(character), 0.1f)->outline->points.size());
}

void PrintRow(const char* font, const char* characters, const Totals& t)
{
    // The ratios divide sums, so glyphs with many points weigh more: 10 glyphs with 200 control
    // and 500 smooth points print 20.0 and 50.0 (2.50x).
    std::printf("| %s | %s | %.0f | %.1f | %.1f (%.2fx) | %.1f (%.2fx) |\n", font, characters,
                t.glyphs, t.control / t.glyphs, t.smoothCoarse / t.glyphs,
                t.smoothCoarse / t.control, t.smoothFine / t.glyphs, t.smoothFine / t.control);
}

} // namespace

int main()
{
    using namespace VelquinBench;
    std::vector<BenchFont> fonts = InstalledFonts();
    const BenchFont nimbus{"NimbusSans", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"};
    // Opening the file tests for its presence; without it the font gets no rows and no message.
    if (std::ifstream(nimbus.path, std::ios::binary).good()) {
        fonts.push_back(nimbus);
    }
    std::printf("Points per glyph at %d px: Decompose's control polygon against DecomposeSmooth "
                "at 0.25 px and 0.1 px (ratio to the control polygon)\n\n",
                kPixelHeight);
    std::printf("| font | characters | glyphs | control polygon | smooth 0.25 px | smooth 0.1 px |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const BenchFont& font : fonts) {
        Velquin::VFontLibraryFT library;
        auto opened = OpenLibraryFont(library, font);
        Totals ascii, all;
        for (wchar_t character : BenchCharacters(font)) {
            Add(*opened, character, all);
            // Printable ASCII goes into both totals, so the whole-map row includes it.
            if (character < 127) {
                Add(*opened, character, ascii);
            }
        }
        PrintRow(font.label, "printable ASCII", ascii);
        PrintRow(font.label, "whole map", all);
    }
    return 0;
}
