// The glyph cache behind a font handle, and the glyph slot it loads into.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

// Each test gets its own library and font, so it starts with an empty cache. Impl() reaches behind
// the public handle to the glyph map and the FreeType face.
class GlyphCacheState : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
        ASSERT_NE(font, nullptr);
    }
    VFontFTImpl& Impl() { return *VFontFTAccess::Impl(*font); }

    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font;
};

TEST_F(GlyphCacheState, HoldsOneReferencePerRecord)
{
    EXPECT_TRUE(Impl().glyphCache.empty());
    auto glyph = font->Decompose(L'A');
    ASSERT_EQ(Impl().glyphCache.size(), 1u);
    EXPECT_EQ(Impl().glyphCache.at(L'A'), glyph);
    EXPECT_EQ(glyph.use_count(), 2); // the cache and this caller
    // The caller holds the record, not its parts, so the record is the sole owner of its outline
    // and metrics.
    EXPECT_EQ(glyph->outline.use_count(), 1);
    EXPECT_EQ(glyph->metrics.use_count(), 1);
    font->Decompose(L'A');
    EXPECT_EQ(Impl().glyphCache.size(), 1u);
}

TEST_F(GlyphCacheState, SpaceLoadsNothingAndLeavesTheCache)
{
    font->Decompose(L'A');
    // FreeType's slot keeps the index of the last glyph loaded into it. An unchanged index after
    // the space shows that no other glyph was loaded for it.
    const FT_UInt loadedBefore = Impl().face->glyph->glyph_index;
    EXPECT_EQ(font->Decompose(L' '), nullptr);
    EXPECT_EQ(Impl().face->glyph->glyph_index, loadedBefore);
    EXPECT_EQ(Impl().glyphCache.size(), 1u);
    EXPECT_EQ(Impl().glyphCache.count(L' '), 0u);
}

TEST_F(GlyphCacheState, FailuresAreNeverCached)
{
    // F and G fail for want of an orientation, N already while loading. The second call has to
    // throw as well, which a stored null or partial record would prevent.
    for (wchar_t character : {L'F', L'G', L'N'}) {
        EXPECT_THROW(font->Decompose(character), std::wstring);
        EXPECT_THROW(font->Decompose(character), std::wstring);
    }
    EXPECT_TRUE(Impl().glyphCache.empty());
}

TEST_F(GlyphCacheState, BlankCharactersOtherThanTheSpaceAreCached)
{
    // The no-break space has a glyph without contours. It yields a record with an empty outline
    // rather than null, so it is stored like a letter.
    auto blank = font->Decompose(L'\u00A0');
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Impl().glyphCache.count(L'\u00A0'), 1u);
}

TEST_F(GlyphCacheState, KeyedByCharacterAlone)
{
    auto small = font->Decompose(L'A');
    font->Update(0, 48);
    // B is first made at 48 pixels and A at 16. Back at 16, both lookups still return those first
    // records, because the size is no part of the key.
    auto large = font->Decompose(L'B');
    font->Update(0, 16);
    EXPECT_EQ(font->Decompose(L'A'), small);
    EXPECT_EQ(font->Decompose(L'B'), large);
    EXPECT_EQ(Impl().glyphCache.size(), 2u);
}

} // namespace
