// ListSystemFonts on Linux: the installed fonts that fontconfig knows, each
// listed under its absolute path, and each one a font that opens.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

using Velquin::VFontLibraryFT;
using FontMap = std::unordered_map<std::string, std::string>;

namespace {

TEST(SystemFontsOnLinux, ListsTheInstalledDejaVuFonts)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    ASSERT_EQ(fonts.count(VelquinTest::kDejaVuSans), 1u);
    EXPECT_EQ(fonts[VelquinTest::kDejaVuSans], VelquinTest::kDejaVuSans);
    EXPECT_EQ(fonts.count("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), 1u);
}

TEST(SystemFontsOnLinux, EveryListedPathIsAbsoluteAndOpens)
{
    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    VFontLibraryFT library;
    for (const auto& [entry, path] : fonts) {
        EXPECT_EQ(entry, path);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path[0], '/') << path;
        EXPECT_NE(library.CreateFontFT(path.c_str(), 0, 16), nullptr) << path;
    }
}

TEST(SystemFontsOnLinux, KeepsTheCallersEntries)
{
    FontMap fonts{{"own.ttf", "/home/someone/own.ttf"}};
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    EXPECT_EQ(fonts["own.ttf"], "/home/someone/own.ttf");
}

} // namespace
