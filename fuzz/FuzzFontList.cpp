// Runs the installed-fonts listing over a registry made from the input.
//
// Input layout:
//   byte 0      the Windows directory: bits 0-2 how the call behaves (fails;
//               fits; needs a larger buffer and then fits; contradicts itself
//               by asking for the size it got; keeps asking for more;
//               others: fits), bit 3 the Fonts key cannot be opened,
//               bits 4-5 how the enumeration ends (no more items; a failure
//               code at every further index; "more data" forever is not
//               allowed, since no registry says that past its last value)
//   byte 1      length of the directory (its bytes follow)
//   then values until the input ends, each:
//     byte      bits 0-1 result code (success, more data, success, failure
//               code 5, which ends the listing), bit 2 report a data size
//               larger than what was stored, bit 3 report a name length
//               larger than what was stored
//     2 bytes   name length, then the name's bytes (any bytes, NULs too)
//     2 bytes   data length, then the data's bytes
// The registry writes at most the buffer sizes it is given, as the real one
// does; the sizes it reports may be anything. The target checks what the
// listing promises: it ends, it keeps the caller's other entries, and every
// entry it adds has an accepted extension, a key of at most 259 bytes and a
// value that is the key or the fonts directory followed by the key.
#include "library/SystemFontList.h"

#include "FuzzInput.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using VelquinFuzz::InputReader;
using VelquinFuzz::Require;

namespace {

struct Value {
    std::uint8_t behaviour;
    std::string name;
    std::string data;
};

class FuzzRegistry {
public:
    using Key = int;

    explicit FuzzRegistry(InputReader& input)
    {
        const std::uint8_t options = input.Byte();
        directoryMode = options & 7;
        keyOpens = (options & 8) == 0;
        failsPastEnd = (options & 0x30) != 0;
        const std::size_t length = input.Byte();
        for (std::size_t i = 0; i < length && !input.AtEnd(); ++i) {
            directory.push_back(static_cast<char>(input.Byte()));
        }
        // The long directory case needs more than the first buffer holds.
        if (directoryMode == 2) {
            directory.append(300, 'W');
        }
        while (!input.AtEnd()) {
            Value value;
            value.behaviour = input.Byte();
            value.name = ReadString(input);
            value.data = ReadString(input);
            values.push_back(std::move(value));
        }
    }

    std::uint32_t ReadWindowsDirectory(char* buffer, std::uint32_t size)
    {
        ++directoryCalls;
        Require(directoryCalls < 100, "the directory is asked for without end");
        const auto needed = static_cast<std::uint32_t>(directory.size() + 1);
        switch (directoryMode) {
        case 0:
            return 0;
        case 3:
            return size;
        case 4:
            return size + 1;
        default:
            if (needed > size) {
                return needed;
            }
            std::memcpy(buffer, directory.c_str(), needed);
            return needed - 1;
        }
    }

    long OpenFontsKey(Key* key)
    {
        if (!keyOpens) {
            return Velquin::kRegistryFileNotFound;
        }
        *key = 42;
        ++openKeys;
        return Velquin::kRegistrySuccess;
    }

    long EnumFontsValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength,
                        char* data, std::uint32_t* dataSize)
    {
        Require(key == 42 && openKeys == 1, "enumerating a key that is not open");
        Require(index <= values.size() + 1000, "the enumeration does not end");
        if (index >= values.size()) {
            return failsPastEnd ? Velquin::kRegistryKeyDeleted : Velquin::kRegistryNoMoreItems;
        }
        const Value& value = values[index];
        const std::uint32_t nameRoom = *nameLength;
        const std::uint32_t dataRoom = *dataSize;
        const auto nameStored = static_cast<std::uint32_t>(std::min<std::size_t>(value.name.size(), nameRoom));
        const auto dataStored = static_cast<std::uint32_t>(std::min<std::size_t>(value.data.size(), dataRoom));
        std::memcpy(name, value.name.data(), nameStored);
        std::memcpy(data, value.data.data(), dataStored);
        *nameLength = nameStored + ((value.behaviour & 8) ? 5000u : 0u);
        *dataSize = (value.behaviour & 4) ? static_cast<std::uint32_t>(value.data.size() + 1000) : dataStored;
        switch (value.behaviour & 3) {
        case 1:
            return Velquin::kRegistryMoreData;
        case 3:
            return Velquin::kRegistryAccessDenied;
        default:
            return Velquin::kRegistrySuccess;
        }
    }

    void CloseFontsKey(Key key)
    {
        Require(key == 42 && openKeys == 1, "closing a key that is not open");
        --openKeys;
    }

    std::string directory;
    int openKeys = 0;

private:
    static std::string ReadString(InputReader& input)
    {
        const std::size_t length = input.Uint16() % 700;
        std::string text;
        for (std::size_t i = 0; i < length && !input.AtEnd(); ++i) {
            text.push_back(static_cast<char>(input.Byte()));
        }
        return text;
    }

    std::uint8_t directoryMode = 0;
    bool keyOpens = true;
    bool failsPastEnd = false;
    int directoryCalls = 0;
    std::vector<Value> values;
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputReader input(data, size);
    FuzzRegistry registry(input);
    std::unordered_map<std::string, std::string> fonts = {{"caller.ttf", "C:\\kept.ttf"},
                                                          {"other", "value"}};
    const auto before = fonts;
    const bool listed = Velquin::ListSystemFontsFrom(registry, fonts);
    Require(registry.openKeys == 0, "the key was left open");
    if (!listed) {
        Require(fonts == before, "a failed listing changed the map");
        return 0;
    }
    for (const auto& [key, path] : fonts) {
        if (key == "other") {
            Require(path == "value", "the caller's entry was changed");
            continue;
        }
        if (key == "caller.ttf" && path == "C:\\kept.ttf") {
            continue;
        }
        Require(key.size() <= 259, "a key longer than 259 bytes");
        Require(key.find('\0') == std::string::npos, "a key holds a NUL");
        Require(path == key || EndsWith(path, "\\Fonts\\" + key), "a path that is not built from its key");
        std::string lower = path.substr(path.rfind('.') == std::string::npos ? 0 : path.rfind('.') + 1);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        Require(lower == "ttf" || lower == "otf" || lower == "ttc", "an entry with another extension");
    }
    return 0;
}
