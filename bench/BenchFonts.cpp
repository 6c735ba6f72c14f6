/*
 * Finds the fonts and glyphs the benchmarks run on and opens them either with bare FreeType or
 * through the library. Font lists, character lists and the median glyph are worked out on first
 * use and kept in function-local statics, so later calls return references or pointers to the same
 * data. The character lists come from a bare face, and the median glyph from such a list passed
 * through Decompose. A listed font that is not installed is skipped with a message, while a failed
 * open ends the run through Fail.
 */
#include "BenchFonts.h"

#include FT_OUTLINE_H

#include <velquin/VFontChar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace VelquinBench {

const std::vector<BenchFont>& InstalledFonts()
{
    // Built on the first call, which may come from another file's static initialiser, so the list
    // is ready whatever order those run in. Candidate order is kept: DejaVu Sans, where installed,
    // is the front element, and CacheMemory.cpp depends on that.
    static const std::vector<BenchFont> fonts = [] {
        const BenchFont candidates[] = {
            {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
            {"TeXGyreHeros",
             "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf"},
            {"TeXGyreTermes",
             "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf"},
        };
        std::vector<BenchFont> found;
        for (const BenchFont& font : candidates) {
            // This only proves that the file can be opened; whether FreeType accepts it shows
            // later, in OpenBareFace.
            if (std::ifstream(font.path, std::ios::binary).good()) {
                found.push_back(font);
            } else {
                std::fprintf(stderr, "bench: %s not installed (run scripts/setup); skipped\n",
                             font.path);
            }
        }
        return found;
    }();
    return fonts;
}

void Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "bench: %s (%s)\n", what, path);
    std::exit(EXIT_FAILURE);
}

FT_Library BareLibrary()
{
    struct Owner {
        FT_Library library = nullptr;
        Owner()
        {
            if (FT_Init_FreeType(&library) != 0) {
                Fail("FT_Init_FreeType failed", "-");
            }
        }
        ~Owner() { FT_Done_FreeType(library); }
    };
    // Destroyed at exit, which also frees the library's remaining faces, so no FaceHandle may
    // outlive it.
    static Owner owner;
    return owner.library;
}

FaceHandle OpenBareFace(const BenchFont& font)
{
    FT_Face face = nullptr;
    if (FT_New_Face(BareLibrary(), font.path, 0, &face) != 0) {
        Fail("FT_New_Face failed", font.path);
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelHeight);
    return FaceHandle(face);
}

std::shared_ptr<Velquin::VFontFT> OpenLibraryFont(Velquin::VFontLibraryFT& library,
                                                  const BenchFont& font)
{
    std::shared_ptr<Velquin::VFontFT> opened = library.CreateFontFT(font.path, 0, kPixelHeight);
    if (opened == nullptr) {
        Fail("CreateFontFT failed", font.path);
    }
    return opened;
}

namespace {

bool OutlineExtractable(FT_Face face, FT_ULong code)
{
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Outline* outline = &face->glyph->outline;
    // A glyph without contours passes, so blank characters other than the space stay in the list.
    // Orientation is none when the contours' signed areas cancel out, which leaves no way to tell
    // inside from outside.
    return outline->n_contours <= 0 ||
           FT_Outline_Get_Orientation(outline) != FT_ORIENTATION_NONE;
}

} // namespace

const std::vector<wchar_t>& BenchCharacters(const BenchFont& font)
{
    // Keyed by path, so two BenchFont values with the same file share one list. Map nodes do not
    // move, so references handed out earlier survive later insertions.
    static std::map<std::string, std::vector<wchar_t>> lists;
    auto found = lists.find(font.path);
    if (found != lists.end()) {
        return found->second;
    }
    FaceHandle face = OpenBareFace(font);
    std::vector<wchar_t> characters;
    FT_UInt index = 0;
    // FreeType sets index to 0 past the last character, and at once for an empty map, so index and
    // not code ends the loop.
    for (FT_ULong code = FT_Get_First_Char(face.get(), &index); index != 0;
         code = FT_Get_Next_Char(face.get(), code, &index)) {
        if (code != 32 && OutlineExtractable(face.get(), code)) {
            characters.push_back(static_cast<wchar_t>(code));
        }
    }
    return lists.emplace(font.path, std::move(characters)).first->second;
}

const std::vector<ManyContourGlyph>& InstalledManyContourGlyphs()
{
    static const std::vector<ManyContourGlyph> glyphs = [] {
        const ManyContourGlyph candidates[] = {
            {{"AegeanFFFF3", "/usr/share/fonts/truetype/ancient-scripts/Aegean_hint.ttf"}, 0xFFFF3},
            {{"CretanF23F8", "/usr/share/fonts/truetype/ancient-scripts/Cretan_hint.ttf"}, 0xF23F8},
        };
        std::vector<ManyContourGlyph> found;
        for (const ManyContourGlyph& glyph : candidates) {
            if (std::ifstream(glyph.font.path, std::ios::binary).good()) {
                found.push_back(glyph);
            } else {
                std::fprintf(stderr, "bench: %s not installed (run scripts/setup); skipped\n",
                             glyph.font.path);
            }
        }
        return found;
    }();
    return glyphs;
}

std::shared_ptr<Velquin::VFontChar> ManyContourRecord(const ManyContourGlyph& glyph)
{
    // The font and its library go away on return; the shared record outlives both.
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontChar> record =
        OpenLibraryFont(library, glyph.font)->Decompose(static_cast<wchar_t>(glyph.codePoint));
    if (record == nullptr || record->outline->points.empty()) {
        Fail("the glyph of many contours has no points", glyph.font.path);
    }
    return record;
}

std::shared_ptr<Velquin::VFontChar> MedianGlyphRecord()
{
    static const std::shared_ptr<Velquin::VFontChar> median = [] {
        const BenchFont dejaVu{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        if (!std::ifstream(dejaVu.path, std::ios::binary).good()) {
            Fail("the median glyph's font is not installed", dejaVu.path);
        }
        Velquin::VFontLibraryFT library;
        std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, dejaVu);
        std::vector<std::shared_ptr<Velquin::VFontChar>> records;
        for (wchar_t character : BenchCharacters(dejaVu)) {
            std::shared_ptr<Velquin::VFontChar> record = opened->Decompose(character);
            // Blank glyphs would pull the median down, so they are left out.
            if (!record->outline->points.empty()) {
                records.push_back(record);
            }
        }
        // The stable sort keeps equal counts in code order, which the search below needs to find
        // the lowest code. With counts 10, 26, 26, 40 the middle index is 2, the count is 26, and
        // the record at index 1 is returned.
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return a->outline->points.size() < b->outline->points.size();
        });
        // The first of the median count, in code order.
        const std::size_t count = records[records.size() / 2]->outline->points.size();
        return *std::find_if(records.begin(), records.end(),
                             [count](const auto& r) { return r->outline->points.size() == count; });
    }();
    return median;
}

} // namespace VelquinBench
