// The font registry where Windows's is not available: a Fonts key made up,
// when it is opened, from the font files that fontconfig knows. The only file
// that includes fontconfig.h.
#include "FontRegistry.h"

#include "SystemFontList.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {

namespace {

// What the open fails with, as Windows reports a key that is not there
// (ERROR_FILE_NOT_FOUND).
constexpr long kFontsKeyUnavailable = 2;

// One value of the key: its name (the family, for reading only) and its data,
// the font file's absolute path.
struct FontsValue {
    std::string name;
    std::string file;
};

struct FontsKey {
    std::vector<FontsValue> values;
};

struct ConfigDestroyer {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDestroyer {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDestroyer {
    void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct FontSetDestroyer {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};

const char* StringOf(FcPattern* font, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || value == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(value);
}

// FreeType's names of the formats of TrueType and OpenType files: "TrueType"
// for glyf outlines and collections, "CFF" for OpenType with PostScript outlines.
bool IsTrueTypeOrOpenType(const char* format)
{
    return format != nullptr &&
           (std::strcmp(format, "TrueType") == 0 || std::strcmp(format, "CFF") == 0);
}

// Copies text and its NUL into a buffer of capacity bytes, cutting the text to
// fit; returns the number of bytes copied, NUL excluded.
std::uint32_t CopyCut(const std::string& text, char* buffer, std::uint32_t capacity)
{
    if (capacity == 0) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(copied);
}

} // namespace

std::uint32_t FontRegistry::ReadWindowsDirectory(char* /*buffer*/, std::uint32_t /*size*/)
{
    return 0;
}

long FontRegistry::OpenFontsKey(Key* key)
{
    // A configuration of our own, destroyed before returning, so that the
    // process keeps no fontconfig state because of the listing.
    const std::unique_ptr<FcConfig, ConfigDestroyer> config(FcInitLoadConfigAndFonts());
    const std::unique_ptr<FcPattern, PatternDestroyer> all(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDestroyer> objects(
        FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, FC_FAMILY, static_cast<char*>(nullptr)));
    if (config == nullptr || all == nullptr || objects == nullptr) {
        return kFontsKeyUnavailable;
    }
    const std::unique_ptr<FcFontSet, FontSetDestroyer> fonts(
        FcFontList(config.get(), all.get(), objects.get()));
    if (fonts == nullptr) {
        return kFontsKeyUnavailable;
    }

    auto opened = std::make_unique<FontsKey>();
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        const char* file = StringOf(font, FC_FILE);
        if (file == nullptr || file[0] != '/' || !IsTrueTypeOrOpenType(StringOf(font, FC_FONTFORMAT))) {
            continue;
        }
        // A path that does not fit the listing's data buffer would be listed
        // cut, as a file that does not exist.
        if (std::strlen(file) >= kRegistryBufferSize) {
            continue;
        }
        const char* family = StringOf(font, FC_FAMILY);
        opened->values.push_back(FontsValue{family != nullptr ? family : file, file});
    }
    // One value per file (fontconfig lists each face and family of a file),
    // in a stable order.
    std::stable_sort(opened->values.begin(), opened->values.end(),
                     [](const FontsValue& a, const FontsValue& b) { return a.file < b.file; });
    opened->values.erase(std::unique(opened->values.begin(), opened->values.end(),
                                     [](const FontsValue& a, const FontsValue& b) {
                                         return a.file == b.file;
                                     }),
                         opened->values.end());

    *key = opened.release();
    return kRegistrySuccess;
}

long FontRegistry::EnumFontsValue(Key key, std::uint32_t index, char* name,
                                  std::uint32_t* nameLength, char* data, std::uint32_t* dataSize)
{
    const FontsKey& fontsKey = *static_cast<const FontsKey*>(key);
    if (index >= fontsKey.values.size()) {
        return kRegistryNoMoreItems;
    }
    const FontsValue& value = fontsKey.values[index];
    // String data is stored with its NUL, as Windows stores REG_SZ values.
    const std::size_t needed = value.file.size() + 1;
    const bool nameFits = value.name.size() < *nameLength;
    const bool dataFits = needed <= *dataSize;
    *nameLength = CopyCut(value.name, name, *nameLength);
    if (dataFits) {
        std::memcpy(data, value.file.c_str(), needed);
    } else {
        std::memcpy(data, value.file.data(), *dataSize);
    }
    *dataSize = static_cast<std::uint32_t>(needed);
    return nameFits && dataFits ? kRegistrySuccess : kRegistryMoreData;
}

void FontRegistry::CloseFontsKey(Key key)
{
    delete static_cast<FontsKey*>(key);
}

} // namespace Velquin
