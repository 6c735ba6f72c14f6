// vfont render: lays the text out with the library and draws the glyphs'
// bitmaps into a PNG; the glyphs of colour fonts in their colours.

#include "Commands.h"

#include "Color.h"
#include "ColorGlyphs.h"
#include "DefaultFont.h"
#include "OutputFile.h"
#include "PngWriter.h"
#include "TextAndFont.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

namespace vfont {

namespace {

struct RenderOptions {
    TextOptions text;
    std::string output = "vfont.png"; // "-" for standard output
    std::string color = "black";      // of the ink
    std::string background = "white"; // behind it
};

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

// The glyphs' images at their places: bitmaps in coverage, and the glyphs of
// colour fonts in their colours.
struct PlacedGlyphs {
    std::vector<PlacedBitmap> bitmaps;
    std::vector<PlacedColor> colored;
};

PlacedGlyphs PlaceGlyphs(const LaidOutText& laidOut, CharacterFailures& failures)
{
    const OpenedFont& opened = laidOut.opened;
    const ColorGlyphs colors(opened.path, opened.metrics.faceIndex, opened.metrics.pixelWidth,
                             opened.metrics.pixelHeight);
    PlacedGlyphs placed;
    for (const Velquin::VLaidOutGlyph& glyph : laidOut.layout.glyphs) {
        PlacedColor color;
        if (colors.HasColor() && colors.Render(glyph.glyphIndex, color.image)) {
            color.left = ToPixel(glyph.x) + color.image.left;
            color.top = ToPixel(glyph.y) + color.image.top;
            placed.colored.push_back(std::move(color));
            continue;
        }
        std::shared_ptr<Velquin::VFontBitmap> bitmap = opened.font->CreateGlyphBitmap(glyph.glyphIndex);
        if (bitmap == nullptr) {
            failures.Report(CharacterAt(laidOut.text.utf8, glyph.cluster),
                            "the font cannot render its glyph");
            continue;
        }
        if (bitmap->IsBlank()) continue;
        placed.bitmaps.push_back({bitmap,
                                  ToPixel(glyph.x) + static_cast<long long>(std::lround(bitmap->OffsetX())),
                                  ToPixel(glyph.y) + static_cast<long long>(std::lround(bitmap->OffsetY()))});
    }
    return placed;
}

// The image's extent in pixels, y up from the first baseline: from minX
// and up to maxY, with margin all round.
struct Canvas {
    long long minX = 0, maxX = 0, minY = 0, maxY = 0;
    long long margin = 0;
    long long width = 0;
    long long height = 0;

    // Column and row (from the top) of the pixel whose lower left corner is
    // at x, y.
    long long Column(long long x) const { return x - minX + margin; }
    long long Row(long long y) const { return maxY + margin - 1 - y; }
};

// The canvas holds each line's baseline from its first to its last pen
// position and every glyph's ink, with a margin all round.
Canvas CanvasOf(const Velquin::VTextLayout& layout, const PlacedGlyphs& placed, int pixelHeight)
{
    Canvas canvas;
    long long &minX = canvas.minX, &maxX = canvas.maxX, &minY = canvas.minY, &maxY = canvas.maxY;
    for (const Velquin::VTextLine& line : layout.lines) {
        const long long baseline = ToPixel(line.baseline);
        minX = std::min(minX, ToPixel(line.left));
        maxX = std::max(maxX, ToPixel(line.right));
        minY = std::min(minY, baseline);
        maxY = std::max(maxY, baseline);
    }
    for (const PlacedBitmap& glyph : placed.bitmaps) {
        minX = std::min(minX, glyph.left);
        maxX = std::max(maxX, glyph.left + glyph.bitmap->width);
        minY = std::min(minY, glyph.bottom);
        maxY = std::max(maxY, glyph.bottom + glyph.bitmap->height);
    }
    for (const PlacedColor& glyph : placed.colored) {
        minX = std::min(minX, glyph.left);
        maxX = std::max(maxX, glyph.left + glyph.image.width);
        minY = std::min(minY, glyph.top - glyph.image.height);
        maxY = std::max(maxY, glyph.top);
    }
    canvas.margin = std::max(1, pixelHeight / 8);
    canvas.width = maxX - minX + 2 * canvas.margin;
    canvas.height = maxY - minY + 2 * canvas.margin;
    constexpr long long kMaximumPixels = 1LL << 26;
    if (canvas.width > 1000000 || canvas.height > 1000000 || canvas.width * canvas.height > kMaximumPixels) {
        throw ToolError(kExitUsage, "the image would be " + std::to_string(canvas.width) + " x " +
                                        std::to_string(canvas.height) +
                                        " pixels, too large: use a smaller --size or a shorter --text");
    }
    return canvas;
}

// Coverage, top row first. Where glyphs overlap their coverage adds up as two
// layers of ink would.
std::vector<std::uint8_t> Coverage(const std::vector<PlacedBitmap>& placed, const Canvas& canvas)
{
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(canvas.width * canvas.height), 0);
    for (const PlacedBitmap& glyph : placed) {
        const Velquin::VFontBitmap& bitmap = *glyph.bitmap;
        for (int row = 0; row < bitmap.height; ++row) { // row 0 is the bottom row
            const long long canvasRow = canvas.Row(glyph.bottom + row);
            for (int column = 0; column < bitmap.width; ++column) {
                const long long canvasColumn = canvas.Column(glyph.left) + column;
                const unsigned value =
                    bitmap.pixels[2 * (static_cast<std::size_t>(row) * bitmap.width + column) + 1];
                std::uint8_t& target =
                    coverage[static_cast<std::size_t>(canvasRow * canvas.width + canvasColumn)];
                target = static_cast<std::uint8_t>(target + value - (target * value + 127) / 255);
            }
        }
    }
    return coverage;
}

// The coverage as ink over paper: gray and alpha where both are gray, else RGBA.
Image Paint(const std::vector<std::uint8_t>& coverage, const Canvas& canvas, const Color& ink,
            const Color& paper)
{
    Image image;
    image.width = static_cast<int>(canvas.width);
    image.height = static_cast<int>(canvas.height);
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
    return image;
}

// The colour glyphs over the painted image, which becomes RGBA for them.
void DrawColorGlyphs(const std::vector<PlacedColor>& colored, const Canvas& canvas, Image& image)
{
    if (colored.empty()) return;
    ToRgba(image);
    for (const PlacedColor& glyph : colored) {
        DrawColor(glyph.image, canvas.Column(glyph.left), canvas.Row(glyph.top - 1), image);
    }
}

int RunRender(const RenderOptions& options)
{
    const Color ink = ParseColor("--color", options.color);
    const Color paper = ParseColor("--background", options.background);
    RequirePngName(options.output);
    CharacterFailures failures("render", "rendered");
    const LaidOutText laidOut = OpenAndLayOut(options.text, failures);

    const PlacedGlyphs placed = PlaceGlyphs(laidOut, failures);
    const Canvas canvas = CanvasOf(laidOut.layout, placed, laidOut.opened.metrics.pixelHeight);
    Image image = Paint(Coverage(placed.bitmaps, canvas), canvas, ink, paper);
    DrawColorGlyphs(placed.colored, canvas, image);

    OutputFile file(options.output);
    WritePng(image, file);
    file.Commit();
    // With the image on standard output, the report goes to standard error.
    (file.IsStandardOutput() ? std::cerr : std::cout)
        << "vfont: wrote " << (file.IsStandardOutput() ? "standard output" : options.output) << " ("
        << image.width << " x " << image.height << " pixels, " << laidOut.opened.Describe()
        << (placed.colored.empty() ? "" : ", in colour") << ")\n";
    return failures.Finish(laidOut.text.characterCount,
                           file.IsStandardOutput() ? "the image" : options.output);
}

} // namespace

Command AddRenderCommand(CLI::App& app)
{
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command = app.add_subcommand("render", "lay the text out and write a PNG");
    AddTextOptions(*command, options->text);
    AddOutputOption(*command, options->output);
    command->add_option("--color", options->color, "ink: #RRGGBB, #RRGGBBAA or a CSS colour name")
        ->type_name("COLOR")
        ->capture_default_str();
    command
        ->add_option("--background", options->background,
                     "behind the ink: #RRGGBB, #RRGGBBAA, a CSS colour name or transparent")
        ->type_name("COLOR")
        ->capture_default_str();
    return {command, [options] { return RunRender(*options); }};
}

} // namespace vfont
