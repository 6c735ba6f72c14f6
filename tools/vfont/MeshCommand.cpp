// vfont mesh: lays the text out, decomposes and meshes each glyph with the
// library's geometry operations (flat, or as solids with --depth) and writes
// the result as OBJ, binary glTF or SVG. Curves are flattened within
// --tolerance (DecomposeGlyph) unless --control-points asks for the font's
// own points (Decompose).

#include "Commands.h"

#include "DefaultFont.h"
#include "MeshWriters.h"
#include "OutputFile.h"
#include "Text.h"
#include "TextAndFont.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace vfont {

namespace {

struct MeshOptions {
    TextOptions text;
    std::string output = "vfont-mesh.svg"; // "-" for standard output (OBJ)
    float depth = 0.0f;                    // pixels: above 0, a solid of this depth; 0, the flat mesh
    std::string bevel;                     // "WIDTH[,DEPTH[,SEGMENTS]]", pixels; empty: no bevel
    std::string scale = "1";               // output units per pixel, or "em" (1 / the size in pixels)
    float tolerance = 0.1f;                // pixels: curves flattened to within this (DecomposeGlyph)
    bool controlPoints = false;            // Decompose's outline instead: every point a corner
};

constexpr float kPixel = 64.0f; // outline units per pixel

// The bevel of --bevel, in pixels.
struct Bevel {
    float width = 0.0f;
    float depth = 0.0f;
    int segments = 4;
};

// The geometry's scale and solid style, in output units.
struct MeshShape {
    float unitsPerPixel = 1.0f;
    bool solid = false;
    Velquin::VSolidStyle style;
};
// Joints inside flattened curves turn by a few degrees, true corners by 30 or
// more: smooth curved walls, sharp corners.
constexpr float kCreaseAngle = 30.0f;

enum class MeshFormat { Obj, Glb, Svg };

// Standard output gets OBJ, the format of the two that pipes take.
MeshFormat FormatOf(const std::string& path)
{
    if (path == "-") return MeshFormat::Obj;
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "obj") return MeshFormat::Obj;
    if (extension == "glb") return MeshFormat::Glb;
    if (extension == "svg") return MeshFormat::Svg;
    throw ToolError(kExitUsage,
                    "cannot tell the format of " + path + ": name it .obj, .glb or .svg");
}

std::string Narrow(const std::wstring& message)
{
    std::string narrow;
    for (wchar_t c : message) narrow.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return narrow;
}

// Decompose's outline of the glyph, which it has only where the glyph is the
// character's own (not a ligature or a contextual form that shaping chose):
// null, with the reason, otherwise. Null without a reason for the space,
// which Decompose has no record for.
std::shared_ptr<Velquin::VFontChar> ControlPointOutline(Velquin::VFontFT& font,
                                                        const Velquin::VLaidOutGlyph& glyph,
                                                        char32_t character,
                                                        std::map<char32_t, unsigned>& ownGlyphs,
                                                        std::string& reason)
{
    if (static_cast<unsigned long long>(character) > static_cast<unsigned long long>(WCHAR_MAX)) {
        reason = "outside the range of wchar_t on this platform, which --control-points needs";
        return nullptr;
    }
    auto own = ownGlyphs.find(character);
    if (own == ownGlyphs.end()) {
        const Velquin::VTextLayout alone = font.LayOutText(EncodeUtf8(std::u32string(1, character)));
        own = ownGlyphs.emplace(character, alone.glyphs.size() == 1 ? alone.glyphs[0].glyphIndex : 0u)
                  .first;
    }
    if (own->second != glyph.glyphIndex) {
        reason = "shaped into a glyph of its own (ligature or contextual form), which has no "
                 "outline with --control-points";
        return nullptr;
    }
    return font.Decompose(static_cast<wchar_t>(character));
}

// The outline the options ask for: DecomposeGlyph's, or with
// --control-points Decompose's. Null where there is none, the reason
// reported (the space, which needs none, is not).
std::shared_ptr<Velquin::VFontChar> OutlineOf(Velquin::VFontFT& font, const Velquin::VLaidOutGlyph& glyph,
                                              char32_t character, const MeshOptions& options,
                                              std::map<char32_t, unsigned>& ownGlyphs,
                                              CharacterFailures& failures)
{
    std::shared_ptr<Velquin::VFontChar> outline;
    try {
        if (options.controlPoints) {
            std::string reason;
            outline = ControlPointOutline(font, glyph, character, ownGlyphs, reason);
            if (outline == nullptr) {
                if (!reason.empty()) failures.Report(character, reason);
                return nullptr; // the space: the layout gives it its room
            }
        } else {
            outline = font.DecomposeGlyph(glyph.glyphIndex, options.tolerance);
        }
    } catch (const std::wstring& message) {
        failures.Report(character, Narrow(message));
        return nullptr;
    }
    if (outline == nullptr || outline->outline == nullptr || outline->metrics == nullptr) {
        failures.Report(character, "the font gave no outline");
        return nullptr;
    }
    return outline;
}

// The outline's mesh (a solid with --depth) and segments, in output units
// at the glyph's own origin. False, the reason reported, for a mesh that is
// no use.
bool MeshOutline(const std::shared_ptr<Velquin::VFontChar>& outline, const MeshShape& shape,
                 CharacterFailures& failures, PlacedMesh& mesh)
{
    const float divisor = kPixel / shape.unitsPerPixel;
    // All of them return false for a blank outline: then there is nothing to place.
    if (shape.solid) {
        Velquin::VSolidMesh solid;
        Velquin::VFontFT::CharTo3DSolid(outline, divisor, shape.style, solid);
        mesh.vertices = std::move(solid.positions);
        mesh.normals = std::move(solid.normals);
        mesh.texCoords = std::move(solid.texCoords);
        mesh.indices = std::move(solid.faceIndices);
        mesh.sideIndices = std::move(solid.sideIndices);
    } else {
        Velquin::VFontFT::CharTo3DMesh(outline, divisor, mesh.vertices, mesh.indices);
    }
    Velquin::VFontFT::CharTo3DSegements(outline, divisor, mesh.segments);
    if (mesh.indices.empty() && mesh.sideIndices.empty() && !outline->outline->points.empty()) {
        failures.Report(mesh.character, "its outline gives no triangles: it encloses no area");
        return false;
    }
    auto inRange = [&](const std::vector<unsigned int>& indices) {
        return indices.size() % 3 == 0 &&
               std::all_of(indices.begin(), indices.end(),
                           [&](unsigned int index) { return index < mesh.vertices.size(); });
    };
    if (!inRange(mesh.indices) || !inRange(mesh.sideIndices)) {
        failures.Report(mesh.character, "the mesh has indices that name no vertex");
        return false;
    }
    return true;
}

// Moves the mesh to the glyph's pen position.
void Place(const Velquin::VLaidOutGlyph& glyph, float unitsPerPixel, PlacedMesh& mesh)
{
    const float x = glyph.x / kPixel * unitsPerPixel;
    const float y = glyph.y / kPixel * unitsPerPixel;
    mesh.originX = x;
    mesh.originY = y;
    for (vqk::Vector3& v : mesh.vertices) {
        v.x += x;
        v.y += y;
    }
    for (vqk::Vector3& v : mesh.segments) {
        v.x += x;
        v.y += y;
    }
}

// Each laid-out glyph's mesh at its place; the glyphs without one reported.
// A glyph met again is copied from its first mesh rather than made anew, and
// its copies share a shape number, which the .glb writer instances.
std::vector<PlacedMesh> MeshGlyphs(const LaidOutText& laidOut, const MeshOptions& options,
                                   const MeshShape& shape, CharacterFailures& failures)
{
    std::vector<PlacedMesh> meshes;
    // For --control-points, by font.
    std::vector<std::map<char32_t, unsigned>> ownGlyphs(1 + laidOut.fallbacks.size());
    // By font and glyph, or with --control-points by font and character
    // (Decompose's key): the mesh at the glyph's own origin.
    std::map<std::pair<int, unsigned long>, PlacedMesh> shapes;
    for (const Velquin::VLaidOutGlyph& glyph : laidOut.layout.glyphs) {
        const char32_t character = CharacterAt(laidOut.text.utf8, glyph.cluster);
        const std::pair<int, unsigned long> key{glyph.font, options.controlPoints ? character : glyph.glyphIndex};
        auto known = shapes.find(key);
        if (known == shapes.end()) {
            PlacedMesh mesh;
            mesh.character = character;
            const std::shared_ptr<Velquin::VFontChar> outline =
                OutlineOf(*laidOut.FontOf(glyph).font, glyph, character, options,
                          ownGlyphs[static_cast<std::size_t>(glyph.font)], failures);
            if (outline == nullptr || !MeshOutline(outline, shape, failures, mesh)) continue;
            mesh.shape = static_cast<int>(shapes.size());
            known = shapes.emplace(key, std::move(mesh)).first;
        }
        PlacedMesh mesh = known->second;
        mesh.character = character;
        Place(glyph, shape.unitsPerPixel, mesh);
        if (!mesh.vertices.empty() || !mesh.segments.empty()) {
            meshes.push_back(std::move(mesh));
        }
    }
    return meshes;
}

void WriteMeshes(const std::vector<PlacedMesh>& meshes, const MeshSource& source, MeshFormat format,
                 OutputFile& file)
{
    if (format == MeshFormat::Obj) {
        WriteObj(meshes, source, file);
    } else if (format == MeshFormat::Glb) {
        WriteGlb(meshes, source, file);
    } else {
        WriteSvg(meshes, source, file);
    }
}

// --bevel's WIDTH[,DEPTH[,SEGMENTS]]: DEPTH defaults to WIDTH, SEGMENTS to 4.
Bevel ParseBevel(const std::string& text)
{
    Bevel bevel;
    const auto usage = [&](const std::string& why) {
        return ToolError(kExitUsage, "--bevel " + text + ": " + why + " (WIDTH[,DEPTH[,SEGMENTS]], pixels)");
    };
    std::vector<std::string> parts{""};
    for (const char c : text) {
        if (c == ',') parts.emplace_back();
        else parts.back().push_back(c);
    }
    if (parts.size() > 3) throw usage("at most three numbers");
    auto pixels = [&](const std::string& part) {
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        if (end == part.c_str() || *end != '\0' || !std::isfinite(value) || !(value > 0.0) ||
            value > std::numeric_limits<float>::max()) {
            throw usage("needs positive numbers of pixels");
        }
        return static_cast<float>(value);
    };
    bevel.width = pixels(parts[0]);
    bevel.depth = parts.size() > 1 ? pixels(parts[1]) : bevel.width;
    if (parts.size() > 2) {
        char* end = nullptr;
        const long segments = std::strtol(parts[2].c_str(), &end, 10);
        if (end == parts[2].c_str() || *end != '\0' || segments < 1 || segments > 64) {
            throw usage("SEGMENTS must be a whole number from 1 to 64");
        }
        bevel.segments = static_cast<int>(segments);
    }
    return bevel;
}

// --scale: a positive number of output units per pixel, or em.
float ParseScale(const std::string& text, int sizePx)
{
    if (text == "em") return 1.0f / static_cast<float>(sizePx);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || !(value > 0.0) ||
        value > std::numeric_limits<float>::max() || static_cast<float>(value) == 0.0f) {
        throw ToolError(kExitUsage, "--scale " + text + ": needs a positive number of output units per pixel, or em");
    }
    return static_cast<float>(value);
}

// The material library's path beside the OBJ: its extension .mtl.
std::string MaterialPathOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const std::size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, stem) + ".mtl";
}

// The bevel --bevel asks for (none without it), checked against --depth.
Bevel CheckedBevel(const MeshOptions& options, bool solid)
{
    if (options.bevel.empty()) return Bevel();
    if (!solid) throw ToolError(kExitUsage, "--bevel needs --depth: it bevels the edges of solids");
    const Bevel bevel = ParseBevel(options.bevel);
    if (2.0 * bevel.depth > options.depth) {
        throw ToolError(kExitUsage, "--bevel: twice the bevel's depth is more than --depth");
    }
    return bevel;
}

// Output units per pixel, the solid's depth and bevel in them.
MeshShape ShapeOf(const MeshOptions& options, bool solid, const Bevel& bevel, const OpenedFont& opened)
{
    MeshShape shape;
    shape.unitsPerPixel = ParseScale(options.scale, opened.metrics.pixelHeight);
    shape.solid = solid;
    shape.style.depth = options.depth * shape.unitsPerPixel;
    shape.style.bevelWidth = bevel.width * shape.unitsPerPixel;
    shape.style.bevelDepth = bevel.depth * shape.unitsPerPixel;
    shape.style.bevelSegments = bevel.segments;
    shape.style.creaseAngle = kCreaseAngle;
    return shape;
}

MeshSource SourceOf(const MeshOptions& options, const LaidOutText& laidOut, const MeshShape& shape)
{
    MeshSource source;
    source.text = DecodeUtf8(laidOut.text.utf8);
    source.fontPath = laidOut.opened.path;
    source.sizePx = laidOut.opened.metrics.pixelHeight;
    source.depth = shape.solid ? shape.style.depth : 0.0f;
    source.unitsPerPixel = shape.unitsPerPixel;
    source.units = options.scale == "em"  ? std::string("ems")
                   : options.scale == "1" ? std::string("pixels")
                                          : "units of " + options.scale + " per pixel";
    return source;
}

// Writes the meshes (and, for solids in OBJ, the materials' library beside
// them) and says what was written.
void WriteMeshFile(const MeshOptions& options, MeshFormat format, const std::vector<PlacedMesh>& meshes,
                   MeshSource source, const OpenedFont& opened, OutputFile& file)
{
    std::unique_ptr<OutputFile> materials;
    if (source.depth > 0.0f && format == MeshFormat::Obj && !file.IsStandardOutput()) {
        const std::string materialPath = MaterialPathOf(options.output);
        materials = std::make_unique<OutputFile>(materialPath);
        source.materialLibrary = materialPath.substr(materialPath.find_last_of('/') + 1);
        WriteMtl(*materials);
    }
    WriteMeshes(meshes, source, format, file);
    if (materials) materials->Commit();
    file.Commit();
    std::size_t triangles = 0;
    for (const PlacedMesh& mesh : meshes) triangles += (mesh.indices.size() + mesh.sideIndices.size()) / 3;
    (file.IsStandardOutput() ? std::cerr : std::cout)
        << "vfont: wrote " << (file.IsStandardOutput() ? "standard output" : options.output) << " ("
        << triangles << " triangles, " << opened.Describe() << ")\n";
}

int RunMesh(const MeshOptions& options)
{
    const MeshFormat format = FormatOf(options.output);
    // --depth is checked as positive and finite where it is parsed.
    const bool solid = options.depth > 0.0f;
    if (solid && format == MeshFormat::Svg) {
        throw ToolError(kExitUsage, "--depth makes solids, which SVG cannot show: name the output "
                                    ".obj or .glb");
    }
    const Bevel bevel = CheckedBevel(options, solid);
    if (options.scale != "em") ParseScale(options.scale, 1); // a bad number is a usage error before any work
    CharacterFailures failures("mesh", "meshed");
    const LaidOutText laidOut = OpenAndLayOut(options.text, failures);
    // A bitmap-only font would give every glyph an error (or an empty
    // outline) and a file without triangles: refused as a whole instead.
    if (!laidOut.opened.metrics.scalable) {
        throw ToolError(kExitUsage, laidOut.opened.path + " has no outlines (bitmap strikes only): mesh needs a "
                                                          "font with outlines");
    }
    const MeshShape shape = ShapeOf(options, solid, bevel, laidOut.opened);
    const std::vector<PlacedMesh> meshes = MeshGlyphs(laidOut, options, shape, failures);
    OutputFile file(options.output);
    WriteMeshFile(options, format, meshes, SourceOf(options, laidOut, shape), laidOut.opened, file);
    return failures.Finish(laidOut.text.characterCount,
                           file.IsStandardOutput() ? "the mesh" : options.output);
}

// CLI11 check of an option in pixels: a finite number above 0 that a float holds.
std::string PositivePixels(const std::string& value)
{
    char* end = nullptr;
    const double pixels = std::strtod(value.c_str(), &end);
    return end != value.c_str() && *end == '\0' && std::isfinite(pixels) && pixels > 0.0 &&
                   pixels <= std::numeric_limits<float>::max()
               ? std::string()
               : "needs a positive number of pixels, not " + value;
}

} // namespace

Command AddMeshCommand(CLI::App& app)
{
    auto options = std::make_shared<MeshOptions>();
    CLI::App* command = app.add_subcommand(
        "mesh", "triangulate each character; write OBJ (pixels, y up), binary glTF (.glb) or SVG, "
                "by -o's extension");
    AddTextOptions(*command, options->text);
    AddOutputOption(*command, options->output);
    command
        ->add_option("--depth", options->depth,
                     "extrude each character to a closed solid this deep, with normals (.obj, .glb)")
        ->type_name("PX")
        ->check(PositivePixels);
    command
        ->add_option("--bevel", options->bevel,
                     "round the edges of the solids' front and back faces: a bevel WIDTH wide and DEPTH deep "
                     "(default WIDTH) in SEGMENTS steps (default 4; 1 is a flat chamfer); needs --depth")
        ->type_name("WIDTH[,DEPTH[,SEGMENTS]]");
    command
        ->add_option("--scale", options->scale,
                     "output units per pixel (1: pixels), or em to divide by the size in pixels, so that "
                     "the file needs no rescaling after import")
        ->type_name("S|em")
        ->capture_default_str();
    command
        ->add_option("--tolerance", options->tolerance,
                     "flatten curves to within this distance of the glyph (below 1/64 counts as 1/64)")
        ->type_name("PX")
        ->check(PositivePixels)
        ->capture_default_str();
    command->add_flag("--control-points", options->controlPoints,
                      "take the font's outline as it is, control points as corners "
                      "(the library's Decompose), instead of smooth curves");
    return {command, [options] { return RunMesh(*options); }};
}

} // namespace vfont
