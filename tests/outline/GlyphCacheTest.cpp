// Glyph records and the per-font glyph cache, through the public interface.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "HandOutline.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

// An outline filled by hand rather than from a face.
std::shared_ptr<GlyphOutline> HandBuiltOutline()
{
    // The numbers are x, y pairs, here the triangle (0, 0), (64, 0), (0, 64), and the leading 1 is
    // the contour kind.
    return std::make_shared<VelquinTest::HandOutline>(VelquinTest::HandOutline().Contour(1, {0, 0, 64, 0, 0, 64}));
}

// The font is rebuilt at 16 pixels for each test, so sizes changed and metrics edited by one test
// don't reach the next.
class GlyphCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = library.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
        ASSERT_NE(font, nullptr);
    }

    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font;
};

TEST_F(GlyphCache, SameCharacterGivesTheSameRecord)
{
    auto first = font->Decompose(L'B');
    auto second = font->Decompose(L'B');
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(font->Decompose(L'A'), first);
}

TEST_F(GlyphCache, CopiesOfTheFontShareTheCache)
{
    // Copying the font object does not copy its cache: both handles return the same record
    // pointer, whichever of them asks first.
    VFontFT copy = *font;
    EXPECT_EQ(copy.Decompose(L'A'), font->Decompose(L'A'));
}

TEST_F(GlyphCache, RecordsKeepTheSizeTheyWereMadeAt)
{
    auto before = font->Decompose(L'A');
    ASSERT_NE(before, nullptr);
    font->Update(0, 32);
    auto after = font->Decompose(L'A');
    EXPECT_EQ(after, before);
    // Corner 2 of A is at (64, 64) at 16 pixels and would be at (128, 128) at 32, so the old value
    // shows that the record was not rebuilt.
    EXPECT_EQ(after->outline->points[2], vqk::Vector2(64, 64));
    EXPECT_EQ(after->metrics->GetWidth(), 64.0f);

    // A character asked for the first time gets the new size.
    auto fresh = font->Decompose(L'B');
    ASSERT_NE(fresh, nullptr);
    // B is 256 units wide, which gives 256 at 16 pixels and 512 at 32.
    EXPECT_EQ(fresh->outline->points[2], vqk::Vector2(512, 512));
    EXPECT_EQ(fresh->metrics->GetWidth(), 512.0f);
}

TEST_F(GlyphCache, SpaceGivesNull)
{
    EXPECT_EQ(font->Decompose(L' '), nullptr);
    EXPECT_EQ(font->Decompose(L' '), nullptr);
}

TEST_F(GlyphCache, FailingCharacterThrowsOnEveryCall)
{
    // Repeating the calls shows that a failure leaves nothing behind that would turn a later call
    // into a normal return.
    for (int call = 0; call < 3; ++call) {
        EXPECT_THROW(font->Decompose(L'G'), std::wstring) << "call " << call;
        EXPECT_THROW(font->Decompose(L'N'), std::wstring) << "call " << call;
    }
    // The font stays usable.
    EXPECT_NE(font->Decompose(L'A'), nullptr);
}

TEST_F(GlyphCache, ChangesThroughACopyAreSeenEverywhere)
{
    auto cached = font->Decompose(L'A');
    ASSERT_NE(cached, nullptr);
    // Copying a record copies its two shared pointers, not what they point to. The width set
    // through the copy therefore changes the cached record, and later Decompose calls return it.
    VFontChar copy = *cached;
    EXPECT_EQ(copy.outline, cached->outline);
    EXPECT_EQ(copy.metrics, cached->metrics);
    copy.metrics->SetWidth(7.0f);
    EXPECT_EQ(cached->metrics->GetWidth(), 7.0f);
    EXPECT_EQ(font->Decompose(L'A')->metrics->GetWidth(), 7.0f);

    // This record starts with an outline and metrics of its own, so the checks below show that
    // assignment replaces both pointers.
    VFontChar assigned(HandBuiltOutline());
    assigned = copy;
    EXPECT_EQ(assigned.outline, cached->outline);
    EXPECT_EQ(assigned.metrics, cached->metrics);
}

TEST_F(GlyphCache, RecordsOutliveFontAndLibrary)
{
    // Declared outside the block so that it is still held after the font and then the library are
    // destroyed.
    std::shared_ptr<VFontChar> glyph;
    {
        VFontLibraryFT scopedLibrary;
        auto scopedFont = scopedLibrary.CreateFontFT(Fixture("geometry.ttf").c_str(), 0, 16);
        ASSERT_NE(scopedFont, nullptr);
        glyph = scopedFont->Decompose(L'B');
    }
    ASSERT_NE(glyph, nullptr);
    // Eight points are the two four-point squares of B.
    EXPECT_EQ(glyph->outline->points.size(), 8u);
    EXPECT_EQ(glyph->metrics->GetHeight(), 256.0f);
}

TEST(GlyphRecord, SharesTheOutlineAndStartsWithDefaultMetrics)
{
    auto outline = HandBuiltOutline();
    VFontChar record(outline);
    EXPECT_EQ(record.outline, outline);
    ASSERT_NE(record.metrics, nullptr);
    EXPECT_EQ(record.metrics->GetWidth(), 1.0f);
    EXPECT_EQ(record.metrics->GetHeight(), 1.0f);

    VFontChar other(outline);
    // The outline is shared between records, but each constructor call makes new metrics.
    EXPECT_NE(other.metrics, record.metrics);
    VFontChar& self = record;
    record = self;
    EXPECT_EQ(record.outline, outline);
    // The three owners are the local pointer, record and other. Self-assignment must neither drop
    // a reference nor add one.
    EXPECT_EQ(outline.use_count(), 3);
}

} // namespace
