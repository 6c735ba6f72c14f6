// Checks of the FreeType state behind the handles, which the public
// interface does not show.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"
#include "library/VFontLibraryFTImpl.h"

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using namespace Velquin;
using VelquinTest::Fixture;

namespace {

// The pointer is borrowed from the implementation behind the handle, with no reference taken here,
// so it must not be used after the last handle to that font is gone.
FT_Face FaceOf(const VFontFT& font)
{
    return VFontFTAccess::Impl(font)->face;
}

// One requested size, handed to CreateFontFT as given, and the pixels per em that FreeType must
// then report for each axis. A zero in one dimension takes the value of the other: 0 x 24 is
// expected to give 24 and 24, while 16 x 32 stays as it is.
struct PixelSizeCase {
    int width;
    int height;
    unsigned expectedX;
    unsigned expectedY;
};

void PrintTo(const PixelSizeCase& c, std::ostream* out)
{
    *out << c.width << " x " << c.height;
}

class PixelSizeTest : public ::testing::TestWithParam<PixelSizeCase> {};

TEST_P(PixelSizeTest, FollowsFreeTypesRules)
{
    const PixelSizeCase& c = GetParam();
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), c.width, c.height);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FaceOf(*font)->size->metrics.x_ppem, c.expectedX);
    EXPECT_EQ(FaceOf(*font)->size->metrics.y_ppem, c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(ZeroTakesTheOther, PixelSizeTest,
                         ::testing::Values(PixelSizeCase{0, 24, 24, 24},
                                           PixelSizeCase{24, 0, 24, 24},
                                           PixelSizeCase{16, 32, 16, 32}),
                         [](const ::testing::TestParamInfo<PixelSizeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a name,
                             // and names must be unique within the suite; 0 and 24 give
                             // "Width0_Height24".
                             return "Width" + std::to_string(info.param.width) + "_Height" +
                                    std::to_string(info.param.height);
                         });

TEST(FontHandles, CopiesShareOneFace)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    VFontFT copy = *font;
    EXPECT_EQ(FaceOf(copy), FaceOf(*font));
    // The pixel size is kept in the face, not in the handle, so resizing through the copy must
    // show through the original as well.
    copy.Update(0, 40);
    EXPECT_EQ(FaceOf(*font)->size->metrics.y_ppem, 40u);
}

TEST(FontHandles, CollectionOpensItsFirstFace)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("collection.ttc").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    FT_Face face = FaceOf(*font);
    EXPECT_EQ(face->face_index, 0);
    // FreeType counts the faces in the file here, not the ones opened: the collection holds two,
    // and index 0 was taken.
    EXPECT_EQ(face->num_faces, 2);
    EXPECT_STREQ(face->family_name, "Velquin Face Zero");
    EXPECT_EQ(face->num_glyphs, 2);
}

TEST(FontHandles, FontsOfOneLibraryShareItsFreeTypeInstance)
{
    VFontLibraryFT library;
    VFontLibraryFT copy = library;
    auto first = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    auto second = copy.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A glyph slot carries a public pointer to the FreeType instance that owns it, which makes the
    // instances of two separate faces comparable.
    EXPECT_EQ(FaceOf(*first)->glyph->library, FaceOf(*second)->glyph->library);
    EXPECT_EQ(FaceOf(*first)->glyph->library, VFontLibraryFTAccess::Impl(library)->library);
}

TEST(FontHandles, FailedInitialisationMakesEveryOpenFail)
{
    VFontLibraryFT library;
    // Stand-in for FT_Init_FreeType having failed: the library handle is null.
    VFontLibraryFTImpl& impl = *VFontLibraryFTAccess::Impl(library);
    FT_Library real = impl.library;
    impl.library = nullptr;
    EXPECT_EQ(library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16), nullptr);
    // Copying a library whose handle is null must work too; the test only needs this line to run
    // through.
    VFontLibraryFT copy = library;
    // The real handle goes back before the destructors run, since otherwise nothing but a local
    // variable would still point to the FreeType instance and it would not be released.
    impl.library = real;
}

} // namespace
