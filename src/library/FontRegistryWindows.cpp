// The font registry of Windows: the ANSI registry and system-directory calls.
// One of the two library files that include windows.h; the other is the
// DLL's entry point, DllMain.cpp.
#include "FontRegistry.h"

#include "SystemFontList.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace Velquin {

static_assert(kRegistrySuccess == ERROR_SUCCESS, "result codes are those of Windows");
static_assert(kRegistryMoreData == ERROR_MORE_DATA, "result codes are those of Windows");
static_assert(kRegistryNoMoreItems == ERROR_NO_MORE_ITEMS, "result codes are those of Windows");
static_assert(kRegistryFileNotFound == ERROR_FILE_NOT_FOUND, "result codes are those of Windows");
static_assert(kRegistryAccessDenied == ERROR_ACCESS_DENIED, "result codes are those of Windows");
static_assert(kRegistryKeyDeleted == ERROR_KEY_DELETED, "result codes are those of Windows");

namespace {

constexpr const char* kFontsKeyPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

} // namespace

std::uint32_t FontRegistry::ReadWindowsDirectory(char* buffer, std::uint32_t size)
{
    return GetSystemWindowsDirectoryA(buffer, size);
}

long FontRegistry::OpenFontsKey(Key* key)
{
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFontsKeyPath, 0, KEY_READ, &opened);
    if (result == ERROR_SUCCESS) {
        *key = opened;
    }
    return result;
}

long FontRegistry::EnumFontsValue(Key key, std::uint32_t index, char* name,
                                  std::uint32_t* nameLength, char* data, std::uint32_t* dataSize)
{
    // DWORD and std::uint32_t are different types of the same width.
    DWORD nameChars = *nameLength;
    DWORD dataBytes = *dataSize;
    const LONG result =
        RegEnumValueA(static_cast<HKEY>(key), index, name, &nameChars, nullptr, nullptr,
                      reinterpret_cast<BYTE*>(data), &dataBytes);
    *nameLength = nameChars;
    *dataSize = dataBytes;
    return result;
}

void FontRegistry::CloseFontsKey(Key key)
{
    RegCloseKey(static_cast<HKEY>(key));
}

} // namespace Velquin
