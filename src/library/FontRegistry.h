#ifndef VELQUIN_FONTREGISTRY_H
#define VELQUIN_FONTREGISTRY_H

#include <cstdint>

namespace Velquin {

// The machine's font registry, as ListSystemFontsFrom (SystemFontList.h)
// reads it; the contracts of the four operations are written there.
//
// On Windows these are the ANSI registry and system-directory calls on
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts
// (FontRegistryWindows.cpp). Elsewhere (FontRegistryFontconfig.cpp) the
// Fonts key is made up when it is opened: one value per TrueType or OpenType
// file that fontconfig knows, its data the file's absolute path and its name
// the one Windows would give it ("DejaVu Sans Bold (TrueType)"), unique within
// the key; there is no Windows directory, so ReadWindowsDirectory always fails.
// There the fonts are listed under the value names (kKeysAreValueNames), as
// paths make poor keys; on Windows under the stored entries.
//
// Holds no state: every open key is independent and lives until it is closed.
class FontRegistry {
public:
    // The platform's handle of an open key: an HKEY on Windows.
    using Key = void*;
#ifndef _WIN32
    static constexpr bool kKeysAreValueNames = true;
#endif

    std::uint32_t ReadWindowsDirectory(char* buffer, std::uint32_t size);
    long OpenFontsKey(Key* key);
    long EnumFontsValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength,
                        char* data, std::uint32_t* dataSize);
    void CloseFontsKey(Key key);
};

} // namespace Velquin

#endif
