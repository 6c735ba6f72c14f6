#ifndef VELQUIN_BENCH_BENCHFONTS_H
#define VELQUIN_BENCH_BENCHFONTS_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <memory>
#include <string>
#include <vector>

// The fonts, characters and FreeType handles that every benchmark pair shares,
// so that both sides of a pair work on exactly the same glyphs.
namespace VelquinBench {

// Pixel size of every benchmark (width 0 takes the height, as callers do).
constexpr int kPixelHeight = 48;

struct BenchFont {
    const char* label; // short name used in benchmark names
    const char* path;
};

// DejaVu Sans (TrueType outlines), TeX Gyre Heros and TeX Gyre Termes (CFF
// outlines); only the ones installed on this machine.
const std::vector<BenchFont>& InstalledFonts();

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Prints what failed and ends the run with a failure status: a benchmark
// whose set-up or bare calls fail would measure nothing, and the one-pass run
// in scripts/test must notice.
[[noreturn]] void Fail(const char* what, const char* path);

// One FreeType instance for all the bare calls, kept for the whole run.
FT_Library BareLibrary();

// Opens face 0 of the font at kPixelHeight. Aborts the run on failure: a
// benchmark on a font that cannot be opened would measure nothing.
FaceHandle OpenBareFace(const BenchFont& font);

// Opens the font through the library at kPixelHeight, or fails the run.
std::shared_ptr<Velquin::VFontFT> OpenLibraryFont(Velquin::VFontLibraryFT& library,
                                                  const BenchFont& font);

// Every character of the font's selected character map, in code order, less
// the space (which Decompose and CreateCharBitmap answer without FreeType)
// and less the characters whose outline cannot be extracted (load error, not
// an outline, or no fill orientation), which Decompose throws for.
const std::vector<wchar_t>& BenchCharacters(const BenchFont& font);

// A glyph of hundreds of contours, whose cost per point is set against that
// of a glyph of ordinary size.
struct ManyContourGlyph {
    BenchFont font; // label names the font and the code point
    char32_t codePoint;
};

// Aegean U+FFFF3 (479 contours, 7,400 points) and Cretan U+F23F8 (607
// contours, 7,637 points) from fonts-ancient-scripts; only the installed
// ones.
const std::vector<ManyContourGlyph>& InstalledManyContourGlyphs();

// Decompose's record of the glyph at kPixelHeight; fails the run where it
// has no points.
std::shared_ptr<Velquin::VFontChar> ManyContourRecord(const ManyContourGlyph& glyph);

// The ordinary glyph: Decompose's record of the DejaVu Sans character with
// the median point count among BenchCharacters (the first such in code
// order; 'C', 26 points). Fails the run where DejaVu Sans is missing.
std::shared_ptr<Velquin::VFontChar> MedianGlyphRecord();

} // namespace VelquinBench

#endif
