// Text laid out for the commands: through the library's shaping for images,
// and one character after another for geometry.

#include "TextLayout.h"

#include "Text.h"

#include <velquin/VFontBitmap.h>
#include <velquin/VFontChar.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vfont {

namespace {

constexpr float kPixel = 64.0f; // 26.6 units per pixel

bool FitsWchar(char32_t character)
{
    return static_cast<unsigned long long>(character) <=
           static_cast<unsigned long long>(WCHAR_MAX);
}

// The advance of a space in pixels: the font's own no-break space where it
// is blank, else a quarter of the size. The library renders the space itself
// as a blank record whose advance is what the caller asks for.
int SpaceAdvance(const Velquin::VFontFT& font, int sizePx)
{
    std::shared_ptr<Velquin::VFontBitmap> noBreakSpace = font.CreateCharBitmap(0xA0, 0, 0);
    if (noBreakSpace != nullptr && noBreakSpace->IsBlank() && noBreakSpace->advance > 0) {
        return noBreakSpace->advance;
    }
    return std::max(1, sizePx / 4);
}

std::shared_ptr<Velquin::VFontBitmap> CharacterBitmap(const Velquin::VFontFT& font,
                                                      const Velquin::VLaidOutGlyph& glyph)
{
    const auto character = static_cast<char32_t>(glyph.glyphIndex);
    if (!FitsWchar(character)) return nullptr;
    const auto code = static_cast<wchar_t>(character);
    if (code == L' ') {
        // Asked for with twice the advance it should get: the library halves
        // both values for its blank record.
        const int advance = 2 * static_cast<int>(std::lround(glyph.advanceX / kPixel));
        return font.CreateCharBitmap(code, advance, advance);
    }
    return font.CreateCharBitmap(code, 0, 0);
}

} // namespace

Velquin::VTextLayout LayOut(Velquin::VFontFT& font, const std::string& utf8)
{
    return font.LayOutText(utf8);
}

std::shared_ptr<Velquin::VFontBitmap> RenderGlyph(const Velquin::VFontFT& font,
                                                  const Velquin::VLaidOutGlyph& glyph)
{
    return font.CreateGlyphBitmap(glyph.glyphIndex);
}

Velquin::VTextLayout LayOutCharacters(Velquin::VFontFT& font, const std::string& utf8)
{
    const Velquin::VFaceMetrics metrics = font.GetFaceMetrics();
    const float space = kPixel * static_cast<float>(SpaceAdvance(font, metrics.pixelHeight));
    const float lineHeight =
        metrics.lineHeight > 0.0f ? metrics.lineHeight : kPixel * 1.2f * metrics.pixelHeight;
    const std::u32string text = DecodeUtf8(utf8);

    Velquin::VTextLayout layout;
    Velquin::VTextLine line;
    float pen = 0.0f;
    std::size_t byte = 0;
    auto endLine = [&]() {
        line.right = std::max(line.left, pen);
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.lines.push_back(line);
        line = Velquin::VTextLine();
        line.baseline = layout.lines.back().baseline - lineHeight;
        line.firstGlyph = layout.glyphs.size();
        pen = 0.0f;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const std::size_t cluster = byte;
        byte += EncodeUtf8(std::u32string(1, c)).size();
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                ++i;
                ++byte;
            }
            endLine();
            continue;
        }
        if (c == U'\t') {
            pen = (std::floor(pen / (8.0f * space)) + 1.0f) * 8.0f * space;
            continue;
        }
        Velquin::VLaidOutGlyph glyph;
        glyph.glyphIndex = static_cast<unsigned int>(c);
        glyph.cluster = cluster;
        glyph.line = static_cast<int>(layout.lines.size());
        glyph.x = pen;
        glyph.y = line.baseline;
        if (c == U' ') {
            glyph.advanceX = space;
        } else {
            std::shared_ptr<Velquin::VFontBitmap> bitmap = CharacterBitmap(font, glyph);
            glyph.advanceX = bitmap != nullptr ? kPixel * static_cast<float>(bitmap->advance) : 0.0f;
        }
        pen += glyph.advanceX;
        layout.glyphs.push_back(glyph);
    }
    endLine();
    return layout;
}

std::shared_ptr<Velquin::VFontChar> OutlineOfGlyph(Velquin::VFontFT& font,
                                                   const Velquin::VLaidOutGlyph& glyph)
{
    const auto character = static_cast<char32_t>(glyph.glyphIndex);
    if (!FitsWchar(character) || character == U' ') return nullptr;
    return font.Decompose(static_cast<wchar_t>(character));
}

} // namespace vfont
