/*
 * Checks through the public interface how fonts are opened and how long the handles live. Paths
 * that give no font must yield a null handle, not an exception. The remaining tests copy, assign
 * and drop library and font handles in various orders, then open or resize a font to show that the
 * FreeType state behind them is still there. Many of them assert little, as a premature or double
 * release would show up as a crash or in a memory checker.
 */
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

using Velquin::VFontFT;
using Velquin::VFontLibraryFT;
using VelquinTest::Fixture;

namespace {

struct OpenFailure {
    const char* name;
    std::string path;
};

void PrintTo(const OpenFailure& failure, std::ostream* out)
{
    *out << failure.name << " (" << failure.path << ")";
}

class OpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailureTest, GivesANullHandle)
{
    VFontLibraryFT library;
    EXPECT_EQ(library.CreateFontFT(GetParam().path.c_str(), 0, 16), nullptr);
}

// The empty path is a valid string of length zero, distinct from the null pointer tested below.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailureTest,
    ::testing::Values(OpenFailure{"missing", Fixture("no-such-font.ttf")},
                      OpenFailure{"directory", std::string(VELQUIN_FIXTURE_DIR)},
                      OpenFailure{"empty", Fixture("empty.ttf")},
                      OpenFailure{"text", Fixture("not-a-font.ttf")},
                      OpenFailure{"empty_path", ""}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

TEST(FontLibrary, NullPathGivesANullHandle)
{
    VFontLibraryFT library;
    EXPECT_EQ(library.CreateFontFT(nullptr, 0, 16), nullptr);
}

TEST(FontLibrary, OpensAFixtureFont)
{
    VFontLibraryFT library;
    EXPECT_NE(library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16), nullptr);
}

TEST(FontLibrary, FontsMayBeReleasedInAnyOrder)
{
    // A font keeps its library's FreeType instance alive, so dropping the
    // library first leaves the font usable and releases everything once.
    std::shared_ptr<VFontFT> font;
    {
        VFontLibraryFT library;
        font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
        ASSERT_NE(font, nullptr);
    }
    font->Update(0, 32);
    font.reset();

    VFontLibraryFT library;
    auto first = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    auto second = library.CreateFontFT(Fixture("collection.ttc").c_str(), 0, 16);
    VFontLibraryFT copy = library;
    // The old FreeType instance is now held by copy, first and second, no longer by library.
    library = VFontLibraryFT();
    first.reset();
    // This drops the last library handle on the old instance, leaving second as its only holder,
    // so the reset below is what releases it.
    copy = library;
    second.reset();
}

TEST(FontLibrary, CopyKeepsFreeTypeAliveAfterTheOriginalGoes)
{
    auto original = std::make_unique<VFontLibraryFT>();
    VFontLibraryFT copy(*original);
    original.reset();
    EXPECT_NE(copy.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16), nullptr);
}

TEST(FontLibrary, SelfAssignmentKeepsTheHandle)
{
    VFontLibraryFT library;
    VFontLibraryFT& alias = library;
    // Source and target are one object here; an assignment that let go of its old state before
    // taking the new one would lose the instance.
    library = alias;
    auto font = library.CreateFontFT(Fixture("simple.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);

    VFontFT& fontAlias = *font;
    *font = fontAlias;
    // Resizing reaches into the face, so it shows that the face outlived the self-assignment.
    font->Update(0, 24);
}

TEST(FontFT, RefusesANullImplementation)
{
    EXPECT_THROW(VFontFT(nullptr), std::invalid_argument);
}

} // namespace
