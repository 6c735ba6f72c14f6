// The VFontBitmap record on its own: construction, deep copies, assignment.
#include <velquin/VFontBitmap.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "BitmapTestSupport.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

// A rendered record, so that the offsets (which only the library sets) are
// not zero: the flag is 10 x 14 pixels, 1 right of the pen, 4 below the
// baseline.
std::shared_ptr<VFontBitmap> RenderedFlag()
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    // A null font is passed on as a null record, so the calling test stops at its own ASSERT_NE;
    // the record is shared and outlives the local font and library.
    return font == nullptr ? nullptr : font->CreateCharBitmap(L'F', 0, 0);
}

TEST(BitmapRecord, DefaultIsBlankWithZeroMembers)
{
    VFontBitmap bitmap;
    EXPECT_TRUE(bitmap.IsBlank());
    EXPECT_TRUE(bitmap.pixels.empty());
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.height, 0);
    EXPECT_EQ(bitmap.advance, 0);
    EXPECT_EQ(bitmap.OffsetX(), 0.0f);
    EXPECT_EQ(bitmap.OffsetY(), 0.0f);
}

// Members and buffer are set against each other: 3 x 2 without bytes is blank, while width 0 with
// one pixel pair is not. A check based on the dimensions would fail both ways.
TEST(BitmapRecord, IsBlankLooksAtTheBufferAlone)
{
    VFontBitmap bitmap;
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.advance = 4;
    EXPECT_TRUE(bitmap.IsBlank());
    bitmap.pixels.assign(2, 255);
    bitmap.width = 0;
    EXPECT_FALSE(bitmap.IsBlank());
}

TEST(BitmapRecord, CopyIsDeep)
{
    auto original = RenderedFlag();
    ASSERT_NE(original, nullptr);
    const VFontBitmap before = *original;

    VFontBitmap copy(*original);
    EXPECT_EQ(copy.pixels, original->pixels);
    // Equal bytes at different addresses show that the copy has a buffer of its own.
    EXPECT_NE(copy.pixels.data(), original->pixels.data());
    EXPECT_EQ(copy.width, 10);
    EXPECT_EQ(copy.height, 14);
    EXPECT_EQ(copy.advance, 16);
    EXPECT_EQ(copy.OffsetX(), 1.0f);
    EXPECT_EQ(copy.OffsetY(), -4.0f);

    // Byte 1 is the coverage of the bottom left pixel. One change is made in place and one grows
    // the buffer; neither may reach the original.
    copy.pixels[1] = 7;
    copy.pixels.push_back(1);
    EXPECT_EQ(original->pixels, before.pixels);
}

TEST(BitmapRecord, AssignmentReplacesContentsWithACopy)
{
    auto original = RenderedFlag();
    ASSERT_NE(original, nullptr);
    VFontBitmap target;
    // The target starts with more than the flag's 280 bytes (2 * 10 * 14) and a wrong width, so
    // leftover bytes or a member that is not assigned would show.
    target.pixels.assign(1000, 3);
    target.width = 99;

    target = *original;
    EXPECT_EQ(target.pixels, original->pixels);
    EXPECT_NE(target.pixels.data(), original->pixels.data());
    EXPECT_EQ(target.width, 10);
    EXPECT_EQ(target.height, 14);
    EXPECT_EQ(target.advance, 16);
    EXPECT_EQ(target.OffsetX(), 1.0f);
    EXPECT_EQ(target.OffsetY(), -4.0f);

    // This relies on the flag's coverage at that pixel not being 7 already.
    target.pixels[1] = 7;
    EXPECT_NE(target.pixels, original->pixels);
}

TEST(BitmapRecord, SelfAssignmentChangesNothing)
{
    auto original = RenderedFlag();
    ASSERT_NE(original, nullptr);
    // Working on a copy leaves the original untouched as the reference for the checks below.
    VFontBitmap record = *original;
    const VFontBitmap& alias = record;
    record = alias;
    // An assignment that emptied its target before reading the source would have lost the pixels
    // by now.
    EXPECT_EQ(record.pixels, original->pixels);
    EXPECT_EQ(record.width, 10);
    EXPECT_EQ(record.height, 14);
    EXPECT_EQ(record.advance, 16);
    EXPECT_EQ(record.OffsetX(), 1.0f);
    EXPECT_EQ(record.OffsetY(), -4.0f);
}

} // namespace
