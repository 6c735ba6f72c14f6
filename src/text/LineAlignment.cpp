// Lines moved to where the alignment puts them, and justified lines
// stretched at their word separators.
#include "text/TextShaper.h"

#include <algorithm>

namespace Velquin {

void TextShaper::Shift(VTextLayout& layout, VTextLine& line, float dx)
{
    for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        layout.glyphs[g].x += dx;
    }
    line.left += dx;
    line.right += dx;
}

// Widens each of the line's separators by extra and moves what follows, rebuilding the ink box
// from the new positions. Must run before Shift, since left and right are recomputed from a pen
// that starts at 0.
void TextShaper::Stretch(VTextLayout& layout, VTextLine& line, LineShape& shape, float extra)
{
    shape.ink = Extent();
    std::size_t next = shape.firstSeparator;
    const std::size_t separatorsEnd = shape.firstSeparator + shape.separatorCount;
    float dx = 0, pen = 0;
    line.left = 0;
    line.right = 0;
    for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        VLaidOutGlyph& glyph = layout.glyphs[g];
        glyph.x += dx;
        const Ink& ink = InkOf(glyph);
        if (ink.any) {
            shape.ink.Add(glyph.x + ink.left, glyph.y + ink.bottom);
            shape.ink.Add(glyph.x + ink.right, glyph.y + ink.top);
        }
        // separatorGlyphs ascends within a line, so one cursor is enough. A separator keeps its
        // own place and only later glyphs move: with extra 3, those after the first separator move
        // by 3, those after the second by 6.
        if (next < separatorsEnd && separatorGlyphs[next] == g) {
            glyph.advanceX += extra;
            dx += extra;
            ++next;
        }
        pen += glyph.advanceX;
        line.left = std::min(line.left, pen);
        line.right = std::max(line.right, pen);
    }
}

void TextShaper::AlignLines(VTextLayout& layout)
{
    float width = style->maxWidth;
    // Without a maximum width, lines align within the widest content: beside one of 120, a
    // right-aligned line from 0 to 80 moves by 40.
    if (!(width > 0.0f)) {
        width = 0;
        for (const LineShape& shape : lineShapes) {
            width = std::max(width, shape.contentRight - shape.contentLeft);
        }
    }
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        VTextLine& line = layout.lines[l];
        LineShape& shape = lineShapes[l];
        const VTextAlign start = shape.rightToLeft ? VTextAlign::Right : VTextAlign::Left;
        const VTextAlign end = shape.rightToLeft ? VTextAlign::Left : VTextAlign::Right;
        VTextAlign align = style->align;
        if (align == VTextAlign::Start) {
            align = start;
        } else if (align == VTextAlign::End) {
            align = end;
        } else if (align == VTextAlign::Justify) {
            const float content = shape.contentRight - shape.contentLeft;
            // A paragraph's last line is not wrapped, so it keeps its natural width; content wider
            // than the line is not squeezed.
            if (line.wrapped && shape.separatorCount > 0 && content < width) {
                const float extra = width - content;
                Stretch(layout, line, shape, extra / static_cast<float>(shape.separatorCount));
                shape.contentRight += extra;
            }
            align = start;
        }
        float dx = 0;
        switch (align) {
        case VTextAlign::Right:
            dx = width - shape.contentRight;
            break;
        case VTextAlign::Center:
            // Hanging spaces do not count: content from 10 to 70 in a width of 100 gets (100 - 60)
            // / 2 - 10 = 10 and ends up from 20 to 80.
            dx = (width - (shape.contentRight - shape.contentLeft)) / 2 - shape.contentLeft;
            break;
        default:
            dx = 0.0f - shape.contentLeft;
            break;
        }
        if (dx != 0.0f) {
            Shift(layout, line, dx);
            // Shift leaves the shape's ink and content edges where they were, so the offset is
            // kept beside them.
            shape.dx = dx;
        }
    }
}

} // namespace Velquin
