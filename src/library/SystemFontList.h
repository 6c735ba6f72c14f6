#ifndef VELQUIN_SYSTEMFONTLIST_H
#define VELQUIN_SYSTEMFONTLIST_H

// The listing of installed fonts, written once against the four operations of
// a font registry, so that the real platform layer (FontRegistry.h) and the
// in-memory registry of the tests run exactly the same code.
//
// A Registry type provides, with the contracts of the Windows ANSI calls it
// stands for:
//
//   using Key = ...;  // handle of the open Fonts key, copyable
//
//   std::uint32_t ReadWindowsDirectory(char* buffer, std::uint32_t size);
//       Like GetSystemWindowsDirectoryA. On success writes the directory and a
//       NUL and returns its length (< size). When the buffer is too small,
//       returns the size it needs, NUL included (>= size). Returns 0 on
//       failure.
//
//   long OpenFontsKey(Key* key);
//       Like RegOpenKeyExA on the installed-fonts key with read access.
//       Returns kRegistrySuccess and sets *key when the key is open.
//
//   long EnumFontsValue(Key key, std::uint32_t index, char* name,
//                       std::uint32_t* nameLength, char* data, std::uint32_t* dataSize);
//       Like RegEnumValueA without the type. In: the buffers and their sizes.
//       Out: characters of the name stored (without its NUL), bytes of data
//       stored or, when they did not fit, needed. Returns kRegistrySuccess,
//       kRegistryMoreData when the name or the data did not fit (the buffers
//       then hold what the registry chose to put there), kRegistryNoMoreItems
//       past the last value, or any other code on failure.
//
//   void CloseFontsKey(Key key);
//       Like RegCloseKey.
//
// and optionally
//
//   static constexpr bool kKeysAreValueNames = true;
//       The fonts are listed under the values' names instead of their
//       entries: for a made-up key whose names are unique and readable and
//       whose entries are paths. Without it (Windows) the key is the entry.

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Velquin {

// Result codes of the registry operations; the values are those of Windows
// (ERROR_SUCCESS, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS).
constexpr long kRegistrySuccess = 0;
constexpr long kRegistryMoreData = 234;
constexpr long kRegistryNoMoreItems = 259;
// Failures a registry may report, which the listing treats alike (it gives up
// on any code not named above); named for the in-memory registries of the
// tests and fuzzers (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_KEY_DELETED).
constexpr long kRegistryFileNotFound = 2;
constexpr long kRegistryAccessDenied = 5;
constexpr long kRegistryKeyDeleted = 1018;

// Size of the name and data buffers of one registry value, and of the first
// try at the Windows directory, in bytes (NUL included).
constexpr std::size_t kRegistryBufferSize = 260;

// The fonts directory below the Windows directory, with a separator at each end.
constexpr const char* kFontsSubdirectory = "\\Fonts\\";

// An entry holding one of these is a path of its own rather than a file name
// in the fonts directory. Besides Windows's backslash, other systems register
// paths with their own separator.
#ifdef _WIN32
constexpr const char* kFullPathSeparators = "\\";
#else
constexpr const char* kFullPathSeparators = "\\/";
#endif

namespace SystemFontList {

// The Windows directory as the registry reports it, or "" when it cannot be
// read. A directory that does not fit the first buffer is read again into one
// of the size the call asks for, so that no path is built from a cut
// directory; a call that keeps asking for more counts as a failure.
template <class Registry>
std::string ReadWindowsDirectory(Registry& registry)
{
    constexpr int kAttempts = 3;
    std::string directory(kRegistryBufferSize, '\0');
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto size = static_cast<std::uint32_t>(directory.size());
        const std::uint32_t reported = registry.ReadWindowsDirectory(directory.data(), size);
        if (reported == 0) {
            return std::string();
        }
        if (reported < size) {
            directory.resize(reported);
            return directory;
        }
        if (reported == size) {
            // A needed size that the buffer already had: the call contradicts
            // itself, and nothing it wrote can be trusted.
            return std::string();
        }
        directory.assign(reported, '\0');
    }
    return std::string();
}

template <class Registry, class = void>
struct KeysAreValueNames : std::false_type {};
template <class Registry>
struct KeysAreValueNames<Registry, std::void_t<decltype(Registry::kKeysAreValueNames)>>
    : std::bool_constant<Registry::kKeysAreValueNames> {};

inline bool HasAcceptedExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) {
        // tolower takes the byte as unsigned char; ANSI bytes above 127 stay.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "ttf" || extension == "otf" || extension == "ttc";
}

// Closes the key on every way out of the listing, exceptions included.
template <class Registry>
class OpenKey {
public:
    OpenKey(Registry& registry, typename Registry::Key key) : registry(registry), key(key) {}
    ~OpenKey() { registry.CloseFontsKey(key); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    typename Registry::Key Get() const { return key; }

private:
    Registry& registry;
    typename Registry::Key key;
};

} // namespace SystemFontList

// Adds every value of the registry's Fonts key whose entry ends in .ttf, .otf
// or .ttc (any case) to fonts: key, the entry as stored (its data up to the
// first NUL, at most 259 bytes), or the value's name (up to its first NUL, at
// most 259 bytes) for a registry that sets kKeysAreValueNames; value, the entry itself when it holds a path
// separator, else the fonts directory followed by the entry. Entries already in
// fonts stay; a listed key gets the new path. Returns false, with fonts
// unchanged, when the key cannot be opened.
//
// The enumeration ends at the first result that is neither success nor "more
// data", so a key that fails for every index (deleted while it is read) cannot
// keep the loop going. Exceptions from the map or the strings reach the caller
// with the entries written so far and the key closed.
template <class Registry>
bool ListSystemFontsFrom(Registry& registry, std::unordered_map<std::string, std::string>& fonts)
{
    const std::string fontsDirectory =
        SystemFontList::ReadWindowsDirectory(registry) + kFontsSubdirectory;

    typename Registry::Key opened{};
    if (registry.OpenFontsKey(&opened) != kRegistrySuccess) {
        return false;
    }
    const SystemFontList::OpenKey<Registry> key(registry, opened);

    constexpr auto kBufferSize = static_cast<std::uint32_t>(kRegistryBufferSize);
    constexpr std::uint32_t kLastIndex = kBufferSize - 1;
    std::array<char, kRegistryBufferSize> name{};
    std::array<char, kRegistryBufferSize> data{};
    for (std::uint32_t index = 0;; ++index) {
        // Cleared each time: with "more data" the registry may write nothing
        // at all, and the previous value's bytes (or, at index 0, whatever
        // the buffer held) must not be read as this value.
        name.fill('\0');
        data.fill('\0');
        std::uint32_t nameLength = kBufferSize;
        std::uint32_t dataSize = kBufferSize;
        const long result = registry.EnumFontsValue(key.Get(), index, name.data(), &nameLength,
                                                    data.data(), &dataSize);
        if (result != kRegistrySuccess && result != kRegistryMoreData) {
            break;
        }
        // Reported sizes may exceed the buffers (data that did not fit) and
        // stored bytes need not end with a NUL (binary values): cut both.
        name[nameLength < kLastIndex ? nameLength : kLastIndex] = '\0';
        data[dataSize < kLastIndex ? dataSize : kLastIndex] = '\0';

        const std::string entry(data.data());
        std::string path = entry;
        if (path.find_first_of(kFullPathSeparators) == std::string::npos) {
            path = fontsDirectory + entry;
        }
        if (!SystemFontList::HasAcceptedExtension(path)) {
            continue;
        }
        if constexpr (SystemFontList::KeysAreValueNames<Registry>::value) {
            // A value without a name is still listed, under its entry.
            std::string valueName(name.data());
            fonts.insert_or_assign(valueName.empty() ? entry : std::move(valueName), std::move(path));
        } else {
            fonts.insert_or_assign(entry, std::move(path));
        }
    }
    return true;
}

} // namespace Velquin

#endif
