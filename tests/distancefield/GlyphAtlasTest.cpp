// VGlyphAtlas: rectangles apart by the padding, page pixels equal to each
// glyph's own image, placements kept when glyphs are added later, texture
// coordinates, page use, and bad arguments.

#include <velquin/VGlyphAtlas.h>
#include <velquin/VTextStyle.h>

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Velquin::VAtlasGlyph;
using Velquin::VGlyphAtlas;
using Velquin::VGlyphAtlasKind;

// Builds atlases of four image kinds over test fonts and compares what they hold with what the
// font itself renders and lays out. The parameterised tests share a fixture that opens the font,
// and each builds its own atlas for the kind under test. The remaining tests cover constructor
// arguments, characters and glyph indices without images, and quads for laid-out text. Control
// runs from library to font to atlas, then glyphs are added by character, by index or through a
// layout, and the glyph list and pages are read back.
constexpr int kPixelSize = 48;
// Small enough that the Latin set at 48 pixels spills over several pages, which the packing tests
// demand. Pages are square here, so the same number serves as width, height and pixels per row in
// the index arithmetic below.
constexpr int kPage = 256;
constexpr int kPadding = 2;

// Both ends are included: 0x20 to 0x7E gives 95 characters.
std::vector<wchar_t> Range(wchar_t first, wchar_t last)
{
    std::vector<wchar_t> characters;
    for (wchar_t c = first; c <= last; ++c) characters.push_back(c);
    return characters;
}

// ASCII and Latin-1, the printable parts.
std::vector<wchar_t> Latin()
{
    // 95 characters here and 96 from 0xA0 to 0xFF make 191. The packing test expects one atlas
    // entry for each, and each entry must be the one its own glyph index finds, so no two of these
    // characters may share a glyph in the font used.
    std::vector<wchar_t> characters = Range(0x20, 0x7E);
    const std::vector<wchar_t> upper = Range(0xA0, 0xFF);
    characters.insert(characters.end(), upper.begin(), upper.end());
    return characters;
}

// Channels are also bytes per pixel. Coverage and the single-channel field both fall through to 1.
int ChannelsOf(VGlyphAtlasKind kind)
{
    return kind == VGlyphAtlasKind::Msdf ? 3 : kind == VGlyphAtlasKind::Mtsdf ? 4 : 1;
}

// The glyph's own image as the atlas should hold it: a byte per pixel and
// channel, bottom row first.
std::vector<std::uint8_t> OwnImage(Velquin::VFontFT& font, VGlyphAtlasKind kind, float spread, wchar_t c,
                                   unsigned int glyphIndex)
{
    // Called only for characters the atlas has already accepted, because the returned images are
    // read without a null check. An empty vector means the glyph has no pixels, as for the space.
    if (kind == VGlyphAtlasKind::DistanceField) {
        return font.CreateCharDistanceField(c, spread)->pixels;
    }
    if (kind != VGlyphAtlasKind::Coverage) {
        const auto type =
            kind == VGlyphAtlasKind::Msdf ? Velquin::VDistanceFieldType::Msdf : Velquin::VDistanceFieldType::Mtsdf;
        return font.CreateGlyphDistanceField(glyphIndex, spread, type)->pixels;
    }
    std::shared_ptr<Velquin::VFontBitmap> bitmap = font.CreateCharBitmap(c, 0, 0);
    std::vector<std::uint8_t> coverage;
    // The bitmap holds two bytes per pixel and only the second is coverage, so the loop starts at
    // 1 and steps by 2: bytes 0 to 5 yield bytes 1, 3 and 5. The result has one byte per pixel,
    // the same shape as a one-channel page.
    for (std::size_t k = 1; k < bitmap->pixels.size(); k += 2) coverage.push_back(bitmap->pixels[k]);
    return coverage;
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores, as GoogleTest requires. Coverage ignores the spread and passes 0.
struct KindCase {
    const char* name;
    VGlyphAtlasKind kind;
    float spread;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest makes a new fixture object for each test, so library, font and atlas start afresh
// every time and no glyphs carry over from one test to the next.
class GlyphAtlasTest : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
        font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, kPixelSize);
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the font
        // without checking it again.
        ASSERT_NE(font, nullptr);
    }
    VGlyphAtlas Make() const
    {
        // Each call gives a new, empty atlas. Tests that need another page size or padding call
        // the constructor themselves.
        return VGlyphAtlas(font, kPixelSize, GetParam().kind, GetParam().spread, kPage, kPage, kPadding);
    }

    // Declared before the font so that it is destroyed after it: members go in reverse order of
    // declaration.
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font;
};

// Placed in two batches: ASCII first, then Latin-1, which needs new pages
// and must leave every earlier placement and its pixels as they were.
TEST_P(GlyphAtlasTest, PacksApartKeepsPlacementsAndHoldsEachGlyphsImage)
{
    const KindCase& c = GetParam();
    const int channels = ChannelsOf(c.kind);
    VGlyphAtlas atlas = Make();
    EXPECT_TRUE(atlas.Add(Range(0x20, 0x7E)).empty());
    // A copy, as are the page pixels below. A reference would show the atlas after the second Add,
    // and the comparison would then only check the atlas against itself.
    const std::vector<VAtlasGlyph> first = atlas.GetGlyphs();
    const std::size_t firstPages = atlas.GetPages().size();
    std::vector<std::vector<std::uint8_t>> firstPixels;
    for (const auto& page : atlas.GetPages()) firstPixels.push_back(page.pixels);

    std::vector<wchar_t> more = Range(0xA0, 0xFF);
    more.push_back(L'A'); // already there: taken once
    EXPECT_TRUE(atlas.Add(more).empty());
    const std::vector<VAtlasGlyph>& glyphs = atlas.GetGlyphs();
    const auto& pages = atlas.GetPages();
    // 95 and 96 characters make 191 entries. The repeated A would make 192 if it were stored
    // twice.
    ASSERT_EQ(glyphs.size(), Latin().size());
    EXPECT_GT(pages.size(), firstPages);
    ASSERT_NE(atlas.Find(L' '), nullptr);
    // Page -1 marks a glyph that has no pixels. It still has an entry, because text needs its
    // advance.
    EXPECT_EQ(atlas.Find(L' ')->page, -1);
    EXPECT_GT(atlas.Find(L' ')->advance, 0) << "the space has the font's own advance";
    EXPECT_GE(pages.size(), 3u);

    // Compares by position in the list, so later additions must also leave the earlier entries at
    // the front and in their order.
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(glyphs[k].page, first[k].page);
        EXPECT_EQ(glyphs[k].x, first[k].x);
        EXPECT_EQ(glyphs[k].y, first[k].y);
    }
    // Every pixel the first batch wrote is unchanged.
    for (const VAtlasGlyph& g : first) {
        if (g.page < 0) continue;
        for (int row = 0; row < g.height; ++row) {
            for (int col = 0; col < g.width * channels; ++col) {
                // The column counts bytes, not pixels, so it is added after multiplying by the
                // channels. With x = 2, y = 2, row 0, four channels and col 5: (2 * 256 + 2) * 4 +
                // 5 = 2061, the second byte of the pixel at x = 3.
                const std::size_t at = (static_cast<std::size_t>(g.y + row) * kPage + g.x) * channels + col;
                ASSERT_EQ(pages[g.page].pixels[at], firstPixels[g.page][at]);
            }
        }
    }

    // One cell per page pixel: 0 is free, 1 is some glyph's padding, 2 is a glyph's own pixel.
    // Paddings may overlap each other but not a glyph's pixels, so neighbours need one padding
    // between them, not two. If one glyph's last column is 9, columns 10 and 11 are padding and
    // the next glyph may start at 12. Testing for both 1 and 2 finds a clash whichever glyph is
    // drawn first.
    std::vector<std::vector<char>> owner(pages.size(), std::vector<char>(kPage * kPage, 0));
    for (const VAtlasGlyph& g : glyphs) {
        SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(g.character)));
        // Compares addresses, so both lookups must lead to this very element of the list and not
        // to an equal copy.
        ASSERT_EQ(atlas.Find(g.character), &g);
        ASSERT_EQ(atlas.FindGlyph(g.glyphIndex), &g);
        EXPECT_EQ(pages[0].channels, channels);
        const std::vector<std::uint8_t> own = OwnImage(*font, c.kind, c.spread, g.character, g.glyphIndex);
        if (own.empty()) {
            EXPECT_EQ(g.page, -1);
            EXPECT_EQ(g.width * g.height, 0);
            continue;
        }
        ASSERT_GE(g.page, 0);
        ASSERT_LT(static_cast<std::size_t>(g.page), pages.size());
        // Fatal, because the pixel comparison below indexes the glyph's own image by this width
        // and height.
        ASSERT_EQ(own.size(), static_cast<std::size_t>(g.width) * g.height * channels);
        // Inside the page with the padding to its edges.
        EXPECT_GE(g.x, kPadding);
        EXPECT_GE(g.y, kPadding);
        EXPECT_LE(g.x + g.width, kPage - kPadding);
        EXPECT_LE(g.y + g.height, kPage - kPadding);
        // Texture coordinates at the rectangle's edges.
        EXPECT_FLOAT_EQ(g.u0 * kPage, static_cast<float>(g.x));
        // The right coordinate lies on the outer edge, one past the last pixel, not at that
        // pixel's centre: x = 2 and width 30 give 32 / 256 = 0.125.
        EXPECT_FLOAT_EQ(g.u1 * kPage, static_cast<float>(g.x + g.width));
        EXPECT_FLOAT_EQ(g.v0 * kPage, static_cast<float>(g.y));
        EXPECT_FLOAT_EQ(g.v1 * kPage, static_cast<float>(g.y + g.height));
        // The rectangle grown by the padding meets no other glyph's pixels.
        for (int row = -kPadding; row < g.height + kPadding; ++row) {
            for (int col = -kPadding; col < g.width + kPadding; ++col) {
                const int x = g.x + col, y = g.y + row;
                // A glyph that meets the edge checks above never reaches this skip. Those checks
                // do not stop the test when they fail, so this keeps the index inside the page.
                if (x < 0 || y < 0 || x >= kPage || y >= kPage) continue;
                char& cell = owner[g.page][static_cast<std::size_t>(y) * kPage + x];
                const bool inRect = row >= 0 && col >= 0 && row < g.height && col < g.width;
                ASSERT_NE(cell, 2) << "overlaps another glyph at (" << x << ", " << y << ")";
                if (inRect) {
                    ASSERT_EQ(cell, 0) << "another glyph's padding at (" << x << ", " << y << ")";
                    cell = 2;
                    for (int channel = 0; channel < channels; ++channel) {
                        // Row 0 of the image is compared with the rectangle's row at its y, so
                        // rows run the same way in both and nothing is flipped.
                        ASSERT_EQ(pages[g.page].pixels[(static_cast<std::size_t>(y) * kPage + x) * channels + channel],
                                  own[(static_cast<std::size_t>(row) * g.width + col) * channels + channel]);
                    }
                } else if (cell == 0) {
                    cell = 1;
                }
            }
        }
    }
    // Nothing outside the glyphs' rectangles.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(pages[p].pixels.size(), owner[p].size() * channels);
        for (std::size_t k = 0; k < owner[p].size(); ++k) {
            // Padding cells hold 1 and are checked here too, so the padding must stay zero in
            // every channel, not only the unused space.
            if (owner[p][k] != 2) {
                for (int channel = 0; channel < channels; ++channel) {
                    ASSERT_EQ(pages[p].pixels[k * channels + channel], 0) << "page " << p << " pixel " << k;
                }
            }
        }
    }
}

// At least 80% of each full page (all but the last) covered by glyph images,
// their padding not counted, when the whole set is added at once with a
// padding of one pixel.
TEST_P(GlyphAtlasTest, FullPagesAreMostlyUsed)
{
    VGlyphAtlas atlas(font, kPixelSize, GetParam().kind, GetParam().spread, kPage, kPage, 1);
    EXPECT_TRUE(atlas.Add(Latin()).empty());
    const auto& pages = atlas.GetPages();
    ASSERT_GE(pages.size(), 3u);
    std::vector<long long> used(pages.size(), 0);
    for (const VAtlasGlyph& g : atlas.GetGlyphs()) {
        // Counts image pixels only. A page has 256 * 256 = 65536, so the 80% bound needs at least
        // 52429 of them.
        if (g.page >= 0) used[g.page] += static_cast<long long>(g.width) * g.height;
    }
    for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
        const double share = static_cast<double>(used[p]) / (kPage * kPage);
        std::printf("page %zu: %.1f%% of its area in glyph images\n", p, 100.0 * share);
        EXPECT_GE(share, 0.80) << "page " << p;
    }
}

// A batch is taken whole or not at all when a glyph is too large. The full stop comes before the W
// in the list, so adding glyphs one by one until the failure would leave it behind.
TEST_P(GlyphAtlasTest, GlyphLargerThanAPageIsRefusedAndNothingAdded)
{
    const KindCase& c = GetParam();
    // With a padding of 2 on each side, 40 pixels leave 36 for a glyph. The i fits, the W (U+0057)
    // does not.
    VGlyphAtlas atlas(font, kPixelSize, c.kind, c.spread, 40, 200, kPadding);
    EXPECT_TRUE(atlas.Add({L'i'}).empty());
    try {
        atlas.Add({L'.', L'W', L'l'});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // Only the text around the glyph's measured size is checked, since that size differs
        // between the image kinds.
        EXPECT_NE(std::string(error.what()).find("glyph U+0057 is "), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("does not fit a page of 40 x 200"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(atlas.GetGlyphs().size(), 1u);
    EXPECT_EQ(atlas.Find(L'.'), nullptr);
}

// Runs each of the three parameterised tests once per kind, twelve in all, with names ending in
// the kind, such as FullPagesAreMostlyUsed/Msdf.
INSTANTIATE_TEST_SUITE_P(Kinds, GlyphAtlasTest,
                         ::testing::Values(KindCase{"Coverage", VGlyphAtlasKind::Coverage, 0.0f},
                                           KindCase{"DistanceField", VGlyphAtlasKind::DistanceField, 8.0f},
                                           KindCase{"Msdf", VGlyphAtlasKind::Msdf, 4.0f},
                                           KindCase{"Mtsdf", VGlyphAtlasKind::Mtsdf, 4.0f}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// Compares the whole message, so a row passes only if the constructor refuses that argument for
// that reason.
TEST(GlyphAtlasArgumentsTest, BadArgumentsThrowWithTheReason)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font =
        library.CreateFontFT(VelquinTest::Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    struct Case {
        std::shared_ptr<Velquin::VFontFT> font;
        int size;
        VGlyphAtlasKind kind;
        float spread;
        int width, height, padding;
        const char* message;
    };
    // Each row spoils one thing and keeps the rest acceptable, so the message can be traced to it.
    // The page 8 pixels wide is the boundary case: 8 - 2 * 4 leaves no column. Coverage rows pass
    // a spread of 0 and must still be refused for another reason, while the same 0 is an error for
    // a distance field.
    const Case cases[] = {
        {nullptr, 16, VGlyphAtlasKind::Coverage, 0, 64, 64, 1, "VGlyphAtlas: the font is null"},
        {font, 0, VGlyphAtlasKind::Coverage, 0, 64, 64, 1, "VGlyphAtlas: the pixel size must be at least 1"},
        {font, 16, VGlyphAtlasKind::Coverage, 0, 64, 64, -1, "VGlyphAtlas: the padding must not be negative"},
        {font, 16, VGlyphAtlasKind::Coverage, 0, 8, 64, 4,
         "VGlyphAtlas: a page of 8 x 64 pixels has no room inside a padding of 4"},
        {font, 16, VGlyphAtlasKind::Coverage, 0, 0, 0, 0,
         "VGlyphAtlas: a page of 0 x 0 pixels has no room inside a padding of 0"},
        {font, 16, VGlyphAtlasKind::Coverage, 0, 20000, 64, 0,
         "VGlyphAtlas: a page side must be at most 16384 pixels"},
        {font, 16, VGlyphAtlasKind::DistanceField, 0, 64, 64, 1,
         "VGlyphAtlas: the spread must be more than 0 and at most 256 pixels"},
        {font, 16, VGlyphAtlasKind::DistanceField, -2, 64, 64, 1,
         "VGlyphAtlas: the spread must be more than 0 and at most 256 pixels"},
        {font, 16, VGlyphAtlasKind::Msdf, 300, 64, 64, 1,
         "VGlyphAtlas: the spread must be more than 0 and at most 256 pixels"},
        {font, 16, static_cast<VGlyphAtlasKind>(9), 2, 64, 64, 1, "VGlyphAtlas: unknown kind"},
    };
    for (const Case& c : cases) {
        try {
            VGlyphAtlas atlas(c.font, c.size, c.kind, c.spread, c.width, c.height, c.padding);
            // Records the failure without leaving the test, so one run reports every row that is
            // wrongly accepted.
            ADD_FAILURE() << "no exception for: " << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(GlyphAtlasArgumentsTest, CharactersWithoutImagesAreReturned)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font =
        library.CreateFontFT(VelquinTest::Fixture("geometry.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    VGlyphAtlas atlas(font, 16, VGlyphAtlasKind::DistanceField, 2.0f, 64, 64, 1);
    // Unlike a glyph too large for the page, a character without an image does not undo the batch:
    // A and B are added and only N comes back.
    EXPECT_EQ(atlas.Add({L'A', L'N', L'B'}), std::vector<wchar_t>{L'N'});
    EXPECT_EQ(atlas.GetGlyphs().size(), 2u);
    EXPECT_EQ(atlas.Find(L'N'), nullptr);
    EXPECT_EQ(atlas.GetSpread(), 2.0f);
    EXPECT_EQ(atlas.GetKind(), VGlyphAtlasKind::DistanceField);
}

// A glyph added by its index and by a character that shows it is one
// entry; indices the font lacks are returned and add nothing.
TEST(GlyphAtlasGlyphIndexTest, CharactersAndIndicesShareOneEntry)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, kPixelSize);
    ASSERT_NE(font, nullptr);
    // Takes the index from a laid-out text of one character. The checked access throws, and so
    // fails the test, if the layout is empty.
    const unsigned int a = font->LayOutText("A").glyphs.at(0).glyphIndex;
    const unsigned int b = font->LayOutText("B").glyphs.at(0).glyphIndex;
    VGlyphAtlas atlas(font, kPixelSize, VGlyphAtlasKind::Msdf, 4.0f, kPage, kPage, kPadding);
    // The repeated index is taken once and the unknown one is handed back, which leaves a single
    // entry.
    EXPECT_EQ(atlas.AddGlyphs({a, a, 999999u}), std::vector<unsigned int>{999999u});
    // An index far past the font's glyphs costs no table that long.
    EXPECT_EQ(atlas.AddGlyphs({0xFFFFFFF0u}), std::vector<unsigned int>{0xFFFFFFF0u});
    EXPECT_EQ(atlas.FindGlyph(0xFFFFFFF0u), nullptr);
    ASSERT_EQ(atlas.GetGlyphs().size(), 1u);
    EXPECT_EQ(atlas.FindGlyph(999999u), nullptr);
    // Not used after the next Add, which may move the entries; the checks there look the glyph up
    // again.
    const VAtlasGlyph* byIndex = atlas.FindGlyph(a);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->character, 0) << "added by its index alone";
    EXPECT_EQ(atlas.Find(L'A'), nullptr);

    // A is already present by its index, so its entry only gains the character and B alone is new:
    // one entry becomes two.
    EXPECT_TRUE(atlas.Add({L'A', L'B'}).empty());
    ASSERT_EQ(atlas.GetGlyphs().size(), 2u);
    EXPECT_EQ(atlas.Find(L'A'), atlas.FindGlyph(a));
    EXPECT_EQ(atlas.Find(L'A')->character, L'A');
    EXPECT_EQ(atlas.Find(L'B'), atlas.FindGlyph(b));
    EXPECT_EQ(atlas.Find(L'B')->glyphIndex, b);
    EXPECT_TRUE(atlas.AddGlyphs({b}).empty());
    EXPECT_EQ(atlas.GetGlyphs().size(), 2u);
    EXPECT_EQ(atlas.GetPages().at(0).channels, 3);
}

// Quads for shaped text (a ligature, kerning, two lines): one per glyph with
// pixels, in layout order, each the glyph's image at its laid-out place; a
// second call adds nothing and gives the same quads.
TEST(GlyphAtlasPlaceTextTest, OneQuadPerInkedGlyphAtItsPlace)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, kPixelSize);
    ASSERT_NE(font, nullptr);
    const Velquin::VTextLayout layout = font->LayOutText("AVA To ffi\nlast line");
    EXPECT_EQ(layout.pixelSize, static_cast<float>(kPixelSize));
    VGlyphAtlas atlas(font, kPixelSize, VGlyphAtlasKind::Mtsdf, 4.0f, kPage, kPage, kPadding);
    // The atlas is still empty here, so placing the text must itself add the glyphs it needs, the
    // blank ones included.
    const std::vector<Velquin::VGlyphQuad> quads = atlas.PlaceText(layout);
    // Walks the quads in step with the layout and moves on only at glyphs with pixels. A quad that
    // is missing, extra or out of order therefore shows up as a mismatch.
    std::size_t next = 0;
    std::size_t inked = 0;
    for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
        const Velquin::VLaidOutGlyph& laid = layout.glyphs[k];
        const VAtlasGlyph* glyph = atlas.FindGlyph(laid.glyphIndex);
        ASSERT_NE(glyph, nullptr) << "glyph " << k;
        if (glyph->page < 0) continue;
        ++inked;
        ASSERT_LT(next, quads.size());
        const Velquin::VGlyphQuad& quad = quads[next++];
        // This is the position in the layout's list, not the font's glyph index.
        EXPECT_EQ(quad.glyph, k);
        EXPECT_EQ(quad.page, glyph->page);
        // Layout positions are in 1/64 pixel, atlas offsets in whole pixels: a position of 96 with
        // an offset of 3 gives 96 / 64 + 3 = 4.5.
        EXPECT_FLOAT_EQ(quad.x0, laid.x / 64.0f + glyph->offsetX);
        EXPECT_FLOAT_EQ(quad.y0, laid.y / 64.0f + glyph->offsetY);
        EXPECT_FLOAT_EQ(quad.x1 - quad.x0, static_cast<float>(glyph->width));
        EXPECT_FLOAT_EQ(quad.y1 - quad.y0, static_cast<float>(glyph->height));
        EXPECT_EQ(quad.u0, glyph->u0);
        EXPECT_EQ(quad.v0, glyph->v0);
        EXPECT_EQ(quad.u1, glyph->u1);
        EXPECT_EQ(quad.v1, glyph->v1);
    }
    EXPECT_EQ(quads.size(), inked);
    EXPECT_LT(inked, layout.glyphs.size()) << "the spaces give no quad";
    // The y axis points up, so a lower line has negative positions. The last quad belongs to the
    // second line.
    EXPECT_LT(quads.back().y0, -40.0f) << "the second line lies one line lower";
    const std::size_t entries = atlas.GetGlyphs().size();
    const std::vector<Velquin::VGlyphQuad> again = atlas.PlaceText(layout);
    EXPECT_EQ(atlas.GetGlyphs().size(), entries);
    ASSERT_EQ(again.size(), quads.size());
    for (std::size_t k = 0; k < quads.size(); ++k) {
        EXPECT_EQ(again[k].glyph, quads[k].glyph);
        EXPECT_EQ(again[k].x0, quads[k].x0);
        EXPECT_EQ(again[k].u0, quads[k].u0);
    }
}

// A layout with a fallback font: each atlas places the glyphs of its own
// font, and one atlas per font gives every inked glyph exactly one quad.
TEST(GlyphAtlasPlaceTextTest, OneAtlasPerFontOfALayoutWithFallbacks)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VELQUIN_REQUIRE_FONT(VelquinTest::kWenQuanYi);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, kPixelSize);
    std::shared_ptr<Velquin::VFontFT> cjk = library.CreateFontFT(VelquinTest::kWenQuanYi, 0, kPixelSize);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(cjk, nullptr);
    Velquin::VTextStyle style;
    style.fallbacks = {cjk};
    // The escapes are two ideographs of three UTF-8 bytes each. The exclamation mark is no
    // hexadecimal digit, so it ends the last escape.
    const Velquin::VTextLayout layout = font->LayOutText("Hi \xE4\xB8\x96\xE7\x95\x8C!", style);
    VGlyphAtlas own(font, kPixelSize, VGlyphAtlasKind::Coverage, 0.0f, kPage, kPage, kPadding);
    VGlyphAtlas fallback(cjk, kPixelSize, VGlyphAtlasKind::Coverage, 0.0f, kPage, kPage, kPadding);
    const std::vector<Velquin::VGlyphQuad> ownQuads = own.PlaceText(layout);
    // The second argument picks the font by its number in the layout: 0, the default, is the font
    // that laid out the text, and 1 is the first fallback.
    const std::vector<Velquin::VGlyphQuad> fallbackQuads = fallback.PlaceText(layout, 1);
    std::vector<int> quadsOfGlyph(layout.glyphs.size(), 0);
    for (const auto& quad : ownQuads) {
        EXPECT_EQ(layout.glyphs[quad.glyph].font, 0);
        ++quadsOfGlyph[quad.glyph];
    }
    for (const auto& quad : fallbackQuads) {
        EXPECT_EQ(layout.glyphs[quad.glyph].font, 1);
        ++quadsOfGlyph[quad.glyph];
    }
    EXPECT_EQ(fallbackQuads.size(), 2u) << "the two ideographs";
    EXPECT_EQ(ownQuads.size(), 3u) << "H, i and !: the space has no ink";
    // Three quads and two make five for six glyphs. With at most one each, only the space goes
    // without.
    for (std::size_t k = 0; k < layout.glyphs.size(); ++k) {
        EXPECT_LE(quadsOfGlyph[k], 1) << "glyph " << k;
    }
    // A font number that no glyph uses is a valid question with an empty answer; a negative one is
    // an error.
    EXPECT_TRUE(own.PlaceText(layout, 2).empty()) << "no glyph of a third font";
    EXPECT_THROW(own.PlaceText(layout, -1), std::invalid_argument);
}

// The font lays out at 32 pixels and the atlas holds images for 48, so the positions and images
// would not match. The atlas throws instead of scaling.
TEST(GlyphAtlasPlaceTextTest, LayoutOfAnotherSizeIsRefused)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 32);
    ASSERT_NE(font, nullptr);
    const Velquin::VTextLayout layout = font->LayOutText("size");
    VGlyphAtlas atlas(font, kPixelSize, VGlyphAtlasKind::Coverage, 0.0f, kPage, kPage, kPadding);
    EXPECT_THROW(atlas.PlaceText(layout), std::invalid_argument);
    EXPECT_THROW(atlas.PlaceText(Velquin::VTextLayout{}), std::invalid_argument);
    // A layout put together by hand, with an index the font lacks: no quad.
    Velquin::VTextLayout made;
    // Set to the atlas's size so that the layout passes the size check and the unknown index is
    // what gets tested.
    made.pixelSize = static_cast<float>(kPixelSize);
    made.glyphs.resize(1);
    made.glyphs[0].glyphIndex = 0xFFFFFFF0u;
    EXPECT_TRUE(atlas.PlaceText(made).empty());
    EXPECT_TRUE(atlas.GetGlyphs().empty());
}

// A bitmap-only font at a size it has no strike for has no images: a
// coverage atlas returns its characters instead of adding blank glyphs, and
// every distance-field atlas returns them at every size.
TEST(GlyphAtlasArgumentsTest, BitmapFontWithoutAStrikeForTheSizeRendersNothing)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font =
        library.CreateFontFT(VelquinTest::Fixture("bitmap-strikes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The atlas renders at the size given here, not at the 16 the font was opened with. That lets
    // one font serve both the size without a strike and the size with one.
    VGlyphAtlas unstruck(font, 20, VGlyphAtlasKind::Coverage, 0.0f, 64, 64, 1);
    EXPECT_EQ(unstruck.Add({L'A'}), std::vector<wchar_t>{L'A'});
    EXPECT_TRUE(unstruck.GetGlyphs().empty());
    VGlyphAtlas struck(font, 16, VGlyphAtlasKind::Coverage, 0.0f, 64, 64, 1);
    EXPECT_TRUE(struck.Add({L'A'}).empty());
    ASSERT_NE(struck.Find(L'A'), nullptr);
    EXPECT_EQ(struck.Find(L'A')->width, 5);
    for (VGlyphAtlasKind kind : {VGlyphAtlasKind::DistanceField, VGlyphAtlasKind::Msdf, VGlyphAtlasKind::Mtsdf}) {
        // Uses 16, the size that has just worked for coverage, so the refusal comes from the kind
        // of image and not from a missing strike.
        VGlyphAtlas field(font, 16, kind, 2.0f, 64, 64, 1);
        EXPECT_EQ(field.Add({L'A'}), std::vector<wchar_t>{L'A'});
        EXPECT_TRUE(field.GetGlyphs().empty());
    }
}

} // namespace
