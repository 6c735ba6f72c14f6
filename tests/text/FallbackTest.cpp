// Layout with fallback fonts: each run shaped with the font that maps it, as
// hb-shape shapes that run with that font (fallback-cases.txt, run at build
// time), the box over every font's ink, lines spaced by the text's own font,
// and whole-string meshes taking each glyph from its font.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "HbShapeOracle.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VELQUIN_FALLBACK_CASES
#error "VELQUIN_FALLBACK_CASES must name the file of fallback runs"
#endif
#ifndef VELQUIN_FALLBACK_ORACLE
#error "VELQUIN_FALLBACK_ORACLE must name the folder of hb-shape's output"
#endif

using Velquin::VFontFT;
using Velquin::VFontLibraryFT;
using Velquin::VTextLayout;
using namespace VelquinTest::Oracle;

namespace {

using Fonts = std::vector<std::shared_ptr<VFontFT>>;

Velquin::VTextStyle WithFallbacks(const Fonts& fallbacks)
{
    Velquin::VTextStyle style;
    style.fallbacks = fallbacks;
    return style;
}

VTextLayout LayOut(VFontFT& font, const std::string& utf8, const Fonts& fallbacks)
{
    return font.LayOutText(utf8, WithFallbacks(fallbacks));
}

// DejaVu Sans at 48 px with WenQuanYi Micro Hei (48 px) and Noto Color Emoji
// (its one strike, 109 px) as fallbacks.
class FallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path :
             {VelquinTest::kDejaVuSans, VelquinTest::kWenQuanYi, VelquinTest::kNotoColorEmoji}) {
            if (!VelquinTest::FileExists(path)) {
                GTEST_SKIP() << "font not installed: " << path << " (run scripts/setup)";
            }
        }
        main = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
        fallbacks.push_back(library.CreateFontFT(VelquinTest::kWenQuanYi, 0, 48));
        fallbacks.push_back(library.CreateFontFT(VelquinTest::kNotoColorEmoji, 0, 109));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(fallbacks[0], nullptr);
        ASSERT_NE(fallbacks[1], nullptr);
        ASSERT_TRUE(fallbacks[1]->GetFaceMetrics().sizeAccepted);
    }
    VFontFT& FontOf(int index)
    {
        return index == 0 ? *main : *fallbacks[static_cast<std::size_t>(index - 1)];
    }

    VFontLibraryFT library;
    std::shared_ptr<VFontFT> main;
    Fonts fallbacks;
};

struct FallbackLayout {
    const char* name;
    // The runs in visual order: the case in fallback-cases.txt and the font
    // (0 DejaVu Sans, 1 WenQuanYi, 2 Noto Color Emoji) that should shape it.
    std::vector<std::pair<const char*, int>> runs;
};

// One line of fallback-cases.txt: a run, its bytes in the text.
struct FallbackRun {
    std::string name;
    std::size_t offset = 0;
    std::string text;
};

const FallbackRun* FindFallbackRun(const std::string& name)
{
    static const std::vector<FallbackRun> runs = [] {
        std::vector<FallbackRun> all;
        std::ifstream file(VELQUIN_FALLBACK_CASES, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            const std::vector<std::string> fields = Split(line, '|');
            if (line.empty() || line[0] == '#' || fields.size() != 6) {
                continue;
            }
            all.push_back({fields[0], std::stoul(Split(fields[4], ':').at(0)), fields[5]});
        }
        return all;
    }();
    for (const FallbackRun& run : runs) {
        if (run.name == name) {
            return &run;
        }
    }
    return nullptr;
}

TEST_F(FallbackTest, EachRunIsShapedAsHbShapeShapesItWithItsFont)
{
    // "Hello 世界 😀 مرحبا": DejaVu Sans has the smiley and the Arabic itself.
    // "世́ 🦊 U+100000": the accent stays with its ideograph although DejaVu
    // Sans has it; the fox only Noto Color Emoji has; no font has U+100000.
    const std::vector<FallbackLayout> layouts = {
        {"Mixed", {{"MixedLatin", 0}, {"MixedHan", 1}, {"MixedSmiley", 0}, {"MixedArabic", 0}}},
        {"Accent", {{"AccentHan", 1}, {"AccentSpace", 0}, {"AccentFox", 2}, {"AccentUnmapped", 0}}},
    };
    for (const FallbackLayout& expected : layouts) {
        SCOPED_TRACE(expected.name);
        struct Want {
            OracleGlyph glyph;
            int font;
        };
        std::vector<Want> want;
        std::string text;
        for (const auto& run : expected.runs) {
            const FallbackRun* c = FindFallbackRun(run.first);
            ASSERT_NE(c, nullptr) << run.first;
            text = c->text;
            std::vector<OracleGlyph> glyphs;
            if (!ReadOracle(VELQUIN_FALLBACK_ORACLE, c->name, 0, glyphs)) {
                GTEST_SKIP() << "no hb-shape output for " << c->name
                             << " (install libharfbuzz-bin, scripts/setup, and rebuild)";
            }
            for (OracleGlyph g : glyphs) {
                g.cluster += c->offset;
                want.push_back({g, run.second});
            }
        }
        const VTextLayout layout = LayOut(*main, text, fallbacks);
        ASSERT_EQ(layout.lines.size(), 1u);
        ASSERT_EQ(layout.glyphs.size(), want.size());
        float pen = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("glyph " + std::to_string(i));
            const auto& got = layout.glyphs[i];
            EXPECT_EQ(got.font, want[i].font);
            EXPECT_EQ(got.glyphIndex, want[i].glyph.glyph);
            EXPECT_EQ(got.cluster, want[i].glyph.cluster);
            EXPECT_EQ(got.x, pen + want[i].glyph.xOffset);
            EXPECT_EQ(got.y, want[i].glyph.yOffset);
            EXPECT_EQ(got.advanceX, want[i].glyph.xAdvance);
            pen += want[i].glyph.xAdvance;
        }
        EXPECT_EQ(layout.lines[0].right, pen);
    }
}

TEST_F(FallbackTest, AccentAfterAnIdeographAndUnmappedCharacters)
{
    // U+0301 after 世 (both WenQuanYi's), then after 'a' (DejaVu Sans
    // composes the two into one glyph, á).
    const VTextLayout layout = LayOut(*main,
                                      "\xE4\xB8\x96\xCC\x81"
                                      "a\xCC\x81\xF4\x80\x80\x80",
                                      fallbacks);
    std::vector<int> fonts;
    for (const auto& glyph : layout.glyphs) {
        fonts.push_back(glyph.font);
    }
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(layout.glyphs[1].cluster, 0u);
    // No font maps U+100000: the text's own font's missing glyph.
    EXPECT_EQ(layout.glyphs[3].glyphIndex, 0u);
    EXPECT_EQ(layout.glyphs[3].cluster, 8u);
}

TEST_F(FallbackTest, TextTheFontCoversComesOutAsWithoutFallbacks)
{
    const std::string text = "Sphinx of black quartz,\n\t\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D judge my vow.";
    const VTextLayout alone = main->LayOutText(text);
    const VTextLayout with = LayOut(*main, text, fallbacks);
    ASSERT_EQ(with.glyphs.size(), alone.glyphs.size());
    for (std::size_t i = 0; i < alone.glyphs.size(); ++i) {
        EXPECT_EQ(with.glyphs[i].font, 0);
        EXPECT_EQ(with.glyphs[i].glyphIndex, alone.glyphs[i].glyphIndex);
        EXPECT_EQ(with.glyphs[i].x, alone.glyphs[i].x);
        EXPECT_EQ(with.glyphs[i].y, alone.glyphs[i].y);
    }
    EXPECT_EQ(with.box.GetMinimum(), alone.box.GetMinimum());
    EXPECT_EQ(with.box.GetMaximum(), alone.box.GetMaximum());
    EXPECT_EQ(LayOut(*main, text, {}).glyphs.size(), alone.glyphs.size());
}

TEST_F(FallbackTest, LinesSpacedByTheTextsFontBoxOverEveryFontsInk)
{
    // The fox at 109 px stands far above DejaVu Sans's 48 px line.
    const VTextLayout layout = LayOut(*main, "ab\n\xF0\x9F\xA6\x8A\xE4\xB8\x96", fallbacks);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[1].baseline, -main->GetFaceMetrics().lineHeight);
    for (const auto& glyph : layout.glyphs) {
        SCOPED_TRACE(glyph.glyphIndex);
        auto bitmap = FontOf(glyph.font).CreateGlyphBitmap(glyph.glyphIndex);
        ASSERT_NE(bitmap, nullptr);
        if (glyph.font != 2) {
            auto outline = FontOf(glyph.font).DecomposeGlyph(glyph.glyphIndex, 0.25f);
            for (const auto& p : outline->outline->points) {
                EXPECT_LE(glyph.x + p.x, layout.box.GetMaximum().x);
                EXPECT_GE(glyph.x + p.x, layout.box.GetMinimum().x);
                EXPECT_LE(glyph.y + p.y, layout.box.GetMaximum().y);
                EXPECT_GE(glyph.y + p.y, layout.box.GetMinimum().y);
            }
        } else {
            // A colour bitmap: its image's top, in 26.6, within the box.
            EXPECT_LE(glyph.y + 64.0f * (bitmap->OffsetY() + static_cast<float>(bitmap->height)),
                      layout.box.GetMaximum().y + 64.0f);
            EXPECT_GT(64.0f * (bitmap->OffsetY() + static_cast<float>(bitmap->height)),
                      main->GetFaceMetrics().ascender);
        }
    }
}

// Wrapped and centred, each cluster keeps the font and the glyph it has on
// one line: runs by font are cut before the paragraph is shaped and fitted.
TEST_F(FallbackTest, WrappedLinesKeepEachClustersFont)
{
    const std::string text = "Hello \xE4\xB8\x96\xE7\x95\x8C again \xE4\xB8\x96\xE7\x95\x8C and "
                             "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE4\xB8\x96";
    Velquin::VTextStyle style = WithFallbacks(fallbacks);
    const VTextLayout oneLine = main->LayOutText(text, style);
    style.maxWidth = 200 * 64.0f;
    style.align = Velquin::VTextAlign::Center;
    const VTextLayout wrapped = main->LayOutText(text, style);
    ASSERT_GT(wrapped.lines.size(), 1u);
    ASSERT_EQ(wrapped.glyphs.size(), oneLine.glyphs.size());
    for (const auto& glyph : wrapped.glyphs) {
        const auto same = std::find_if(oneLine.glyphs.begin(), oneLine.glyphs.end(), [&](const auto& other) {
            return other.cluster == glyph.cluster && other.glyphIndex == glyph.glyphIndex;
        });
        ASSERT_NE(same, oneLine.glyphs.end()) << glyph.cluster;
        EXPECT_EQ(glyph.font, same->font) << glyph.cluster;
        EXPECT_EQ(glyph.font, static_cast<unsigned char>(text[glyph.cluster]) == 0xE4 ||
                                      static_cast<unsigned char>(text[glyph.cluster]) == 0xE7
                                  ? 1
                                  : 0)
            << glyph.cluster;
    }
    for (std::size_t l = 1; l < wrapped.lines.size(); ++l) {
        EXPECT_EQ(wrapped.lines[l].baseline, -main->GetFaceMetrics().lineHeight * static_cast<float>(l));
    }
}

TEST_F(FallbackTest, NullFallbackIsABadArgument)
{
    EXPECT_THROW(LayOut(*main, "a", {fallbacks[0], nullptr}), std::invalid_argument);
}

// A fallback is shaped at its own size and variation: Inter at weight 900
// behind a font that maps no letters (Noto Color Emoji).
TEST(FallbackVariation, RunsFollowTheFallbacksCoordinates)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kNotoColorEmoji);
    VELQUIN_REQUIRE_FONT(VelquinTest::kInterVariable);
    VFontLibraryFT library;
    auto emoji = library.CreateFontFT(VelquinTest::kNotoColorEmoji, 0, 109);
    auto inter = library.CreateFontFT(VelquinTest::kInterVariable, 0, 30);
    ASSERT_NE(emoji, nullptr);
    ASSERT_NE(inter, nullptr);
    const float regular = LayOut(*emoji, "lll", {inter}).lines[0].right;
    inter->SetVariation("wght=900");
    const VTextLayout heavy = LayOut(*emoji, "lll", {inter});
    const VTextLayout alone = inter->LayOutText("lll");
    EXPECT_GT(heavy.lines[0].right, regular);
    EXPECT_EQ(heavy.lines[0].right, alone.lines[0].right);
    for (const auto& glyph : heavy.glyphs) {
        EXPECT_EQ(glyph.font, 1);
    }
}

TEST_F(FallbackTest, WholeStringMeshTakesEachGlyphFromItsFont)
{
    const std::string text = "Hi \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\xA6\x8A";
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    const Velquin::VTextMesh result =
        main->TextTo3DMesh(text, WithFallbacks(fallbacks), 0.25f, 64.0f, vertices, indices);
    // H, i, 世, 界; the fox is a bitmap, without an outline to mesh.
    ASSERT_EQ(result.meshes.size(), 4u);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.layout.glyphs[result.skipped[0].glyph].font, 2);
    for (const auto& mesh : result.meshes) {
        const auto& glyph = result.layout.glyphs[mesh.glyph];
        std::vector<vqk::Vector3> alone;
        std::vector<unsigned int> aloneIndices;
        ASSERT_TRUE(VFontFT::CharTo3DMesh(FontOf(glyph.font).DecomposeGlyph(glyph.glyphIndex, 0.25f), 64.0f,
                                          alone, aloneIndices));
        ASSERT_EQ(mesh.vertexCount, alone.size());
        for (std::size_t k = 0; k < alone.size(); ++k) {
            EXPECT_EQ(vertices[mesh.firstVertex + k].x, alone[k].x + glyph.x / 64.0f);
            EXPECT_EQ(vertices[mesh.firstVertex + k].y, alone[k].y + glyph.y / 64.0f);
        }
    }
    EXPECT_EQ(result.layout.glyphs[result.meshes[2].glyph].font, 1);
}

} // namespace
