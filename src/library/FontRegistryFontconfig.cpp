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

// One value of the key: its name, as Windows would write it, and its data,
// the font file's absolute path.
struct FontsValue {
    std::string name;
    std::string file;
};

// One face of a file as fontconfig lists it.
struct ListedFace {
    std::string file;
    int faceIndex = 0;
    std::string name;   // family and style, "Regular" left out
    bool postScript = false; // OpenType with PostScript outlines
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

// The value of an object in English where fontconfig lists it in several
// languages (the languages in langObject, in the same order), else the first.
std::string EnglishStringOf(FcPattern* font, const char* object, const char* langObject)
{
    const char* first = StringOf(font, object);
    for (int i = 0;; ++i) {
        FcChar8* value = nullptr;
        FcChar8* lang = nullptr;
        if (FcPatternGetString(font, object, i, &value) != FcResultMatch) break;
        if (FcPatternGetString(font, langObject, i, &lang) != FcResultMatch) break;
        if (value != nullptr && lang != nullptr && std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
            return reinterpret_cast<const char*>(value);
        }
    }
    return first != nullptr ? first : "";
}

// "Family Style" as Windows names a face in its Fonts key: the regular style
// is not named.
std::string FaceName(FcPattern* font)
{
    std::string name = EnglishStringOf(font, FC_FAMILY, FC_FAMILYLANG);
    const std::string style = EnglishStringOf(font, FC_STYLE, FC_STYLELANG);
    if (!style.empty() && style != "Regular") {
        name += name.empty() ? style : " " + style;
    }
    return name;
}

// The text cut to at most size bytes, never inside a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t size)
{
    if (text.size() <= size) return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return text.substr(0, size);
}

// The value's name made to fit the listing's name buffer with room for the
// suffix, which is kept whole.
std::string FitName(const std::string& base, const std::string& suffix)
{
    const std::size_t room = kRegistryBufferSize - 1;
    return CutUtf8(base, room > suffix.size() ? room - suffix.size() : 0) + suffix;
}

// One value per file: the names of its faces in face order joined by " & "
// (as Windows names a collection), then "(TrueType)" or "(OpenType)". Names
// that two files share get the file's name, then a number, so that every
// name is unique within the key, as in a registry.
std::vector<FontsValue> ValuesOf(std::vector<ListedFace> faces)
{
    std::sort(faces.begin(), faces.end(), [](const ListedFace& a, const ListedFace& b) {
        return a.file != b.file ? a.file < b.file : a.faceIndex < b.faceIndex;
    });
    std::vector<FontsValue> values;
    for (std::size_t i = 0; i < faces.size();) {
        std::size_t end = i;
        std::vector<std::string> names;
        while (end < faces.size() && faces[end].file == faces[i].file) {
            const std::string& name = faces[end].name;
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
            ++end;
        }
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : " & ") + name;
        const std::string& file = faces[i].file;
        if (joined.empty()) joined = file.substr(file.find_last_of('/') + 1);
        values.push_back(FontsValue{
            FitName(joined, faces[i].postScript ? " (OpenType)" : " (TrueType)"), file});
        i = end;
    }
    auto countOf = [&values](const std::string& name) {
        return std::count_if(values.begin(), values.end(),
                             [&](const FontsValue& v) { return v.name == name; });
    };
    std::vector<std::string> names;
    for (const FontsValue& value : values) names.push_back(value.name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::count(names.begin(), names.end(), names[i]) > 1) {
            const std::string& file = values[i].file;
            values[i].name = FitName(names[i], " [" + file.substr(file.find_last_of('/') + 1) + "]");
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (int number = 2; countOf(values[i].name) > 1; ++number) {
            values[i].name = FitName(values[i].name, " #" + std::to_string(number));
        }
    }
    return values;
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
        FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG,
                         FC_INDEX, FC_VARIABLE, static_cast<char*>(nullptr)));
    if (config == nullptr || all == nullptr || objects == nullptr) {
        return kFontsKeyUnavailable;
    }
    const std::unique_ptr<FcFontSet, FontSetDestroyer> fonts(
        FcFontList(config.get(), all.get(), objects.get()));
    if (fonts == nullptr) {
        return kFontsKeyUnavailable;
    }

    std::vector<ListedFace> faces;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        const char* file = StringOf(font, FC_FILE);
        const char* format = StringOf(font, FC_FONTFORMAT);
        if (file == nullptr || file[0] != '/' || !IsTrueTypeOrOpenType(format)) {
            continue;
        }
        // A path that does not fit the listing's data buffer would be listed
        // cut, as a file that does not exist.
        if (std::strlen(file) >= kRegistryBufferSize) {
            continue;
        }
        // Faces only: not the named instances of a variable font (their
        // index counts instances from bit 16) nor its variable pattern.
        int index = 0;
        FcBool variable = FcFalse;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
        ListedFace face{file, index & 0xFFFF, std::string(), std::strcmp(format, "CFF") == 0};
        if ((index >> 16) == 0 && !variable) {
            face.name = FaceName(font);
        }
        faces.push_back(std::move(face));
    }
    auto opened = std::make_unique<FontsKey>();
    opened->values = ValuesOf(std::move(faces));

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
