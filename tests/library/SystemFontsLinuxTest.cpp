// ListSystemFonts on Linux: the installed fonts that fontconfig knows, each
// listed under the name Windows would give it ("Family Style (TrueType)"),
// with its absolute path, and each one a font that opens.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <set>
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
    // DejaVu names its regular style "Book"; only "Regular" is left out.
    EXPECT_EQ(fonts["DejaVu Sans Book (TrueType)"], VelquinTest::kDejaVuSans);
    EXPECT_EQ(fonts["DejaVu Sans Bold (TrueType)"],
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

TEST(SystemFontsOnLinux, NamesPostScriptOutlinesOpenType)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kLeagueSpartan);
    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    EXPECT_EQ(fonts["League Spartan (OpenType)"], VelquinTest::kLeagueSpartan);
}

TEST(SystemFontsOnLinux, EveryFileIsListedOnceUnderANameAndOpens)
{
    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    VFontLibraryFT library;
    std::set<std::string> paths;
    for (const auto& [key, path] : fonts) {
        EXPECT_TRUE(key.find(" (TrueType)") != std::string::npos ||
                    key.find(" (OpenType)") != std::string::npos)
            << key;
        EXPECT_LT(key.size(), 260u) << key;
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path[0], '/') << path;
        EXPECT_TRUE(paths.insert(path).second) << "listed twice: " << path;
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
