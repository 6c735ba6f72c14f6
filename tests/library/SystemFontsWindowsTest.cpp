// ListSystemFonts against the real registry of Windows (or of the Wine prefix
// that scripts/test-windows makes). The Fonts key also holds whatever fonts
// the machine has installed, so each test writes values of its own under the
// key, checks only those in the listing, and deletes them again.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

using Velquin::VFontLibraryFT;
using FontMap = std::unordered_map<std::string, std::string>;

namespace {

constexpr const char* kFontsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Values written under the Fonts key for the life of the object. Value names
// start with the test's own name, so tests that run at the same time do not
// meet each other's values.
class FontsKeyValues {
public:
    FontsKeyValues()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        prefix = std::string("VelquinFont test ") + test->test_suite_name() + "." + test->name() + " ";
        status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0,
                                 KEY_SET_VALUE, nullptr, &key, nullptr);
    }
    ~FontsKeyValues()
    {
        if (status != ERROR_SUCCESS) {
            return;
        }
        for (const std::string& name : names) {
            RegDeleteValueA(key, name.c_str());
        }
        RegCloseKey(key);
    }
    FontsKeyValues(const FontsKeyValues&) = delete;
    FontsKeyValues& operator=(const FontsKeyValues&) = delete;

    // False when the key cannot be written (on Windows, without the rights
    // of an administrator).
    bool Writable() const { return status == ERROR_SUCCESS; }

    // A string value; the stored data ends with its NUL, as the system's own
    // entries do.
    void AddString(const std::string& name, const std::string& data)
    {
        Add(name, REG_SZ, data.c_str(), data.size() + 1);
    }

    // Bytes as they are given, without a NUL, under any value type.
    void AddBytes(const std::string& name, DWORD type, const std::string& data)
    {
        Add(name, type, data.data(), data.size());
    }

private:
    void Add(const std::string& name, DWORD type, const void* data, size_t size)
    {
        const std::string fullName = prefix + name;
        const LONG result = RegSetValueExA(key, fullName.c_str(), 0, type,
                                           static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        ASSERT_EQ(result, ERROR_SUCCESS) << fullName;
        names.push_back(fullName);
    }

    std::string prefix;
    HKEY key = nullptr;
    LONG status = ERROR_INVALID_HANDLE;
    std::vector<std::string> names;
};

#define VELQUIN_REQUIRE_WRITABLE(values)                                              \
    do {                                                                              \
        if (!(values).Writable()) {                                                   \
            GTEST_SKIP() << "cannot write HKLM\\" << kFontsKey << " (not an administrator)"; \
        }                                                                             \
    } while (0)

// The fonts directory as the system reports it, for bare file names.
std::string FontsDirectory()
{
    char buffer[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryA(buffer, MAX_PATH);
    return std::string(buffer, length < MAX_PATH ? length : 0) + "\\Fonts\\";
}

struct ListedCase {
    const char* name;
    DWORD type;
    std::string data;
    bool listed;
    bool fullPath; // the stored entry is the path, rather than a file in the fonts directory
};

void PrintTo(const ListedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListedValueTest : public ::testing::TestWithParam<ListedCase> {};

TEST_P(ListedValueTest, FollowsTheEntrysExtensionAndSeparators)
{
    const ListedCase& param = GetParam();
    FontsKeyValues values;
    VELQUIN_REQUIRE_WRITABLE(values);
    values.AddBytes(param.name, param.type, param.data);

    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));

    // A string value is stored with its NUL; the entry is the text before it.
    const std::string entry = param.data.substr(0, param.data.find('\0'));
    const auto found = fonts.find(entry);
    if (!param.listed) {
        EXPECT_EQ(found, fonts.end()) << entry;
        return;
    }
    ASSERT_NE(found, fonts.end()) << entry;
    EXPECT_EQ(found->second, param.fullPath ? entry : FontsDirectory() + entry);
}

const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Registry, ListedValueTest,
    ::testing::Values(
        ListedCase{"capitalised_ttf", REG_SZ, "VelquinCapital.TTF" + kNul, true, false},
        ListedCase{"mixed_case_ttc", REG_SZ, "VelquinMixed.TtC" + kNul, true, false},
        ListedCase{"otf", REG_SZ, "velquin-lower.otf" + kNul, true, false},
        ListedCase{"full_path", REG_SZ, "C:\\VelquinFont Test\\Full Path.otf" + kNul, true, true},
        ListedCase{"full_path_bitmap", REG_SZ, "C:\\VelquinFont Test\\bitmap.fon" + kNul, false, true},
        ListedCase{"bitmap_font", REG_SZ, "velquin-bitmap.fon" + kNul, false, false},
        ListedCase{"backup_copy", REG_SZ, "velquin-backup.ttf.bak" + kNul, false, false},
        ListedCase{"no_dot", REG_SZ, "velquin-no-dot-ttf" + kNul, false, false},
        ListedCase{"expandable_string", REG_EXPAND_SZ, "VelquinExpand.ttf" + kNul, true, false},
        // Bytes without a NUL under a non-string type are read as a string too.
        ListedCase{"binary_without_nul", REG_BINARY, "VelquinBinary.ttf", true, false}),
    [](const ::testing::TestParamInfo<ListedCase>& info) { return info.param.name; });

TEST(SystemFontsOnWindows, TwoValuesWithTheSameDataGiveOneEntry)
{
    FontsKeyValues values;
    VELQUIN_REQUIRE_WRITABLE(values);
    values.AddString("regular", "VelquinTwice.ttf");
    values.AddString("regular again", "VelquinTwice.ttf");

    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    EXPECT_EQ(fonts.count("VelquinTwice.ttf"), 1u);
    EXPECT_EQ(fonts["VelquinTwice.ttf"], FontsDirectory() + "VelquinTwice.ttf");
}

TEST(SystemFontsOnWindows, KeepsTheCallersEntriesAndReplacesListedOnes)
{
    FontsKeyValues values;
    VELQUIN_REQUIRE_WRITABLE(values);
    values.AddString("listed", "VelquinReplaced.otf");

    FontMap fonts{{"caller's own", "D:\\elsewhere\\own.ttf"}, {"VelquinReplaced.otf", "stale"}};
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    EXPECT_EQ(fonts["caller's own"], "D:\\elsewhere\\own.ttf");
    EXPECT_EQ(fonts["VelquinReplaced.otf"], FontsDirectory() + "VelquinReplaced.otf");
}

// RegEnumValueA reports ERROR_MORE_DATA for data longer than the listing's
// buffers; the values after it must still be listed, and nothing longer than
// the buffers may come out of it.
TEST(SystemFontsOnWindows, AnOverlongValueDoesNotEndTheListing)
{
    FontsKeyValues values;
    VELQUIN_REQUIRE_WRITABLE(values);
    values.AddString("overlong", std::string(400, 'v') + ".ttf");
    values.AddString("after overlong", "VelquinAfterOverlong.ttf");

    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    EXPECT_EQ(fonts["VelquinAfterOverlong.ttf"], FontsDirectory() + "VelquinAfterOverlong.ttf");
    for (const auto& [entry, path] : fonts) {
        EXPECT_LE(entry.size(), 259u) << entry.substr(0, 40);
    }
}

// The whole road: a full Windows path (drive letter, backslashes) from the
// registry opens with CreateFontFT.
TEST(SystemFontsOnWindows, AListedFullPathOpens)
{
    const std::string fixture = VelquinTest::Fixture("simple.ttf");
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(fixture.c_str(), MAX_PATH, buffer, nullptr);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const std::string windowsPath(buffer, length);
    ASSERT_NE(windowsPath.find('\\'), std::string::npos) << windowsPath;

    FontsKeyValues values;
    VELQUIN_REQUIRE_WRITABLE(values);
    values.AddString("fixture", windowsPath);

    FontMap fonts;
    ASSERT_TRUE(VFontLibraryFT::ListSystemFonts(fonts));
    ASSERT_EQ(fonts[windowsPath], windowsPath);

    VFontLibraryFT library;
    EXPECT_NE(library.CreateFontFT(fonts[windowsPath].c_str(), 0, 16), nullptr) << windowsPath;
}

} // namespace
