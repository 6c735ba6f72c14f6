// vfont render: lays a line of text out with the library's glyph bitmaps and
// writes it as a PNG.

#include "Commands.h"

#include "DefaultFont.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace vfont {

namespace {

struct Color {
    std::uint8_t red, green, blue, alpha;
    bool IsGray() const { return red == green && green == blue; }
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB", "#RRGGBBAA" (the '#' may be left out), "black", "white" or
// "transparent".
Color ParseColor(const std::string& option, const std::string& text)
{
    std::string name;
    for (char c : text) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (name == "black") return {0, 0, 0, 255};
    if (name == "white") return {255, 255, 255, 255};
    if (name == "transparent") return {0, 0, 0, 0};
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() == 6 || hex.size() == 8) {
        std::uint8_t channels[4] = {0, 0, 0, 255};
        bool valid = true;
        for (std::size_t k = 0; k < hex.size() / 2; ++k) {
            const int high = HexDigit(hex[2 * k]);
            const int low = HexDigit(hex[2 * k + 1]);
            valid = valid && high >= 0 && low >= 0;
            channels[k] = static_cast<std::uint8_t>(high * 16 + low);
        }
        if (valid) return {channels[0], channels[1], channels[2], channels[3]};
    }
    throw ToolError(kExitUsage, option + " " + text +
                                    ": expected #RRGGBB, #RRGGBBAA, black, white or transparent");
}

// One glyph image at its place on the line, in pixels, y up from the
// baseline, x from the first pen position.
struct PlacedBitmap {
    std::shared_ptr<Velquin::VFontBitmap> bitmap;
    int left;
    int bottom;
};

int ToPixel(float offset)
{
    // The library's offsets are whole pixels held in floats.
    return static_cast<int>(std::lround(offset));
}

// The advance of a space: the font's own no-break space where it is blank,
// else a quarter of the size. The library renders the space itself as a
// blank record whose advance is what the caller asks for.
int SpaceAdvance(const Velquin::VFontFT& font, int sizePx)
{
    std::shared_ptr<Velquin::VFontBitmap> noBreakSpace = font.CreateCharBitmap(0xA0, 0, 0);
    if (noBreakSpace != nullptr && noBreakSpace->IsBlank() && noBreakSpace->advance > 0) {
        return noBreakSpace->advance;
    }
    return std::max(1, sizePx / 4);
}

std::uint8_t Blend(std::uint8_t ink, std::uint8_t paper, float inkAlpha, float paperAlpha,
                   float alpha)
{
    if (alpha <= 0.0f) return 0;
    return static_cast<std::uint8_t>(std::lround((ink * inkAlpha + paper * paperAlpha) / alpha));
}

} // namespace

int RunRender(const RenderOptions& options)
{
    const Color ink = ParseColor("--color", options.color);
    const Color paper = ParseColor("--background", options.background);
    const std::u32string text = DecodeText(options.text);

    Velquin::VFontLibraryFT library;
    const std::string fontPath =
        options.fontPath.empty() ? DefaultFontPath(library) : options.fontPath;
    std::shared_ptr<Velquin::VFontFT> font = OpenFont(library, fontPath, options.sizePx);

    CharacterFailures failures("render", "rendered");
    const int spaceAdvance = SpaceAdvance(*font, options.sizePx);
    std::vector<PlacedBitmap> placed;
    long long pen = 0;
    for (char32_t character : text) {
        if (static_cast<unsigned long long>(character) > static_cast<unsigned long long>(WCHAR_MAX)) {
            failures.Report(character, "outside the range of wchar_t on this platform");
            continue;
        }
        const auto code = static_cast<wchar_t>(character);
        // The space is asked for with twice the advance it should get: the
        // library halves both values for its blank record.
        std::shared_ptr<Velquin::VFontBitmap> bitmap =
            code == L' ' ? font->CreateCharBitmap(code, 2 * spaceAdvance, 2 * spaceAdvance)
                         : font->CreateCharBitmap(code, 0, 0);
        if (bitmap == nullptr) {
            failures.Report(character, "the font cannot render its glyph");
            continue;
        }
        placed.push_back({bitmap, static_cast<int>(pen) + ToPixel(bitmap->OffsetX()),
                          ToPixel(bitmap->OffsetY())});
        pen += bitmap->advance;
        if (pen > INT_MAX / 4 || pen < INT_MIN / 4) {
            throw ToolError(kExitUsage, "the text is too long to lay out at this size");
        }
    }

    // The canvas holds the baseline from the first to the last pen position
    // and every glyph's ink, with a margin all round.
    long long minX = std::min<long long>(0, pen), maxX = std::max<long long>(0, pen);
    long long minY = 0, maxY = 0;
    for (const PlacedBitmap& glyph : placed) {
        if (glyph.bitmap->IsBlank()) continue;
        minX = std::min<long long>(minX, glyph.left);
        maxX = std::max<long long>(maxX, glyph.left + glyph.bitmap->width);
        minY = std::min<long long>(minY, glyph.bottom);
        maxY = std::max<long long>(maxY, glyph.bottom + glyph.bitmap->height);
    }
    const long long margin = std::max(1, options.sizePx / 8);
    const long long width = maxX - minX + 2 * margin;
    const long long height = maxY - minY + 2 * margin;
    constexpr long long kMaximumPixels = 1LL << 26;
    if (width > 1000000 || height > 1000000 || width * height > kMaximumPixels) {
        throw ToolError(kExitUsage, "the image would be " + std::to_string(width) + " x " +
                                        std::to_string(height) +
                                        " pixels, too large: use a smaller --size or a shorter --text");
    }

    // Coverage, top row first. Where glyphs overlap their coverage adds up
    // as two layers of ink would.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width * height), 0);
    for (const PlacedBitmap& glyph : placed) {
        const Velquin::VFontBitmap& bitmap = *glyph.bitmap;
        if (bitmap.IsBlank()) continue;
        for (int row = 0; row < bitmap.height; ++row) { // row 0 is the bottom row
            const long long canvasRow = maxY + margin - 1 - (glyph.bottom + row);
            for (int column = 0; column < bitmap.width; ++column) {
                const long long canvasColumn = glyph.left - minX + margin + column;
                const unsigned value =
                    bitmap.pixels[2 * (static_cast<std::size_t>(row) * bitmap.width + column) + 1];
                std::uint8_t& target = coverage[static_cast<std::size_t>(canvasRow * width + canvasColumn)];
                target = static_cast<std::uint8_t>(target + value - (target * value + 127) / 255);
            }
        }
    }

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.channels = ink.IsGray() && paper.IsGray() ? 2 : 4;
    image.samples.resize(coverage.size() * static_cast<std::size_t>(image.channels));
    for (std::size_t p = 0; p < coverage.size(); ++p) {
        const float amount = coverage[p] / 255.0f;
        const float inkAlpha = ink.alpha * amount;
        const float paperAlpha = paper.alpha * (1.0f - amount);
        const float alpha = inkAlpha + paperAlpha;
        std::uint8_t* out = &image.samples[p * static_cast<std::size_t>(image.channels)];
        const auto outAlpha = static_cast<std::uint8_t>(std::lround(std::min(alpha, 255.0f)));
        if (image.channels == 2) {
            out[0] = Blend(ink.red, paper.red, inkAlpha, paperAlpha, alpha);
            out[1] = outAlpha;
        } else {
            out[0] = Blend(ink.red, paper.red, inkAlpha, paperAlpha, alpha);
            out[1] = Blend(ink.green, paper.green, inkAlpha, paperAlpha, alpha);
            out[2] = Blend(ink.blue, paper.blue, inkAlpha, paperAlpha, alpha);
            out[3] = outAlpha;
        }
    }

    OutputFile file(options.output);
    WritePng(image, file);
    file.Commit();
    std::cout << "vfont: wrote " << options.output << " (" << image.width << " x " << image.height
              << " pixels, " << fontPath << " at " << options.sizePx << " px)\n";
    return failures.Finish(text.size(), options.output);
}

} // namespace vfont
