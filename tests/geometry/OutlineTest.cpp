// Outline extraction through the public interface, on small fixture fonts
// whose glyphs are drawn point by point (tests/fixtures/gen_geometry.py).
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

TEST(Outline, SquareInSimpleFont)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    std::shared_ptr<VFontChar> glyph = font->Decompose(L'A');
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(glyph->outline, nullptr);
    const GlyphOutline& outline = *glyph->outline;
    ASSERT_EQ(outline.points.size(), 4u);
    EXPECT_EQ(outline.points[1], vqk::Vector2(0, 64));
    EXPECT_EQ(outline.contourRanges, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(outline.contourKinds, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(font->Decompose(L' '), nullptr);
}

} // namespace
