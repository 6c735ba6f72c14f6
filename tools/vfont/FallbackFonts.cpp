// --fallback auto: the tool's one use of fontconfig directly (the library
// lists fonts through its own layer, but has no question by character).

#include "FallbackFonts.h"

#include "ToolError.h"

#if VFONT_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "TextAndFont.h"
#include <memory>
#include <new>

#include <string>
#include <vector>

namespace vfont {

#if VFONT_HAVE_FONTCONFIG

namespace {

// These deleters let unique_ptr release the fontconfig objects on each way out, including the
// exceptions thrown below.
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

} // namespace

// Sorts the installed fonts by fontconfig's preference, then walks the list and keeps a font only
// if it covers something still missing. Characters that no font maps are not reported: the result
// is simply shorter, or empty, so the caller cannot take it as full coverage.
std::vector<FontChoice> FontsCovering(const std::u32string& characters)
{
    std::vector<FontChoice> fonts;
    if (characters.empty()) return fonts;
    // A configuration of its own, released at the end, rather than FcInit's
    // default one, which would live to the end of the process.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (config == nullptr) {
        throw ToolError(kExitFailure, "--fallback auto: fontconfig cannot read its configuration");
    }
    std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    std::unique_ptr<FcPattern, PatternDeleter> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (wanted == nullptr || pattern == nullptr) throw std::bad_alloc();
    for (char32_t c : characters) FcCharSetAddChar(wanted.get(), static_cast<FcChar32>(c));
    // The pattern holds its own reference to the set, so wanted still has to release its own.
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    // Both substitutions must precede the sort: they apply the configuration's rules and fill in
    // the defaults that matching relies on.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so the list also holds fonts that add no coverage; the loop
    // below filters them.
    std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
        FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (sorted == nullptr) return fonts;

    std::u32string missing = characters;
    for (int i = 0; i < sorted->nfont && !missing.empty(); ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* map = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // The character set and file name belong to the font's pattern and must not be freed here.
        // A font lacking either cannot be used and is skipped.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &map) != FcResultMatch ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        std::u32string still;
        for (char32_t c : missing) {
            if (FcCharSetHasChar(map, static_cast<FcChar32>(c)) == FcFalse) still.push_back(c);
        }
        // An equal size means this font mapped none of the missing characters. With three missing
        // and one mapped, two remain and the font is kept.
        if (still.size() == missing.size()) continue;
        missing = still;
        // fontconfig keeps a variable font's named instance in the upper 16 bits of the index. The
        // mask leaves the face number, so 0x20001 becomes face 1.
        fonts.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF});
    }
    return fonts;
}

#else

std::vector<FontChoice> FontsCovering(const std::u32string& characters)
{
    // Having nothing to look up succeeds even without fontconfig; only a real request fails.
    if (characters.empty()) return {};
    throw ToolError(kExitUsage, "--fallback auto needs fontconfig, which this build of vfont lacks: "
                                "name the fonts with --fallback FONT");
}

#endif

} // namespace vfont
