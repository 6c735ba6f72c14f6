// vfont atlas: packs glyphs into VGlyphAtlas pages, coverage or signed
// distance fields (single-, multi- or multi-channel with true distance), and
// writes the pages as PNG with a JSON description in the layout
// msdf-atlas-gen uses, so that loaders of that format read it. What the
// library's interface does not say comes from FreeType directly: whether the
// font maps a character, and its metrics in font units.

#include "Commands.h"

#include "DefaultFont.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "ColorGlyphs.h"
#include "Text.h"
#include "TextAndFont.h"
#include "ToolError.h"

#include <velquin/VFaceMetrics.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VGlyphAtlas.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vfont {

namespace {

struct AtlasOptions {
    FontOptions font;
    std::string type;    // coverage, sdf, msdf, mtsdf; empty: sdf with --sdf, else coverage
    float sdfSpread = 0.0f; // --sdf: the spread, pixels (half of --pxrange)
    float pxRange = 0.0f;   // msdf-atlas-gen's range: both sides of the outline, pixels
    float emRange = 0.0f;   // the same in ems
    std::string yOrigin = "bottom";
    std::string text;    // UTF-8, laid out and shaped; or
    std::string range;   // "U+0020-U+00FF"; printable ASCII when neither (nor --glyphs) is given
    std::string glyphs;  // glyph indices, "12,40-45"
    // --fallback, with --text: fonts for the characters --font lacks, each
    // one the text uses packed into an atlas of its own.
    std::vector<std::string> fallbacks;
    int pageSize = 1024; // pixels, square pages
    int padding = 2;     // pixels
    std::string output = "atlas.png";
};

// The default range of the distance-field kinds, msdf-atlas-gen's way: both
// sides of the outline, pixels.
constexpr float kDefaultPxRange = 8.0f;
// Every ordered pair of the atlas's characters is shaped for its kerning: up
// to this many characters (a quarter of a million pairs).
constexpr std::size_t kMaximumKerningCharacters = 512;

constexpr char32_t kLastCodePoint = 0x10FFFF;
// Bounds the width of a range, not the glyphs found in it: RunAtlas tests it before asking the
// font about any character. Characters given with --text are not counted against it.
constexpr std::size_t kMaximumCharacters = 65536;

// "U+0020-U+00FF", "U+0041" or the same without "U+"; hexadecimal.
void ParseRange(const std::string& text, char32_t& first, char32_t& last)
{
    auto fail = [&]() -> void {
        throw ToolError(kExitUsage, "--range " + text + ": expected U+XXXX-U+YYYY (hexadecimal, first <= last, "
                                                        "at most U+10FFFF)");
    };
    auto number = [&](const std::string& part) -> char32_t {
        std::string digits = part;
        if (digits.size() >= 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') digits = digits.substr(2);
        // At most six hexadecimal digits get through, so stoul below can neither overflow nor
        // throw; the comparison after it then cuts 0xFFFFFF down to U+10FFFF.
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            fail();
        }
        const unsigned long value = std::stoul(digits, nullptr, 16);
        if (value > kLastCodePoint) fail();
        return static_cast<char32_t>(value);
    };
    const std::size_t dash = text.find('-');
    // Without a dash, substr(0, npos) is the whole text, so U+0041 gives first = last = 0x41. A
    // second dash ends up in the last part and fails the digit test.
    first = number(text.substr(0, dash));
    last = dash == std::string::npos ? first : number(text.substr(dash + 1));
    if (first > last) fail();
}

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// The face as FreeType has it, for the one thing the library's interface
// does not say: whether the font maps a character.
class BareFace {
public:
    BareFace(const std::string& path, int faceIndex)
    {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0) throw ToolError(kExitFailure, "cannot start FreeType");
        library.reset(raw);
        FT_Face opened = nullptr;
        if (FT_New_Face(raw, path.c_str(), faceIndex, &opened) != 0) {
            throw ToolError(kExitFailure, "cannot open font: " + path);
        }
        face.reset(opened);
    }
    bool Maps(char32_t c) const { return FT_Get_Char_Index(face.get(), c) != 0; }
    // Font units per em; 0 for a face without outlines, whose metrics exist
    // only per strike.
    int UnitsPerEm() const { return FT_IS_SCALABLE(face.get()) ? face->units_per_EM : 0; }
    FT_Face Face() const { return face.get(); }

private:
    // Declared before the face because members are destroyed in reverse order: the face must be
    // closed while its library still exists.
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library;
    std::unique_ptr<FT_FaceRec_, FaceCloser> face;
};

// Font-wide metrics in ems, as msdf-atlas-gen writes them (emSize 1): from
// the font's own units, not from the metrics at the atlas's size, which
// FreeType rounds to whole pixels; a face without outlines has only those.
nlohmann::ordered_json Metrics(const Velquin::VFaceMetrics& face, const BareFace& bare, int sizePx)
{
    nlohmann::ordered_json metrics;
    metrics["emSize"] = 1;
    if (const int units = bare.UnitsPerEm()) {
        const FT_Face f = bare.Face();
        const double em = units;
        metrics["lineHeight"] = f->height / em;
        metrics["ascender"] = f->ascender / em;
        metrics["descender"] = f->descender / em;
        metrics["underlineY"] = f->underline_position / em;
        metrics["underlineThickness"] = f->underline_thickness / em;
        return metrics;
    }
    const double em = 64.0 * sizePx; // the metrics are 26.6 at the atlas's size
    metrics["lineHeight"] = face.lineHeight / em;
    metrics["ascender"] = face.ascender / em;
    metrics["descender"] = face.descender / em;
    metrics["underlineY"] = face.underlinePosition / em;
    metrics["underlineThickness"] = face.underlineThickness / em;
    return metrics;
}

// The pairs become a JSON object that keeps this order. The unit is the caller's: ems for plane
// bounds, pixels for atlas bounds.
nlohmann::ordered_json Bounds(double left, double bottom, double right, double top)
{
    return {{"left", left}, {"bottom", bottom}, {"right", right}, {"top", top}};
}

// atlas.png gives atlas, so pages 1, 2, ... are atlas-1.png, atlas-2.png.
std::string Stem(const std::string& output)
{
    const std::size_t slash = output.find_last_of("/\\");
    const std::size_t dot = output.find_last_of('.');
    // A dot before the last slash belongs to a directory, so out.d/atlas has no extension and is
    // refused.
    std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                ? ""
                                : output.substr(dot);
    // Only the copy is lowered, so Atlas.PNG passes and gives the stem Atlas. The cast to unsigned
    // char is needed because tolower is undefined for most negative values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") throw ToolError(kExitUsage, "cannot tell the format of " + output + ": name it .png");
    return output.substr(0, dot);
}

// The page as PNG samples, top row first (the page is stored bottom row
// first): one channel as gray + alpha, fully opaque; three as RGB; four as
// RGBA.
Image PageImage(const Velquin::VGlyphAtlasPage& page)
{
    Image image;
    image.width = page.width;
    image.height = page.height;
    const std::size_t channels = static_cast<std::size_t>(page.channels);
    const std::size_t rowBytes = static_cast<std::size_t>(page.width) * channels;
    image.channels = page.channels == 1 ? 2 : page.channels;
    image.samples.resize(static_cast<std::size_t>(page.width) * page.height * image.channels);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(page.height - 1 - y) * rowBytes;
        std::uint8_t* out = image.samples.data() + static_cast<std::size_t>(y) * page.width * image.channels;
        if (page.channels != 1) {
            std::copy(row, row + rowBytes, out);
            continue;
        }
        for (int x = 0; x < page.width; ++x) {
            out[2 * x] = row[x];
            out[2 * x + 1] = 255;
        }
    }
    return image;
}

std::string Compact(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The JSON lies beside the pages, so it names them without their directory.
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A range takes what the font's face maps (the face opened, which a --font
// name may choose inside a collection); given text is taken whole, so that
// an unmapped character shows the missing glyph as render draws it.
std::u32string CharactersOf(const AtlasOptions& options, const OpenedFont& opened)
{
    std::u32string characters;
    if (!options.text.empty()) {
        try {
            characters = DecodeUtf8(options.text);
        } catch (const InvalidUtf8& error) {
            throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what());
        }
    } else if (options.range.empty() && !options.glyphs.empty()) {
        return characters; // glyph indices only
    } else {
        char32_t first = 0x20, last = 0x7E;
        if (!options.range.empty()) ParseRange(options.range, first, last);
        if (last - first >= kMaximumCharacters) {
            throw ToolError(kExitUsage, "--range " + options.range + ": at most 65536 characters");
        }
        const BareFace bare(opened.path, opened.metrics.faceIndex);
        for (char32_t c = first; c <= last; ++c) {
            if ((c < 0xD800 || c > 0xDFFF) && bare.Maps(c)) characters.push_back(c);
        }
    }
    if (characters.empty()) throw ToolError(kExitUsage, "no characters to place: the font maps none of them");
    return characters;
}

// "12,40-45": glyph indices, each below the font's glyph count.
std::vector<unsigned int> ParseGlyphs(const std::string& text, int glyphCount)
{
    auto fail = [&](const std::string& why) -> void {
        throw ToolError(kExitUsage, "--glyphs " + text + ": " + why);
    };
    std::vector<unsigned int> glyphs;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        const std::size_t dash = part.find('-');
        auto number = [&](const std::string& digits) -> unsigned long {
            if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
                fail("expected glyph indices such as 12,40-45");
            }
            const unsigned long value = std::stoul(digits);
            if (value >= static_cast<unsigned long>(glyphCount)) {
                fail("the font has " + std::to_string(glyphCount) + " glyphs (0 to " + std::to_string(glyphCount - 1) +
                     ")");
            }
            return value;
        };
        const unsigned long first = number(part.substr(0, dash));
        const unsigned long last = dash == std::string::npos ? first : number(part.substr(dash + 1));
        if (first > last) fail("a range must not run backwards");
        if (glyphs.size() + (last - first) >= kMaximumCharacters) fail("at most 65536 glyphs");
        for (unsigned long g = first; g <= last; ++g) glyphs.push_back(static_cast<unsigned int>(g));
        start = comma + 1;
    }
    return glyphs;
}

// The characters as the atlas takes them; those wchar_t cannot hold reported.
std::vector<wchar_t> CodesOf(const std::u32string& characters, CharacterFailures& failures)
{
    std::vector<wchar_t> codes;
    for (char32_t c : characters) {
        if (static_cast<unsigned long long>(c) > static_cast<unsigned long long>(WCHAR_MAX)) {
            failures.Report(c, "outside the range of wchar_t on this platform");
            continue;
        }
        codes.push_back(static_cast<wchar_t>(c));
    }
    return codes;
}

// What kind of atlas the options ask for, and its spread (pixels, 0 for
// coverage). Throws ToolError (kExitUsage) for a kind it does not know, a
// range for coverage, or --sdf beside another kind.
struct AtlasKind {
    Velquin::VGlyphAtlasKind kind = Velquin::VGlyphAtlasKind::Coverage;
    const char* name = "softmask"; // msdf-atlas-gen's name of the type
    float spread = 0.0f;
};

AtlasKind KindOf(const AtlasOptions& options, int sizePx)
{
    AtlasKind kind;
    std::string type = options.type;
    if (type.empty()) type = options.sdfSpread > 0.0f ? "sdf" : "coverage";
    if (options.sdfSpread > 0.0f && type != "sdf") {
        throw ToolError(kExitUsage, "--sdf makes a single-channel field: it does not go with --type " + type);
    }
    if (type == "coverage") {
        if (options.pxRange > 0.0f || options.emRange > 0.0f) {
            throw ToolError(kExitUsage, "--pxrange and --emrange are for distance fields (--type sdf, msdf, mtsdf)");
        }
        return kind;
    }
    if (type == "sdf") {
        kind.kind = Velquin::VGlyphAtlasKind::DistanceField;
        kind.name = "sdf";
    } else if (type == "msdf") {
        kind.kind = Velquin::VGlyphAtlasKind::Msdf;
        kind.name = "msdf";
    } else if (type == "mtsdf") {
        kind.kind = Velquin::VGlyphAtlasKind::Mtsdf;
        kind.name = "mtsdf";
    } else {
        throw ToolError(kExitUsage, "--type " + type + ": expected coverage, sdf, msdf or mtsdf");
    }
    const float range = options.sdfSpread > 0.0f ? 2.0f * options.sdfSpread
                        : options.emRange > 0.0f ? options.emRange * static_cast<float>(sizePx)
                        : options.pxRange > 0.0f ? options.pxRange
                                                 : kDefaultPxRange;
    kind.spread = 0.5f * range;
    if (!(kind.spread > 0.0f && kind.spread <= 256.0f)) {
        throw ToolError(kExitUsage, "the distance range is " + Compact(range) +
                                        " px: it must be more than 0 and at most 512 px");
    }
    return kind;
}

// The atlas with the characters and glyphs placed; those without an image
// reported.
std::unique_ptr<Velquin::VGlyphAtlas> Pack(const OpenedFont& opened, const AtlasOptions& options,
                                           const AtlasKind& kind, const std::vector<wchar_t>& codes,
                                           const std::vector<unsigned int>& glyphs, CharacterFailures& failures)
{
    const bool field = kind.kind != Velquin::VGlyphAtlasKind::Coverage;
    const char* why = field ? "the font has no outline for it" : "the font gave no image";
    try {
        auto atlas = std::make_unique<Velquin::VGlyphAtlas>(opened.font, opened.metrics.pixelHeight, kind.kind,
                                                            kind.spread, options.pageSize, options.pageSize,
                                                            options.padding);
        for (wchar_t c : atlas->Add(codes)) failures.Report(static_cast<char32_t>(c), why);
        for (unsigned int g : atlas->AddGlyphs(glyphs)) {
            std::cerr << "vfont: cannot place glyph " << g << ": " << why << "\n";
        }
        return atlas;
    } catch (const std::invalid_argument& error) {
        throw ToolError(kExitUsage, error.what());
    }
}

// The output path, then NAME-1.png, NAME-2.png, ...: at least one page.
std::vector<std::string> PagePaths(const std::string& output, const std::string& stem, std::size_t pageCount)
{
    std::vector<std::string> pagePaths;
    for (std::size_t p = 0; p < std::max<std::size_t>(pageCount, 1); ++p) {
        pagePaths.push_back(p == 0 ? output : stem + "-" + std::to_string(p) + ".png");
    }
    return pagePaths;
}

// The glyphs, as msdf-atlas-gen lists them: "unicode" where a character
// names the glyph, "index" always (the glyph in the font). With the y origin
// at the top, y runs down in both kinds of bounds, as there.
nlohmann::ordered_json GlyphsOf(const Velquin::VGlyphAtlas& atlas, int sizePx, bool top, int pageHeight)
{
    const double size = sizePx;
    nlohmann::ordered_json glyphs = nlohmann::ordered_json::array();
    for (const Velquin::VAtlasGlyph& g : atlas.GetGlyphs()) {
        nlohmann::ordered_json glyph;
        if (g.character != 0) {
            glyph["unicode"] = static_cast<unsigned long>(static_cast<std::make_unsigned<wchar_t>::type>(g.character));
        }
        glyph["index"] = g.glyphIndex;
        glyph["advance"] = g.preciseAdvance / 64.0 / size;
        if (g.page >= 0) {
            glyph["page"] = g.page;
            const double bottom = g.offsetY / size, topEdge = (g.offsetY + g.height) / size;
            glyph["planeBounds"] = top ? Bounds(g.offsetX / size, -bottom, (g.offsetX + g.width) / size, -topEdge)
                                       : Bounds(g.offsetX / size, bottom, (g.offsetX + g.width) / size, topEdge);
            glyph["atlasBounds"] = top ? Bounds(g.x, pageHeight - g.y, g.x + g.width, pageHeight - g.y - g.height)
                                       : Bounds(g.x, g.y, g.x + g.width, g.y + g.height);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// The font's pair adjustments between the atlas's characters, in ems, from
// shaping each pair (so GPOS kerning counts as well as a kern table): how
// much further the second glyph sits than the first one's own advance puts
// it. Pairs that shape into something else (a ligature) are left out.
nlohmann::ordered_json KerningOf(const Velquin::VGlyphAtlas& atlas, Velquin::VFontFT& font, int sizePx)
{
    nlohmann::ordered_json kerning = nlohmann::ordered_json::array();
    struct Single {
        char32_t character;
        std::string utf8;
        unsigned int glyph;
        float advance;
    };
    std::vector<Single> singles;
    for (const Velquin::VAtlasGlyph& g : atlas.GetGlyphs()) {
        const auto c = static_cast<char32_t>(static_cast<std::make_unsigned<wchar_t>::type>(g.character));
        if (c < 0x21 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        Single single{c, EncodeUtf8(std::u32string(1, c)), 0, 0.0f};
        const Velquin::VTextLayout alone = font.LayOutText(single.utf8);
        if (alone.glyphs.size() != 1) continue;
        single.glyph = alone.glyphs[0].glyphIndex;
        single.advance = alone.glyphs[0].advanceX;
        singles.push_back(single);
    }
    if (singles.size() > kMaximumKerningCharacters) {
        std::cerr << "vfont: kerning left out: " << singles.size() << " characters, more than "
                  << kMaximumKerningCharacters << " to pair\n";
        return kerning;
    }
    const double em = 64.0 * sizePx;
    for (const Single& first : singles) {
        for (const Single& second : singles) {
            const Velquin::VTextLayout pair = font.LayOutText(first.utf8 + second.utf8);
            if (pair.glyphs.size() != 2 || pair.glyphs[0].glyphIndex != first.glyph ||
                pair.glyphs[1].glyphIndex != second.glyph) {
                continue;
            }
            const float adjustment = pair.glyphs[1].x - pair.glyphs[0].x - first.advance;
            if (adjustment == 0.0f) continue;
            kerning.push_back({{"unicode1", static_cast<unsigned long>(first.character)},
                               {"unicode2", static_cast<unsigned long>(second.character)},
                               {"advance", adjustment / em}});
        }
    }
    return kerning;
}

// The JSON description in msdf-atlas-gen's layout.
nlohmann::ordered_json Description(const Velquin::VGlyphAtlas& atlas, const OpenedFont& opened,
                                   const BareFace& bare, const AtlasOptions& options, const AtlasKind& kind,
                                   const std::vector<std::string>& pagePaths)
{
    const int sizePx = opened.metrics.pixelHeight;
    const bool top = options.yOrigin == "top";
    nlohmann::ordered_json description;
    description["atlas"] = {{"type", kind.name},
                            {"size", sizePx},
                            {"width", options.pageSize},
                            {"height", options.pageSize},
                            {"yOrigin", options.yOrigin}};
    if (kind.spread > 0.0f) {
        // msdf-atlas-gen's range spans both sides of the outline.
        description["atlas"]["distanceRange"] = 2.0 * kind.spread;
        description["atlas"]["distanceRangeMiddle"] = 0;
    }
    description["metrics"] = Metrics(opened.metrics, bare, sizePx);
    description["glyphs"] = GlyphsOf(atlas, sizePx, top, options.pageSize);
    description["kerning"] = KerningOf(atlas, *opened.font, sizePx);
    nlohmann::ordered_json pageNames = nlohmann::ordered_json::array();
    for (const std::string& path : pagePaths) pageNames.push_back(BaseName(path));
    description["pages"] = pageNames;
    return description;
}

// Everything written first, then put in place together. An atlas of nothing
// but blank glyphs has no page; it still gets one, empty.
// The coverage pages of a font with colour glyphs as RGBA: each glyph in
// its colours where FreeType gives them at the glyph's rectangle's size (the
// premultiplied image made straight), every other glyph white with its
// coverage as alpha.
std::vector<Image> ColourPages(const Velquin::VGlyphAtlas& atlas, const ColorGlyphs& colour)
{
    std::vector<Image> images;
    for (const Velquin::VGlyphAtlasPage& page : atlas.GetPages()) {
        Image image;
        image.width = page.width;
        image.height = page.height;
        image.channels = 4;
        image.samples.assign(static_cast<std::size_t>(page.width) * page.height * 4, 0);
        for (std::size_t k = 0; k < page.pixels.size(); ++k) {
            const int x = static_cast<int>(k % static_cast<std::size_t>(page.width));
            const int y = page.height - 1 - static_cast<int>(k / static_cast<std::size_t>(page.width));
            std::uint8_t* out = &image.samples[4 * (static_cast<std::size_t>(y) * page.width + x)];
            out[0] = out[1] = out[2] = 255;
            out[3] = page.pixels[k];
        }
        images.push_back(std::move(image));
    }
    for (const Velquin::VAtlasGlyph& g : atlas.GetGlyphs()) {
        ColorImage glyph;
        if (g.page < 0 || !colour.Render(g.glyphIndex, glyph) || glyph.width != g.width || glyph.height != g.height) {
            continue;
        }
        Image& image = images[static_cast<std::size_t>(g.page)];
        const int top = image.height - (g.y + g.height); // the glyph's top row in the image
        for (int row = 0; row < g.height; ++row) {
            for (int column = 0; column < g.width; ++column) {
                const std::uint8_t* in = &glyph.rgba[4 * (static_cast<std::size_t>(row) * glyph.width + column)];
                std::uint8_t* out =
                    &image.samples[4 * (static_cast<std::size_t>(top + row) * image.width + g.x + column)];
                const int alpha = in[3];
                for (int c = 0; c < 3; ++c) out[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>((in[c] * 255 + alpha / 2) / alpha);
                out[3] = in[3];
            }
        }
    }
    return images;
}

// Written to files, which the caller puts in place together with those of
// the other atlases. An atlas of nothing but blank glyphs has no page; it
// still gets one, empty. colourPages, when not empty, are written instead of
// the atlas's pages.
void WriteFiles(const Velquin::VGlyphAtlas& atlas, const std::vector<Image>& colourPages,
                const std::vector<std::string>& pagePaths, const std::string& jsonPath,
                const nlohmann::ordered_json& description, int pageSize,
                std::vector<std::unique_ptr<OutputFile>>& files)
{
    const auto& pages = atlas.GetPages();
    Velquin::VGlyphAtlasPage blank;
    if (pages.empty()) {
        blank.width = blank.height = pageSize;
        blank.channels = atlas.GetKind() == Velquin::VGlyphAtlasKind::Msdf    ? 3
                         : atlas.GetKind() == Velquin::VGlyphAtlasKind::Mtsdf ? 4
                                                                              : 1;
        blank.pixels.assign(static_cast<std::size_t>(pageSize) * pageSize * blank.channels, 0);
    }
    for (std::size_t p = 0; p < pagePaths.size(); ++p) {
        files.push_back(std::make_unique<OutputFile>(pagePaths[p]));
        if (p < colourPages.size()) {
            WritePng(colourPages[p], *files.back());
        } else {
            WritePng(PageImage(p < pages.size() ? pages[p] : blank), *files.back());
        }
    }
    files.push_back(std::make_unique<OutputFile>(jsonPath));
    const std::string json = description.dump(1) + "\n";
    if (std::fwrite(json.data(), 1, json.size(), files.back()->Stream()) != json.size()) {
        files.back()->Fail("write error");
    }
}

// What goes into one font's atlas.
struct FontShare {
    std::u32string characters;       // repeats allowed
    std::vector<unsigned int> glyphs; // glyph indices
};

// The atlases' shares, [0] the font's and [k] fallback k's: the text's shaped
// glyphs go in beside its characters, so that joining forms and ligatures are
// there for text laid out as it was, each glyph in the atlas of the font the
// layout took it from. A character goes to a fallback's atlas when the layout
// took it from that fallback, and stays in the font's as well where the
// layout took it from the font somewhere; a character no font maps stays in
// the font's atlas, shown by its missing glyph.
std::vector<FontShare> ShareOut(const AtlasOptions& options, const OpenedFont& opened,
                                const std::vector<OpenedFont>& fallbacks, const std::u32string& characters,
                                const std::vector<unsigned int>& glyphs)
{
    std::vector<FontShare> shares(1 + fallbacks.size());
    shares[0].glyphs = glyphs;
    if (options.text.empty()) {
        shares[0].characters = characters;
        return shares;
    }
    const std::string utf8 = PrepareText(options.text).utf8;
    Velquin::VTextStyle style;
    for (const OpenedFont& fallback : fallbacks) style.fallbacks.push_back(fallback.font);
    const Velquin::VTextLayout layout = opened.font->LayOutText(utf8, style);
    std::map<std::size_t, int> fontOfCluster; // by the byte offset where a cluster begins
    for (const Velquin::VLaidOutGlyph& g : layout.glyphs) {
        fontOfCluster.emplace(g.cluster, g.font);
        shares[static_cast<std::size_t>(g.font)].glyphs.push_back(g.glyphIndex);
    }
    if (fallbacks.empty()) {
        shares[0].characters = characters;
        return shares;
    }
    // A character is in the cluster that begins last before it; one no glyph
    // stands for (a line feed) so falls into the cluster before it, and stays
    // with the font unless that cluster's fallback maps it.
    std::vector<std::unique_ptr<BareFace>> bare;
    for (const OpenedFont& fallback : fallbacks) {
        bare.push_back(std::make_unique<BareFace>(fallback.path, fallback.metrics.faceIndex));
    }
    std::set<char32_t> fromFont;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = CharacterAt(utf8, at);
        const auto next = fontOfCluster.upper_bound(at);
        const int font = next == fontOfCluster.begin() ? 0 : std::prev(next)->second;
        if (font > 0 && bare[static_cast<std::size_t>(font - 1)]->Maps(c)) {
            shares[static_cast<std::size_t>(font)].characters.push_back(c);
        } else {
            fromFont.insert(c);
        }
        at += EncodeUtf8(std::u32string(1, c)).size();
    }
    for (char32_t c : characters) {
        bool fallbackOnly = fromFont.count(c) == 0;
        if (fallbackOnly) {
            fallbackOnly = std::any_of(shares.begin() + 1, shares.end(), [c](const FontShare& share) {
                return share.characters.find(c) != std::u32string::npos;
            });
        }
        if (!fallbackOnly) shares[0].characters.push_back(c);
    }
    return shares;
}

// Packs the font's atlas and writes its pages, output first, and its
// description (with fallbackList, when not null, as "fallbacks") to files,
// to be put in place with the others. Returns the success line, which names
// the font.
std::string MakeAtlas(const OpenedFont& opened, const AtlasOptions& options, const AtlasKind& kind,
                      const std::string& output, const FontShare& share,
                      const nlohmann::ordered_json& fallbackList, CharacterFailures& failures,
                      std::vector<std::unique_ptr<OutputFile>>& files)
{
    const std::string stem = Stem(output);
    const int sizePx = opened.metrics.pixelHeight;
    // The face opened, which a --font name may choose inside a collection.
    const int faceIndex = opened.metrics.faceIndex;
    const BareFace bare(opened.path, faceIndex);
    const ColorGlyphs colour(opened.path, faceIndex, opened.metrics.pixelWidth, sizePx);
    if (kind.kind != Velquin::VGlyphAtlasKind::Coverage && colour.HasColor()) {
        throw ToolError(kExitUsage, opened.path + " has colour glyphs, which a distance field cannot hold: use "
                                                  "--type coverage");
    }
    const std::unique_ptr<Velquin::VGlyphAtlas> atlas =
        Pack(opened, options, kind, CodesOf(share.characters, failures), share.glyphs, failures);

    const std::vector<std::string> pagePaths = PagePaths(output, stem, atlas->GetPages().size());
    const std::string jsonPath = stem + ".json";
    const std::vector<Image> colourPages = colour.HasColor() ? ColourPages(*atlas, colour) : std::vector<Image>{};
    nlohmann::ordered_json description = Description(*atlas, opened, bare, options, kind, pagePaths);
    if (!fallbackList.is_null()) description["fallbacks"] = fallbackList;
    WriteFiles(*atlas, colourPages, pagePaths, jsonPath, description, options.pageSize, files);

    std::string line = "vfont: wrote " + output;
    if (pagePaths.size() > 1) line += " and " + std::to_string(pagePaths.size() - 1) + " more pages";
    line += ", " + jsonPath + " (" + std::to_string(atlas->GetGlyphs().size()) + " glyphs, " + opened.Describe() +
            (kind.spread > 0.0f ? ", " + std::string(kind.name) + " spread " + Compact(kind.spread) : "") + ")\n";
    return line;
}

int RunAtlas(const AtlasOptions& options)
{
    if (!options.fallbacks.empty() && options.text.empty()) {
        throw ToolError(kExitUsage, "--fallback needs --text: an atlas of --range or --glyphs holds only "
                                    "--font's glyphs");
    }
    const std::string stem = Stem(options.output);
    Velquin::VFontLibraryFT library;
    // A bitmap font at a size it lacks is refused here, as render refuses it
    // (or opened at its nearest strike with --nearest-size).
    const OpenedFont opened = OpenFont(library, options.font);
    const AtlasKind kind = KindOf(options, opened.metrics.pixelHeight);
    const std::vector<unsigned int> glyphs =
        options.glyphs.empty()
            ? std::vector<unsigned int>{}
            : ParseGlyphs(options.glyphs,
                          static_cast<int>(BareFace(opened.path, opened.metrics.faceIndex).Face()->num_glyphs));

    const std::u32string characters = CharactersOf(options, opened);
    const std::vector<OpenedFont> fallbacks =
        options.fallbacks.empty() ? std::vector<OpenedFont>{}
                                  : OpenFallbacks(library, options.fallbacks, options.font.sizePx, opened,
                                                  PrepareText(options.text).utf8);
    const std::vector<FontShare> shares = ShareOut(options, opened, fallbacks, characters, glyphs);

    // The fallbacks the text uses, each an atlas of its own beside the font's.
    nlohmann::ordered_json fallbackList;
    std::vector<std::size_t> used;
    if (!options.fallbacks.empty()) fallbackList = nlohmann::ordered_json::array();
    for (std::size_t k = 1; k < shares.size(); ++k) {
        if (shares[k].glyphs.empty()) continue;
        used.push_back(k);
        fallbackList.push_back({{"font", fallbacks[k - 1].path},
                                {"json", BaseName(stem) + "-fallback-" + std::to_string(k) + ".json"}});
    }

    CharacterFailures failures("place", "placed");
    std::vector<std::unique_ptr<OutputFile>> files;
    std::string lines = MakeAtlas(opened, options, kind, options.output, shares[0], fallbackList, failures, files);
    for (std::size_t k : used) {
        const OpenedFont& fallback = fallbacks[k - 1];
        lines += MakeAtlas(fallback, options, KindOf(options, fallback.metrics.pixelHeight),
                           stem + "-fallback-" + std::to_string(k) + ".png", shares[k], nullptr, failures, files);
    }
    for (auto& file : files) file->Commit();
    std::cout << lines;
    return failures.Finish(std::max<std::size_t>(characters.size(), 1), options.output);
}

} // namespace

Command AddAtlasCommand(CLI::App& app)
{
    auto options = std::make_shared<AtlasOptions>();
    CLI::App* command = app.add_subcommand(
        "atlas", "pack glyphs into atlas pages (coverage, or distance fields with --type); write PNG pages and a "
                 "JSON description in msdf-atlas-gen's layout");
    AddFontOptions(*command, options->font, kEveryFontOption);
    auto spreadCheck = [](double low, double high, const char* what) {
        return CLI::Validator(
            [=](std::string& value) {
                double number = 0;
                return CLI::detail::lexical_cast(value, number) && number > low && number <= high
                           ? std::string()
                           : std::string(what);
            },
            what);
    };
    command->add_option("--type", options->type, "coverage, sdf, msdf or mtsdf")
        ->type_name("TYPE")
        ->check(CLI::IsMember({"coverage", "sdf", "msdf", "mtsdf"}));
    CLI::Option* sdf =
        command->add_option("--sdf", options->sdfSpread, "the same as --type sdf --pxrange 2*SPREAD")
            ->type_name("SPREAD")
            ->check(spreadCheck(0, 256, "must be more than 0 and at most 256"));
    CLI::Option* pxRange =
        command->add_option("--pxrange", options->pxRange,
                            "the distance range, both sides of the outline (default 8)")
            ->type_name("PX")
            ->check(spreadCheck(0, 512, "must be more than 0 and at most 512"))
            ->excludes(sdf);
    command->add_option("--emrange", options->emRange, "the distance range in ems")
        ->type_name("EM")
        ->check(spreadCheck(0, 512, "must be more than 0"))
        ->excludes(sdf)
        ->excludes(pxRange);
    command->add_option("--yorigin", options->yOrigin, "where y = 0 is in the JSON's bounds: bottom or top")
        ->type_name("WHERE")
        ->check(CLI::IsMember({"bottom", "top"}))
        ->capture_default_str();
    CLI::Option* text =
        command->add_option("--text", options->text, "the characters, UTF-8, and the glyphs they shape into");
    command->add_option("--range", options->range, "the characters the font maps in U+XXXX-U+YYYY")
        ->type_name("RANGE")
        ->excludes(text);
    CLI::Option* fallback = AddFallbackOption(*command, options->fallbacks);
    fallback->description(fallback->get_description() +
                          "; with --text, each one the text uses gets an atlas of its own, NAME-fallback-K.png "
                          "and NAME-fallback-K.json, listed in NAME.json's fallbacks");
    command->add_option("--glyphs", options->glyphs, "glyph indices, e.g. 3,40-45 (as text layout gives them)")
        ->type_name("LIST");
    command->add_option("--page-size", options->pageSize, "side of the square pages")
        ->type_name("PX")
        ->check(CLI::Range(1, 16384))
        ->capture_default_str();
    command->add_option("--padding", options->padding, "pixels between glyphs and around the page's edge")
        ->type_name("PX")
        ->check(CLI::Range(0, 1024))
        ->capture_default_str();
    command->add_option("-o,--output", options->output, "first page; NAME-1.png, ... and NAME.json beside it")
        ->type_name("PATH")
        ->capture_default_str();
    return {command, [options] { return RunAtlas(*options); }};
}

} // namespace vfont
