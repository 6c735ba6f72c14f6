// vfont render: lays the text out with the library and draws the glyphs'
// bitmaps into a PNG; the glyphs of colour fonts in their colours.

#include "Commands.h"

#include "Color.h"
#include "ColorGlyphs.h"
#include "DefaultFont.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace vfont {

namespace {

constexpr float kPixel = 64.0f; // 26.6 units per pixel

// One glyph image at its place, in pixels, y up from the first baseline, x
// from the lines' left edge.
struct PlacedBitmap {
    std::shared_ptr<Velquin::VFontBitmap> bitmap;
    long long left;
    long long bottom;
};

// Layout positions in whole pixels; anything beyond this is refused as too
// large long before it could overflow.
constexpr double kFarthest = 1e9;

// Rounds 26.6 units to the nearest pixel, halves away from zero: 96 units are 1.5 pixels and give
// 2, -96 give -2. The test is written as a negated "less than" so that NaN, for which every
// comparison is false, is refused too.
long long ToPixel(float units)
{
    const double pixels = std::round(static_cast<double>(units) / kPixel);
    if (!(std::fabs(pixels) < kFarthest)) {
        throw ToolError(kExitUsage, "the text is too long to lay out at this size");
    }
    return static_cast<long long>(pixels);
}

// A colour glyph at its place: left and top of its image in pixels, y up
// from the first baseline.
struct PlacedColor {
    ColorImage image;
    long long left = 0;
    long long top = 0;
};

// Widens gray and alpha to RGBA by repeating the gray in all three colours: the pair (90, 255)
// becomes (90, 90, 90, 255). An image that already has four channels is left as it is.
void ToRgba(Image& image)
{
    if (image.channels == 4) return;
    std::vector<std::uint8_t> rgba(image.samples.size() * 2);
    for (std::size_t p = 0; p < image.samples.size() / 2; ++p) {
        rgba[4 * p] = rgba[4 * p + 1] = rgba[4 * p + 2] = image.samples[2 * p];
        rgba[4 * p + 3] = image.samples[2 * p + 1];
    }
    image.samples = std::move(rgba);
    image.channels = 4;
}

// The premultiplied colour image over the straight-alpha RGBA canvas, its
// top-left corner at column x, row y (rows counted from the top).
void DrawColor(const ColorImage& glyph, long long x, long long y, Image& image)
{
    // Nothing is clipped here: the glyph must lie wholly inside the canvas, which RunRender
    // ensures by growing the bounds around each colour glyph first.
    for (int row = 0; row < glyph.height; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            const std::uint8_t* source = &glyph.rgba[4 * (static_cast<std::size_t>(row) * glyph.width + column)];
            std::uint8_t* target = &image.samples[4 * static_cast<std::size_t>((y + row) * image.width + x + column)];
            const float alpha = source[3] / 255.0f;
            const float below = target[3] / 255.0f * (1.0f - alpha);
            const float out = alpha + below;
            for (int k = 0; k < 3; ++k) {
                // The source colour already contains its alpha, so only the canvas colour is
                // weighted; dividing by the combined alpha makes the result straight again. Source
                // (128, 0, 0, 128) over opaque white gives red 255 and green and blue 127. Where
                // both are fully transparent there is nothing to divide by, and the colour becomes
                // 0.
                const float value = out > 0.0f ? (source[k] / 255.0f + target[k] / 255.0f * below) / out : 0.0f;
                target[k] = static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
            }
            target[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
        }
    }
}

// Accepts any letter case, so "a.PNG" passes. The last dot is sought in the whole path: for
// "out.d/image" the extension becomes "d/image", which is refused just as a missing one is.
void RequirePngName(const std::string& path)
{
    // A name without a file part is OutputFile's to refuse.
    if (path == "-" || !std::filesystem::path(path).has_filename()) return;
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    // tolower is undefined for negative values, so the lambda takes each char as unsigned.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != "png") {
        throw ToolError(kExitUsage, "render writes PNG only: name the output .png, not " + path);
    }
}

// Averages ink and paper by the alpha each contributes, giving a straight colour. Black on white,
// both opaque, at coverage 51 has weights 51 and 204 and yields 204. With a fully transparent
// paper the ink's colour comes out unmixed at any coverage above 0. A total alpha of 0 would
// divide by zero, so it returns 0.
std::uint8_t Blend(std::uint8_t ink, std::uint8_t paper, float inkAlpha, float paperAlpha,
                   float alpha)
{
    if (alpha <= 0.0f) return 0;
    return static_cast<std::uint8_t>(std::lround((ink * inkAlpha + paper * paperAlpha) / alpha));
}

} // namespace

// Checks the options first, then lays out the text, collects the glyph images, sizes the canvas
// around them, draws, and only then opens the output. A glyph that cannot be rendered is noted in
// failures and the rest are still drawn; the return value comes from failures.Finish.
int RunRender(const RenderOptions& options)
{
    const Color ink = ParseColor("--color", options.color);
    const Color paper = ParseColor("--background", options.background);
    RequirePngName(options.output);
    CharacterFailures failures("render", "rendered");
    const PreparedText text = PrepareText(options.text);

    // Declared before the font so that it is destroyed after it.
    Velquin::VFontLibraryFT library;
    const OpenedFont opened =
        OpenFont(library, {options.fontPath, options.faceIndex, options.sizePx, options.nearestSize});
    Velquin::VFontFT& font = *opened.font;
    text.ReportLeftOut(failures);

    const Velquin::VTextLayout layout = font.LayOutText(text.utf8);
    const ColorGlyphs colors(opened.path, opened.metrics.faceIndex, opened.metrics.pixelWidth,
                             opened.metrics.pixelHeight);
    std::vector<PlacedBitmap> placed;
    std::vector<PlacedColor> colored;
    for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) {
        PlacedColor color;
        // Colour is tried first. When the font has none, or Render returns false for this glyph,
        // the glyph takes the plain bitmap path below and is drawn in the ink colour.
        if (colors.HasColor() && colors.Render(glyph.glyphIndex, color.image)) {
            color.left = ToPixel(glyph.x) + color.image.left;
            color.top = ToPixel(glyph.y) + color.image.top;
            colored.push_back(std::move(color));
            continue;
        }
        std::shared_ptr<Velquin::VFontBitmap> bitmap = font.CreateGlyphBitmap(glyph.glyphIndex);
        if (bitmap == nullptr) {
            failures.Report(CharacterAt(text.utf8, glyph.cluster), "the font cannot render its glyph");
            continue;
        }
        // A blank glyph needs no drawing, and its advance still counts towards the canvas through
        // the line's left and right.
        if (bitmap->IsBlank()) continue;
        placed.push_back({bitmap, ToPixel(glyph.x) + static_cast<long long>(std::lround(bitmap->OffsetX())),
                          ToPixel(glyph.y) + static_cast<long long>(std::lround(bitmap->OffsetY()))});
    }

    // The canvas holds each line's baseline from its first to its last pen
    // position and every glyph's ink, with a margin all round.
    long long minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The bounds start at 0, so the origin of the first baseline is inside the canvas whatever the
    // text, and a layout without lines or glyphs still gives an image of two margins each way.
    for (const Velquin::VTextLine& line : layout.lines) {
        const long long baseline = ToPixel(line.baseline);
        minX = std::min(minX, ToPixel(line.left));
        maxX = std::max(maxX, ToPixel(line.right));
        minY = std::min(minY, baseline);
        maxY = std::max(maxY, baseline);
    }
    for (const PlacedBitmap& glyph : placed) {
        minX = std::min(minX, glyph.left);
        maxX = std::max(maxX, glyph.left + glyph.bitmap->width);
        minY = std::min(minY, glyph.bottom);
        maxY = std::max(maxY, glyph.bottom + glyph.bitmap->height);
    }
    for (const PlacedColor& glyph : colored) {
        minX = std::min(minX, glyph.left);
        maxX = std::max(maxX, glyph.left + glyph.image.width);
        // A colour glyph is placed by its top edge, a plain one by its bottom edge, so here the
        // height is taken off instead of added.
        minY = std::min(minY, glyph.top - glyph.image.height);
        maxY = std::max(maxY, glyph.top);
    }
    // An eighth of the pixel height, 6 for 48; below 8 the division gives 0, so at least one pixel
    // is kept.
    const long long margin = std::max(1, opened.metrics.pixelHeight / 8);
    const long long width = maxX - minX + 2 * margin;
    const long long height = maxY - minY + 2 * margin;
    constexpr long long kMaximumPixels = 1LL << 26;
    // Each side is tested before the product, which therefore stays at or below 10^12 and cannot
    // overflow. The limits also let the later casts of width and height to int keep their values.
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
        for (int row = 0; row < bitmap.height; ++row) { // row 0 is the bottom row
            // Turns y up into rows counted downwards. With maxY 30 and margin 4, the pixel row
            // just above the baseline (y 0) lands in canvas row 33, and the highest one (y 29) in
            // row 4, right below the margin.
            const long long canvasRow = maxY + margin - 1 - (glyph.bottom + row);
            for (int column = 0; column < bitmap.width; ++column) {
                const long long canvasColumn = glyph.left - minX + margin + column;
                const unsigned value =
                    bitmap.pixels[2 * (static_cast<std::size_t>(row) * bitmap.width + column) + 1];
                std::uint8_t& target = coverage[static_cast<std::size_t>(canvasRow * width + canvasColumn)];
                // Sum less product, rounded: 128 over 128 gives 128 + 128 - 64 = 192. The result
                // cannot pass 255, and full coverage stays full.
                target = static_cast<std::uint8_t>(target + value - (target * value + 127) / 255);
            }
        }
    }

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // Two channels are enough only while ink and paper are both gray; colour glyphs widen the
    // image afterwards.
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

    // Colour glyphs go on after all the ink, so where the two overlap colour is on top, whatever
    // their order in the text. The row has no -1 as above because top is an edge, not a pixel row.
    if (!colored.empty()) {
        ToRgba(image);
        for (const PlacedColor& glyph : colored) {
            DrawColor(glyph.image, glyph.left - minX + margin, maxY + margin - glyph.top, image);
        }
    }

    // Opened only once the image is complete, so an earlier error creates no temporary file.
    // Commit comes before the message, which thus appears only after the output has been written
    // out.
    OutputFile file(options.output);
    WritePng(image, file);
    file.Commit();
    // With the image on standard output, the report goes to standard error.
    (file.IsStandardOutput() ? std::cerr : std::cout)
        << "vfont: wrote " << (file.IsStandardOutput() ? "standard output" : options.output) << " ("
        << image.width << " x " << image.height << " pixels, " << opened.Describe()
        << (colored.empty() ? "" : ", in colour") << ")\n";
    return failures.Finish(text.characterCount, file.IsStandardOutput() ? "the image" : options.output);
}

} // namespace vfont
