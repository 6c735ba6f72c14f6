// The listing of installed fonts, driven through a registry held in memory so
// that every case runs on every platform: what is accepted, the keys and paths
// it gives, the caller's map, and registry content that does not fit.
#include "library/SystemFontList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

using FontMap = std::unordered_map<std::string, std::string>;

namespace {

// A registry value: its name, and its data bytes exactly as stored (string
// values carry their own NUL; binary ones need not).
struct StoredValue {
    std::string name;
    std::string data;
};

const std::string kNul(1, '\0');

StoredValue StringValue(const std::string& data)
{
    return StoredValue{"Font (TrueType)", data + kNul};
}

// Behaves as the Windows calls do, and records how it was used.
class InMemoryRegistry {
public:
    using Key = int;

    // Settings, filled by the test.
    std::optional<std::string> windowsDirectory = std::string("C:\\Windows");
    bool directoryKeepsGrowing = false; // every call asks for a larger buffer
    bool openable = true;
    std::vector<StoredValue> values;
    std::optional<std::uint32_t> failFromIndex;  // this and every later index fail
    std::optional<std::uint32_t> throwAtIndex;   // reading this index throws

    // What happened.
    int opens = 0;
    int closes = 0;
    std::uint32_t enumerations = 0;

    // A listing that never stops is ended here, so that the test fails
    // instead of hanging.
    static constexpr std::uint32_t kEnumerationLimit = 10000;

    std::uint32_t ReadWindowsDirectory(char* buffer, std::uint32_t size)
    {
        if (directoryKeepsGrowing) {
            return size + 1;
        }
        if (!windowsDirectory) {
            return 0;
        }
        const auto needed = static_cast<std::uint32_t>(windowsDirectory->size() + 1);
        if (needed > size) {
            return needed;
        }
        std::memcpy(buffer, windowsDirectory->c_str(), needed);
        return needed - 1;
    }

    long OpenFontsKey(Key* key)
    {
        if (!openable) {
            return Velquin::kRegistryFileNotFound;
        }
        ++opens;
        *key = kOpenKey;
        return Velquin::kRegistrySuccess;
    }

    long EnumFontsValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength,
                        char* data, std::uint32_t* dataSize)
    {
        EXPECT_EQ(key, kOpenKey);
        if (++enumerations > kEnumerationLimit) {
            ADD_FAILURE() << "the enumeration did not end";
            return Velquin::kRegistryNoMoreItems;
        }
        if (throwAtIndex && index == *throwAtIndex) {
            throw std::bad_alloc();
        }
        if (failFromIndex && index >= *failFromIndex) {
            return Velquin::kRegistryKeyDeleted;
        }
        if (index >= values.size()) {
            return Velquin::kRegistryNoMoreItems;
        }
        const StoredValue& value = values[index];
        bool fits = true;
        // The name: characters with a NUL, its length without.
        if (value.name.size() + 1 > *nameLength) {
            fits = false;
            std::memcpy(name, value.name.data(), *nameLength);
        } else {
            std::memcpy(name, value.name.c_str(), value.name.size() + 1);
            *nameLength = static_cast<std::uint32_t>(value.name.size());
        }
        // The data: what fits of it, and the size it needs. (Windows leaves
        // the buffer undefined then; the cut text is the case worth testing.)
        const std::size_t copied = value.data.size() < *dataSize ? value.data.size() : *dataSize;
        std::memcpy(data, value.data.data(), copied);
        if (value.data.size() > *dataSize) {
            fits = false;
        }
        *dataSize = static_cast<std::uint32_t>(value.data.size());
        return fits ? Velquin::kRegistrySuccess : Velquin::kRegistryMoreData;
    }

    void CloseFontsKey(Key key)
    {
        EXPECT_EQ(key, kOpenKey);
        ++closes;
    }

private:
    static constexpr Key kOpenKey = 42;
};

bool List(InMemoryRegistry& registry, FontMap& fonts)
{
    return Velquin::ListSystemFontsFrom(registry, fonts);
}

const std::string kFontsDirectory = "C:\\Windows\\Fonts\\";

#ifdef _WIN32
constexpr bool kSlashIsSeparator = false;
#else
constexpr bool kSlashIsSeparator = true;
#endif

// One value in the key: is it listed, and under which path.
struct EntryCase {
    const char* name;
    std::string data; // as stored
    bool listed;
    bool fullPath; // listed with the entry as its path, not in the fonts directory
};

void PrintTo(const EntryCase& param, std::ostream* out)
{
    *out << param.name;
}

class EntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTest, IsListedByItsExtensionUnderItsStoredText)
{
    const EntryCase& param = GetParam();
    InMemoryRegistry registry;
    registry.values = {StoredValue{"Font", param.data}};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));

    const std::string entry = param.data.substr(0, param.data.find('\0'));
    if (!param.listed) {
        EXPECT_TRUE(fonts.empty()) << fonts.begin()->first << " -> " << fonts.begin()->second;
        return;
    }
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_EQ(fonts.count(entry), 1u) << "listed as " << fonts.begin()->first;
    EXPECT_EQ(fonts[entry], param.fullPath ? entry : kFontsDirectory + entry);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, EntryTest,
    ::testing::Values(
        EntryCase{"lower_ttf", "arial.ttf" + kNul, true, false},
        EntryCase{"capitalised_ttf", "VERDANA.TTF" + kNul, true, false},
        EntryCase{"mixed_case_ttc", "Cambria.TtC" + kNul, true, false},
        EntryCase{"capitalised_otf", "Gothic Light.OTF" + kNul, true, false},
        EntryCase{"full_path", "D:\\Shared Fonts\\Corporate.ttf" + kNul, true, true},
        EntryCase{"full_path_bitmap_font", "D:\\Shared Fonts\\serife.fon" + kNul, false, true},
        EntryCase{"bitmap_font", "serife.fon" + kNul, false, false},
        EntryCase{"vector_font", "modern.fnt" + kNul, false, false},
        EntryCase{"type1_font", "symbol.pfb" + kNul, false, false},
        EntryCase{"backup_copy", "arial.ttf.bak" + kNul, false, false},
        EntryCase{"extension_with_more", "arial.ttfx" + kNul, false, false},
        EntryCase{"no_dot_named_ttf", "ttf" + kNul, false, false},
        EntryCase{"no_dot", "Arial TTF" + kNul, false, false},
        EntryCase{"full_path_no_dot", "D:\\fonts\\ttf" + kNul, false, true},
        EntryCase{"ending_in_dot", "arial." + kNul, false, false},
        EntryCase{"empty", kNul, false, false},
        EntryCase{"no_data", "", false, false},
        // Data of a type other than a string is read as a string.
        EntryCase{"binary_without_nul", "Binary.ttf", true, false},
        EntryCase{"binary_with_inner_nul", "Inner.otf" + kNul + "tail.fon", true, false},
        EntryCase{"dword", std::string("\x01\x00\x00\x00", 4), false, false},
        EntryCase{"ansi_letters", "Schrift\xC4\xD6.TTF" + kNul, true, false},
        EntryCase{"forward_slashes", "/usr/share/fonts/Sans.ttf" + kNul, true, kSlashIsSeparator}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(SystemFontList, TwoValuesWithTheSameDataGiveOneEntry)
{
    InMemoryRegistry registry;
    registry.values = {StoredValue{"Arial (TrueType)", "arial.ttf" + kNul},
                       StoredValue{"Arial Again (TrueType)", "arial.ttf" + kNul}};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", kFontsDirectory + "arial.ttf"}}));
}

// The made-up key of systems without a registry names its values as Windows
// does and lists the fonts under those names.
class NamedValuesRegistry : public InMemoryRegistry {
public:
    static constexpr bool kKeysAreValueNames = true;
};

TEST(SystemFontList, ARegistryOfUniqueNamesListsUnderTheNames)
{
    NamedValuesRegistry registry;
    registry.values = {StoredValue{"DejaVu Sans Bold (TrueType)", "D:\\f\\DejaVuSans-Bold.ttf" + kNul},
                       StoredValue{"League Spartan (OpenType)", "D:\\f\\LeagueSpartan.otf" + kNul},
                       StoredValue{"Terminus (TrueType)", "D:\\f\\terminus.otb" + kNul},
                       StoredValue{"", "D:\\f\\unnamed.ttf" + kNul},
                       StoredValue{"Bare (TrueType)", "bare.ttf" + kNul}};
    FontMap fonts;
    ASSERT_TRUE(Velquin::ListSystemFontsFrom(registry, fonts));
    // Accepted by the entry's extension and placed by its separators all the
    // same; a value without a name is listed under its entry.
    EXPECT_EQ(fonts, (FontMap{{"DejaVu Sans Bold (TrueType)", "D:\\f\\DejaVuSans-Bold.ttf"},
                              {"League Spartan (OpenType)", "D:\\f\\LeagueSpartan.otf"},
                              {"D:\\f\\unnamed.ttf", "D:\\f\\unnamed.ttf"},
                              {"Bare (TrueType)", kFontsDirectory + "bare.ttf"}}));
}

TEST(SystemFontList, KeepsTheCallersEntriesAndReplacesListedOnes)
{
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf"), StringValue("cour.ttf")};
    FontMap fonts{{"own.ttf", "E:\\mine\\own.ttf"}, {"arial.ttf", "stale"}};
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"own.ttf", "E:\\mine\\own.ttf"},
                              {"arial.ttf", kFontsDirectory + "arial.ttf"},
                              {"cour.ttf", kFontsDirectory + "cour.ttf"}}));
}

TEST(SystemFontList, KeysAreTheStoredTextsCaseIncluded)
{
    // Only equal texts meet; the same file under other texts gives other keys.
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf"), StringValue("C:\\Windows\\Fonts\\arial.ttf"),
                       StringValue("ARIAL.TTF")};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", kFontsDirectory + "arial.ttf"},
                              {"C:\\Windows\\Fonts\\arial.ttf", kFontsDirectory + "arial.ttf"},
                              {"ARIAL.TTF", kFontsDirectory + "ARIAL.TTF"}}));
}

TEST(SystemFontList, AnEmptyKeyLeavesTheMapAsItWas)
{
    InMemoryRegistry registry;
    const FontMap before{{"own.ttf", "E:\\mine\\own.ttf"}};
    FontMap fonts = before;
    EXPECT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, before);
    EXPECT_EQ(registry.closes, 1);
}

TEST(SystemFontList, AnUnopenableKeyGivesFalseAndLeavesTheMapAsItWas)
{
    InMemoryRegistry registry;
    registry.openable = false;
    registry.values = {StringValue("arial.ttf")};
    const FontMap before{{"own.ttf", "E:\\mine\\own.ttf"}};
    FontMap fonts = before;
    EXPECT_FALSE(List(registry, fonts));
    EXPECT_EQ(fonts, before);
    EXPECT_EQ(registry.enumerations, 0u);
    EXPECT_EQ(registry.closes, 0);
}

TEST(SystemFontList, ClosesTheKeyOnce)
{
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf"), StringValue("serife.fon")};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(registry.opens, 1);
    EXPECT_EQ(registry.closes, 1);
}

TEST(SystemFontList, ClosesTheKeyWhenAnExceptionPasses)
{
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf"), StringValue("cour.ttf")};
    registry.throwAtIndex = 1;
    FontMap fonts;
    EXPECT_THROW(List(registry, fonts), std::bad_alloc);
    EXPECT_EQ(registry.closes, 1);
    // What was listed before the exception stays.
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", kFontsDirectory + "arial.ttf"}}));
}

// A key deleted while it is read fails for every further index, and never
// reports the end; the listing ends at the first failure and keeps what it read.
TEST(SystemFontList, AFailingEnumerationEnds)
{
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf"), StringValue("cour.ttf"), StringValue("times.ttf")};
    registry.failFromIndex = 1;
    FontMap fonts;
    EXPECT_TRUE(List(registry, fonts));
    EXPECT_EQ(registry.enumerations, 2u);
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", kFontsDirectory + "arial.ttf"}}));
    EXPECT_EQ(registry.closes, 1);
}

TEST(SystemFontList, AFailureAtTheFirstIndexListsNothing)
{
    InMemoryRegistry registry;
    registry.values = {StringValue("arial.ttf")};
    registry.failFromIndex = 0;
    FontMap fonts;
    EXPECT_TRUE(List(registry, fonts));
    EXPECT_TRUE(fonts.empty());
    EXPECT_EQ(registry.enumerations, 1u);
}

// Data that does not fit the 260-byte buffer is processed from its first 259
// bytes, and the values after it are still read.
TEST(SystemFontList, OverlongDataIsListedFromItsCutText)
{
    const std::string cut = std::string(255, 'a') + ".ttf"; // 259 bytes
    ASSERT_EQ(cut.size(), 259u);
    InMemoryRegistry registry;
    registry.values = {StringValue(cut + "-and-more.fon"), StringValue(std::string(300, 'b') + ".ttf"),
                       StringValue("after.ttf")};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{cut, kFontsDirectory + cut}, {"after.ttf", kFontsDirectory + "after.ttf"}}));
}

TEST(SystemFontList, DataFillingTheBufferWithoutANulIsCutAt259)
{
    // 260 bytes stored, no NUL, reported as read in full.
    const std::string stored = std::string(256, 'c') + ".ttf";
    ASSERT_EQ(stored.size(), 260u);
    const std::string fitting = std::string(255, 'd') + ".TTF";
    InMemoryRegistry registry;
    registry.values = {StoredValue{"Full", stored}, StoredValue{"Fitting", fitting}};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    // The first is cut to "ccc...c.tt" and so left out.
    EXPECT_EQ(fonts, (FontMap{{fitting, kFontsDirectory + fitting}}));
}

TEST(SystemFontList, AnOverlongNameDoesNotStopTheValue)
{
    InMemoryRegistry registry;
    registry.values = {StoredValue{std::string(400, 'n'), "named.ttf" + kNul},
                       StoredValue{std::string(260, 'm'), "named-too.otf"}};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"named.ttf", kFontsDirectory + "named.ttf"},
                              {"named-too.otf", kFontsDirectory + "named-too.otf"}}));
}

// The fonts directory comes whole from the directory call, however long, and
// is empty when the call fails.
struct DirectoryCase {
    const char* name;
    std::optional<std::string> windowsDirectory;
    std::string fontsDirectory;
};

void PrintTo(const DirectoryCase& param, std::ostream* out)
{
    *out << param.name;
}

class WindowsDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(WindowsDirectoryTest, PrefixesBareFileNames)
{
    InMemoryRegistry registry;
    registry.windowsDirectory = GetParam().windowsDirectory;
    registry.values = {StringValue("arial.ttf"), StringValue("D:\\elsewhere\\cour.ttf")};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", GetParam().fontsDirectory + "arial.ttf"},
                              {"D:\\elsewhere\\cour.ttf", "D:\\elsewhere\\cour.ttf"}}));
}

const std::string kDeep259 = "C:\\" + std::string(256, 'w');
const std::string kDeep260 = "C:\\" + std::string(257, 'w');
const std::string kDeep300 = "C:\\" + std::string(297, 'w');

INSTANTIATE_TEST_SUITE_P(
    Registry, WindowsDirectoryTest,
    ::testing::Values(
        DirectoryCase{"usual", std::string("C:\\WINDOWS"), "C:\\WINDOWS\\Fonts\\"},
        DirectoryCase{"failing", std::nullopt, "\\Fonts\\"},
        DirectoryCase{"filling_the_buffer", kDeep259, kDeep259 + "\\Fonts\\"},
        DirectoryCase{"one_past_the_buffer", kDeep260, kDeep260 + "\\Fonts\\"},
        DirectoryCase{"far_past_the_buffer", kDeep300, kDeep300 + "\\Fonts\\"}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

TEST(SystemFontList, ADirectoryCallThatKeepsAskingForMoreCountsAsFailed)
{
    InMemoryRegistry registry;
    registry.directoryKeepsGrowing = true;
    registry.values = {StringValue("arial.ttf")};
    FontMap fonts;
    ASSERT_TRUE(List(registry, fonts));
    EXPECT_EQ(fonts, (FontMap{{"arial.ttf", "\\Fonts\\arial.ttf"}}));
}

} // namespace
