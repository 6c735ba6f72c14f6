// Lays out the input as UTF-8 text on a font made for shaping.
//
// Input layout:
//   byte 0      the font: bits 0-1 pick DejaVu Sans, Amiri, Lohit Devanagari
//               or the fixture simple.ttf (a font that is missing is
//               replaced by the fixture); bits 2-7 the pixel height (1 to 64)
//   the rest    the text, as it is
// Text that is not UTF-8 must throw std::invalid_argument and nothing else;
// other text gives a layout that keeps the record's promises
// (LayoutCheck.h), and the same layout a second time. The text is then laid
// out again with a style that byte 0 and the text's length choose (a width
// from 1 to 256 px, an alignment, a direction, letter spacing), whose lines
// must cover the text in order, each glyph inside its line's bytes.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "FuzzInput.h"
#include "LayoutCheck.h"

#include <cmath>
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

// A style from what the input already holds, so that the seeds stay as they are.
VTextStyle StyleFor(std::uint8_t options, std::size_t length)
{
    VTextStyle style;
    style.maxWidth = 64.0f * static_cast<float>(1 + (length * 37 + options) % 256);
    style.align = static_cast<VTextAlign>(options % 6);
    style.direction = static_cast<VTextDirection>((options >> 3) % 3);
    style.letterSpacing = static_cast<float>(static_cast<int>(length % 5) - 2) * 32.0f;
    style.lineSpacing = 1.0f + static_cast<float>(options % 3) / 2.0f;
    return style;
}

void CheckStyledLayout(const VTextLayout& layout, const std::string& text)
{
    VelquinFuzz::Require(!layout.lines.empty(), "a styled layout has no line");
    std::size_t nextGlyph = 0, nextByte = 0;
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const VTextLine& line = layout.lines[l];
        VelquinFuzz::Require(line.firstGlyph == nextGlyph && line.textBegin == nextByte &&
                                 line.textEnd >= line.textBegin && line.textEnd <= text.size(),
                             "styled lines do not follow each other through the text");
        VelquinFuzz::Require(std::isfinite(line.left) && std::isfinite(line.right) &&
                                 line.left <= line.right,
                             "a styled line's extent is not finite");
        VelquinFuzz::Require(!line.wrapped || l + 1 < layout.lines.size(),
                             "the last line says it wraps");
        for (std::size_t g = nextGlyph; g < nextGlyph + line.glyphCount; ++g) {
            const VLaidOutGlyph& glyph = layout.glyphs.at(g);
            VelquinFuzz::Require(glyph.line == static_cast<int>(l) && glyph.cluster >= line.textBegin &&
                                     glyph.cluster < line.textEnd,
                                 "a styled glyph lies outside its line's text");
            VelquinFuzz::Require(std::isfinite(glyph.x) && std::isfinite(glyph.advanceX),
                                 "a styled glyph position is not finite");
        }
        nextGlyph += line.glyphCount;
        nextByte = line.textEnd;
    }
    VelquinFuzz::Require(nextGlyph == layout.glyphs.size() && nextByte == text.size(),
                         "styled lines leave glyphs or text out");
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
    CheckStyledLayout(font->LayOutText(text, StyleFor(options, text.size())), text);
    return 0;
}
