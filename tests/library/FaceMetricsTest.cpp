/*
 * Checks face metrics against values known from the fixture fonts, without asking FreeType for the
 * answer. The tests cover which face of a collection is opened, which indices and paths give a
 * null handle, and how the metrics follow each size request made at creation or through Update. A
 * refused size still leaves a usable font, while a bad index or path gives none.
 */
#include <velquin/VFaceMetrics.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <string>

using Velquin::VFaceMetrics;
using Velquin::VFontLibraryFT;
using VelquinTest::Fixture;

namespace {

TEST(FaceOfACollection, FaceOneIsNotFaceZero)
{
    VFontLibraryFT library;
    // The numbers are face index, pixel width and pixel height, in that order.
    auto zero = library.CreateFontFT(Fixture("collection.ttc").c_str(), 0, 0, 16);
    auto one = library.CreateFontFT(Fixture("collection.ttc").c_str(), 1, 0, 16);
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(one, nullptr);
    VFaceMetrics first = zero->GetFaceMetrics();
    VFaceMetrics second = one->GetFaceMetrics();
    EXPECT_EQ(first.familyName, "Velquin Face Zero");
    EXPECT_EQ(second.familyName, "Velquin Face One");
    EXPECT_EQ(first.faceIndex, 0);
    EXPECT_EQ(second.faceIndex, 1);
    EXPECT_EQ(first.faceCount, 2);
    EXPECT_EQ(second.faceCount, 2);
    // Face 1's 'A' is a square twice the size of face 0's.
    auto small = zero->Decompose(L'A');
    // Comparing glyphs shows that the outlines, and not just the names, come from the chosen face.
    // Both fonts were created at 16 px, so the factor of two below doesn't come from the requested
    // size.
    auto big = one->Decompose(L'A');
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_FLOAT_EQ(big->metrics->GetWidth(), 2 * small->metrics->GetWidth());
}

TEST(FaceOfACollection, ThreeArgumentFormOpensFaceZero)
{
    VFontLibraryFT library;
    // Without a face index the 0 is the pixel width, so this asks for the same size as the
    // four-argument calls above.
    auto font = library.CreateFontFT(Fixture("collection.ttc").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFaceMetrics().familyName, "Velquin Face Zero");
    EXPECT_EQ(font->GetFaceMetrics().faceIndex, 0);
}

struct BadFaceIndex {
    const char* name;
    std::string path;
    int faceIndex;
};

class BadFaceIndexTest : public ::testing::TestWithParam<BadFaceIndex> {};

// Each index or path must be refused with a null handle, not answered with another face such as
// face 0.
TEST_P(BadFaceIndexTest, GivesANullHandle)
{
    VFontLibraryFT library;
    EXPECT_EQ(library.CreateFontFT(GetParam().path.c_str(), GetParam().faceIndex, 0, 16), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Indices, BadFaceIndexTest,
    ::testing::Values(
        BadFaceIndex{"PastTheCollection", Fixture("collection.ttc"), 2},
        BadFaceIndex{"FarPastTheCollection", Fixture("collection.ttc"), 1000},
        BadFaceIndex{"Negative", Fixture("collection.ttc"), -1},
        BadFaceIndex{"MostNegative", Fixture("collection.ttc"), -2147483647 - 1},
        // FreeType would take 0x10000 as face 0's first named instance.
        BadFaceIndex{"NamedInstanceBits", Fixture("collection.ttc"), 0x10000},
        BadFaceIndex{"SecondFaceOfASingleFont", Fixture("simple.ttf"), 1},
        BadFaceIndex{"MissingFile", Fixture("no-such-font.ttf"), 0}),
    [](const ::testing::TestParamInfo<BadFaceIndex>& info) { return info.param.name; });

TEST(FaceOfACollection, NullPathGivesANullHandle)
{
    VFontLibraryFT library;
    EXPECT_EQ(library.CreateFontFT(nullptr, 1, 0, 16), nullptr);
}

TEST(SizeAccepted, FollowsTheLastRequest)
{
    // A bitmap-only face takes only its strikes (10, 12, 14 and 16 px).
    VFontLibraryFT library;
    // 13 px lies between two strikes, so it is refused, yet the font is still created; callers
    // have to look at sizeAccepted to learn of the refusal.
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 0, 13);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->GetFaceMetrics().sizeAccepted);
    font->Update(0, 12);
    EXPECT_TRUE(font->GetFaceMetrics().sizeAccepted);
    EXPECT_EQ(font->GetFaceMetrics().pixelHeight, 12);
    // FreeType clears a bitmap face's size metrics when it refuses a size;
    // the record shows that rather than the strike asked for before.
    font->Update(0, 11);
    EXPECT_FALSE(font->GetFaceMetrics().sizeAccepted);
    EXPECT_EQ(font->GetFaceMetrics().pixelHeight, 0);
    // A valid size after a refusal is accepted again, so a refusal doesn't stick to the font.
    font->Update(0, 16);
    EXPECT_TRUE(font->GetFaceMetrics().sizeAccepted);
}

TEST(SizeAccepted, ScalableFaceTakesAnySize)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 0, 13);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetFaceMetrics().sizeAccepted);
    // Width and height are set independently here, and the record must give both back unchanged
    // instead of forcing them to one value.
    font->Update(7, 300);
    VFaceMetrics metrics = font->GetFaceMetrics();
    EXPECT_TRUE(metrics.sizeAccepted);
    EXPECT_EQ(metrics.pixelWidth, 7);
    EXPECT_EQ(metrics.pixelHeight, 300);
}

TEST(FaceMetrics, StrikesOfABitmapFace)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 0, 16);
    ASSERT_NE(font, nullptr);
    VFaceMetrics metrics = font->GetFaceMetrics();
    EXPECT_FALSE(metrics.scalable);
    EXPECT_EQ(metrics.unitsPerEm, 0);
    // Ends the test on a wrong count, because the loop reads four entries.
    ASSERT_EQ(metrics.fixedSizes.size(), 4u);
    // The order matters as well as the sizes: entry i of fixedSizes must be the i-th strike, each
    // as wide as it is high.
    const int expected[] = {10, 12, 14, 16};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(metrics.fixedSizes[i].pixelWidth, expected[i]) << "strike " << i;
        EXPECT_EQ(metrics.fixedSizes[i].pixelHeight, expected[i]) << "strike " << i;
    }
}

} // namespace
