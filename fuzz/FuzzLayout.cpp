// Lays out the input as UTF-8 text on a font made for shaping.
//
// Input layout:
//   byte 0      the font: bits 0-1 pick DejaVu Sans, Amiri, Lohit Devanagari
//               or the fixture simple.ttf (a font that is missing is
//               replaced by the fixture); bits 2-7 the pixel height (1 to 64)
//   the rest    the text, as it is
// Text that is not UTF-8 must throw std::invalid_argument and nothing else;
// other text gives a layout that keeps the record's promises
// (LayoutCheck.h), and the same layout a second time.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "FuzzInput.h"
#include "LayoutCheck.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef VELQUIN_FIXTURE_DIR
#error "VELQUIN_FIXTURE_DIR must name the folder of fixture fonts"
#endif

using namespace Velquin;

namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
    VELQUIN_FIXTURE_DIR "/simple.ttf",
};

// Fonts stay open across inputs: opening costs more than most layouts.
std::shared_ptr<VFontFT> FontFor(int which, int height)
{
    static VFontLibraryFT library;
    static std::shared_ptr<VFontFT> fonts[4];
    std::shared_ptr<VFontFT>& font = fonts[which];
    if (font == nullptr) {
        font = library.CreateFontFT(kFonts[which], 0, height);
        if (font == nullptr) {
            font = library.CreateFontFT(kFonts[3], 0, height);
        }
        if (font == nullptr) {
            VelquinFuzz::Fail("the fixture font does not open");
        }
    }
    font->Update(0, height);
    return font;
}

bool SameLayout(const VTextLayout& a, const VTextLayout& b)
{
    if (a.glyphs.size() != b.glyphs.size() || a.lines.size() != b.lines.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        if (a.glyphs[i].glyphIndex != b.glyphs[i].glyphIndex ||
            a.glyphs[i].cluster != b.glyphs[i].cluster || a.glyphs[i].x != b.glyphs[i].x ||
            a.glyphs[i].y != b.glyphs[i].y) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VelquinFuzz::InputReader input(data, size);
    const std::uint8_t options = input.Byte();
    const std::shared_ptr<VFontFT> font = FontFor(options & 3, 1 + (options >> 2));
    const std::string text(reinterpret_cast<const char*>(input.Rest()), input.Remaining());
    VTextLayout layout;
    try {
        layout = font->LayOutText(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    VelquinFuzz::CheckLayout(layout, text);
    VelquinFuzz::Require(SameLayout(layout, font->LayOutText(text)),
                         "the same text laid out twice differs");
    return 0;
}
