// vfont atlas: packs glyphs into VGlyphAtlas pages, coverage or signed
// distance fields, and writes the pages as PNG with a JSON description in the
// layout msdf-atlas-gen uses, so that loaders of that format read it.
// Whether the font maps a character comes from FreeType directly: the
// library's interface does not say.

#include "Commands.h"

#include "DefaultFont.h"
#include "OutputFile.h"
#include "PngWriter.h"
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
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vfont {

namespace {

struct AtlasOptions {
    FontOptions font;
    float spread = 0.0f; // > 0: a signed distance field atlas, else coverage
    std::string text;    // UTF-8; or
    std::string range;   // "U+0020-U+00FF"; printable ASCII when neither is given
    int pageSize = 1024; // pixels, square pages
    int padding = 2;     // pixels
    std::string output = "atlas.png";
};

constexpr char32_t kLastCodePoint = 0x10FFFF;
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
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            fail();
        }
        const unsigned long value = std::stoul(digits, nullptr, 16);
        if (value > kLastCodePoint) fail();
        return static_cast<char32_t>(value);
    };
    const std::size_t dash = text.find('-');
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
    explicit BareFace(const std::string& path)
    {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0) throw ToolError(kExitFailure, "cannot start FreeType");
        library.reset(raw);
        FT_Face opened = nullptr;
        if (FT_New_Face(raw, path.c_str(), 0, &opened) != 0) {
            throw ToolError(kExitFailure, "cannot open font: " + path);
        }
        face.reset(opened);
    }
    bool Maps(char32_t c) const { return FT_Get_Char_Index(face.get(), c) != 0; }

private:
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library;
    std::unique_ptr<FT_FaceRec_, FaceCloser> face;
};

// Font-wide metrics in ems, as msdf-atlas-gen writes them (emSize 1).
nlohmann::ordered_json Metrics(const Velquin::VFaceMetrics& face, int sizePx)
{
    const double em = 64.0 * sizePx; // the metrics are 26.6 at the atlas's size
    nlohmann::ordered_json metrics;
    metrics["emSize"] = 1;
    metrics["lineHeight"] = face.lineHeight / em;
    metrics["ascender"] = face.ascender / em;
    metrics["descender"] = face.descender / em;
    metrics["underlineY"] = face.underlinePosition / em;
    metrics["underlineThickness"] = face.underlineThickness / em;
    return metrics;
}

nlohmann::ordered_json Bounds(double left, double bottom, double right, double top)
{
    return {{"left", left}, {"bottom", bottom}, {"right", right}, {"top", top}};
}

// atlas.png gives atlas, so pages 1, 2, ... are atlas-1.png, atlas-2.png.
std::string Stem(const std::string& output)
{
    const std::size_t slash = output.find_last_of("/\\");
    const std::size_t dot = output.find_last_of('.');
    std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                ? ""
                                : output.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png") throw ToolError(kExitUsage, "cannot tell the format of " + output + ": name it .png");
    return output.substr(0, dot);
}

// The page as gray + alpha PNG samples, top row first (the page is stored
// bottom row first), fully opaque.
Image PageImage(const Velquin::VGlyphAtlasPage& page)
{
    Image image;
    image.width = page.width;
    image.height = page.height;
    image.channels = 2;
    image.samples.resize(2 * page.pixels.size());
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(page.height - 1 - y) * page.width;
        std::uint8_t* out = image.samples.data() + 2 * static_cast<std::size_t>(y) * page.width;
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

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A range takes what the font maps; given text is taken whole, so that an
// unmapped character shows the missing glyph as render draws it.
std::u32string CharactersOf(const AtlasOptions& options, const std::string& fontPath)
{
    std::u32string characters;
    if (!options.text.empty()) {
        try {
            characters = DecodeUtf8(options.text);
        } catch (const InvalidUtf8& error) {
            throw ToolError(kExitUsage, std::string("--text is not valid UTF-8: ") + error.what());
        }
    } else {
        char32_t first = 0x20, last = 0x7E;
        if (!options.range.empty()) ParseRange(options.range, first, last);
        if (last - first >= kMaximumCharacters) {
            throw ToolError(kExitUsage, "--range " + options.range + ": at most 65536 characters");
        }
        const BareFace bare(fontPath);
        for (char32_t c = first; c <= last; ++c) {
            if ((c < 0xD800 || c > 0xDFFF) && bare.Maps(c)) characters.push_back(c);
        }
    }
    if (characters.empty()) throw ToolError(kExitUsage, "no characters to place: the font maps none of them");
    return characters;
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

// The atlas with the characters placed; those without an image reported.
std::unique_ptr<Velquin::VGlyphAtlas> Pack(const std::shared_ptr<Velquin::VFontFT>& font,
                                           const AtlasOptions& options, const std::vector<wchar_t>& codes,
                                           CharacterFailures& failures)
{
    const bool sdf = options.spread > 0.0f;
    try {
        auto atlas = std::make_unique<Velquin::VGlyphAtlas>(
            font, options.font.sizePx,
            sdf ? Velquin::VGlyphAtlasKind::DistanceField : Velquin::VGlyphAtlasKind::Coverage,
            options.spread, options.pageSize, options.pageSize, options.padding);
        for (wchar_t c : atlas->Add(codes)) {
            failures.Report(static_cast<char32_t>(c), sdf ? "the font has no outline for it" : "the font gave no image");
        }
        return atlas;
    } catch (const std::invalid_argument& error) {
        throw ToolError(kExitUsage, error.what());
    }
}

// The output path, then NAME-1.png, NAME-2.png, ...: at least one page.
std::vector<std::string> PagePaths(const AtlasOptions& options, const std::string& stem,
                                   std::size_t pageCount)
{
    std::vector<std::string> pagePaths;
    for (std::size_t p = 0; p < std::max<std::size_t>(pageCount, 1); ++p) {
        pagePaths.push_back(p == 0 ? options.output : stem + "-" + std::to_string(p) + ".png");
    }
    return pagePaths;
}

nlohmann::ordered_json GlyphsOf(const Velquin::VGlyphAtlas& atlas, int sizePx)
{
    const double size = sizePx;
    nlohmann::ordered_json glyphs = nlohmann::ordered_json::array();
    for (const Velquin::VAtlasGlyph& g : atlas.GetGlyphs()) {
        nlohmann::ordered_json glyph;
        glyph["unicode"] = static_cast<unsigned long>(static_cast<std::make_unsigned<wchar_t>::type>(g.character));
        glyph["advance"] = g.preciseAdvance / 64.0 / size;
        if (g.page >= 0) {
            glyph["page"] = g.page;
            glyph["planeBounds"] = Bounds(g.offsetX / size, g.offsetY / size, (g.offsetX + g.width) / size,
                                          (g.offsetY + g.height) / size);
            glyph["atlasBounds"] = Bounds(g.x, g.y, g.x + g.width, g.y + g.height);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// The JSON description in msdf-atlas-gen's layout.
nlohmann::ordered_json Description(const Velquin::VGlyphAtlas& atlas, Velquin::VFontFT& font,
                                   const AtlasOptions& options, const std::vector<std::string>& pagePaths)
{
    const bool sdf = options.spread > 0.0f;
    nlohmann::ordered_json description;
    description["atlas"] = {{"type", sdf ? "sdf" : "softmask"},
                            {"size", options.font.sizePx},
                            {"width", options.pageSize},
                            {"height", options.pageSize},
                            {"yOrigin", "bottom"}};
    if (sdf) {
        // msdf-atlas-gen's range spans both sides of the outline.
        description["atlas"]["distanceRange"] = 2.0 * options.spread;
        description["atlas"]["distanceRangeMiddle"] = 0;
    }
    description["metrics"] = Metrics(font.GetFaceMetrics(), options.font.sizePx);
    description["glyphs"] = GlyphsOf(atlas, options.font.sizePx);
    description["kerning"] = nlohmann::ordered_json::array();
    nlohmann::ordered_json pageNames = nlohmann::ordered_json::array();
    for (const std::string& path : pagePaths) pageNames.push_back(BaseName(path));
    description["pages"] = pageNames;
    return description;
}

// Everything written first, then put in place together. An atlas of nothing
// but blank glyphs has no page; it still gets one, empty.
void WriteFiles(const Velquin::VGlyphAtlas& atlas, const std::vector<std::string>& pagePaths,
                const std::string& jsonPath, const nlohmann::ordered_json& description, int pageSize)
{
    const auto& pages = atlas.GetPages();
    Velquin::VGlyphAtlasPage blank;
    if (pages.empty()) {
        blank.width = blank.height = pageSize;
        blank.pixels.assign(static_cast<std::size_t>(pageSize) * pageSize, 0);
    }
    std::vector<std::unique_ptr<OutputFile>> files;
    for (std::size_t p = 0; p < pagePaths.size(); ++p) {
        files.push_back(std::make_unique<OutputFile>(pagePaths[p]));
        WritePng(PageImage(p < pages.size() ? pages[p] : blank), *files.back());
    }
    files.push_back(std::make_unique<OutputFile>(jsonPath));
    const std::string json = description.dump(1) + "\n";
    if (std::fwrite(json.data(), 1, json.size(), files.back()->Stream()) != json.size()) {
        files.back()->Fail("write error");
    }
    for (auto& file : files) file->Commit();
}

int RunAtlas(const AtlasOptions& options)
{
    const std::string stem = Stem(options.output);
    Velquin::VFontLibraryFT library;
    const std::string fontPath = FontFile(library, options.font);
    std::shared_ptr<Velquin::VFontFT> font = CreateFont(library, fontPath, options.font);
    if (font == nullptr) throw ToolError(kExitFailure, "cannot open font: " + fontPath);

    const std::u32string characters = CharactersOf(options, fontPath);
    CharacterFailures failures("place", "placed");
    const std::unique_ptr<Velquin::VGlyphAtlas> atlas =
        Pack(font, options, CodesOf(characters, failures), failures);

    const std::vector<std::string> pagePaths = PagePaths(options, stem, atlas->GetPages().size());
    const std::string jsonPath = stem + ".json";
    WriteFiles(*atlas, pagePaths, jsonPath, Description(*atlas, *font, options, pagePaths), options.pageSize);

    std::cout << "vfont: wrote " << options.output;
    if (pagePaths.size() > 1) std::cout << " and " << pagePaths.size() - 1 << " more pages";
    std::cout << ", " << jsonPath << " (" << atlas->GetGlyphs().size() << " glyphs, " << fontPath << " at "
              << options.font.sizePx << " px"
              << (options.spread > 0.0f ? ", spread " + Compact(options.spread) : "") << ")\n";
    return failures.Finish(characters.size(), options.output);
}

} // namespace

Command AddAtlasCommand(CLI::App& app)
{
    auto options = std::make_shared<AtlasOptions>();
    CLI::App* command = app.add_subcommand(
        "atlas", "pack glyphs into atlas pages (coverage, or signed distance fields with --sdf); write PNG "
                 "pages and a JSON description");
    AddFontOptions(*command, options->font, kFileAndSizeOnly);
    command->add_option("--sdf", options->spread, "signed distance fields with this spread in pixels")
        ->type_name("SPREAD")
        ->check(CLI::Validator(
            [](std::string& value) {
                double spread = 0;
                const bool number = CLI::detail::lexical_cast(value, spread);
                return number && spread > 0 && spread <= 256
                           ? std::string()
                           : std::string("must be more than 0 and at most 256");
            },
            "SPREAD in (0, 256]"));
    CLI::Option* text = command->add_option("--text", options->text, "the characters, UTF-8");
    command->add_option("--range", options->range, "the characters the font maps in U+XXXX-U+YYYY")
        ->type_name("RANGE")
        ->excludes(text);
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
