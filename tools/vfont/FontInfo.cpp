// vfont info: what the library's font-wide record says about a face.

#include "Commands.h"

#include "DefaultFont.h"
#include "TextAndFont.h"
#include "ToolError.h"

#include <velquin/VFaceMetrics.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace vfont {

namespace {

// Keeps a label from standing alone when the font carries no such name.
std::string OrNone(const std::string& text)
{
    return text.empty() ? "(none)" : text;
}

// A 26.6 value in pixels, as short as it is exact.
std::string Pixels(float units)
{
    char text[32];
    // Dividing by 64 is exact in a double, and %.6g keeps up to six significant digits without
    // trailing zeros: 1184 units print as "18.5 px".
    std::snprintf(text, sizeof text, "%.6g px", static_cast<double>(units) / 64.0);
    return text;
}

int RunInfo(FontOptions options)
{
    Velquin::VFontLibraryFT library;
    // A bitmap font is described at its strike nearest to the size asked for.
    options.nearestSize = true;
    const OpenedFont opened = OpenFont(library, options);
    const Velquin::VFaceMetrics& face = opened.metrics;

    std::cout << "path:        " << opened.path << "\n";
    std::cout << "family:      " << OrNone(face.familyName) << "\n";
    std::cout << "style:       " << OrNone(face.styleName) << "\n";
    std::cout << "faces:       " << face.faceCount << " (face " << face.faceIndex << " shown"
              << (face.faceCount > 1 ? "; choose one with --face N)" : ")") << "\n";
    if (face.scalable) {
        std::cout << "scalable:    yes, " << face.unitsPerEm << " units per em\n";
    } else {
        std::cout << "scalable:    no\n";
    }
    std::cout << "fixed sizes: " << (face.fixedSizes.empty() ? "none" : SizeList(face.fixedSizes) + " px")
              << "\n";
    std::cout << "size:        " << face.pixelHeight << " px";
    if (face.pixelHeight != opened.requestedSize) {
        std::cout << " (nearest to " << opened.requestedSize << " px)";
    }
    std::cout << "\n";
    std::cout << "ascender:    " << Pixels(face.ascender) << "\n";
    std::cout << "descender:   " << Pixels(face.descender) << "\n";
    std::cout << "line height: " << Pixels(face.lineHeight) << "\n";
    std::cout << "underline:   " << Pixels(face.underlinePosition) << ", "
              << Pixels(face.underlineThickness) << " thick\n";
    return kExitOk;
}

} // namespace

Command AddInfoCommand(CLI::App& app)
{
    auto options = std::make_shared<FontOptions>();
    CLI::App* command =
        app.add_subcommand("info", "describe a face of a font file and its metrics at a size");
    AddFontOptions(*command, *options, kWithoutNearestSize); // a bitmap font is shown at its nearest size
    return {command, [options] { return RunInfo(*options); }};
}

} // namespace vfont
