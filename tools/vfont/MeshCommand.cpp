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
#include <string>
#include <vector>

namespace vfont {

namespace {

struct MeshOptions {
    TextOptions text;
    std::string output = "vfont-mesh.svg"; // "-" for standard output (OBJ)
    float depth = 0.0f;                    // pixels: above 0, a solid of this depth; 0, the flat mesh
    float tolerance = 0.1f;                // pixels: curves flattened to within this (DecomposeGlyph)
    bool controlPoints = false;            // Decompose's outline instead: every point a corner
};

constexpr float kPixel = 64.0f; // outline units per pixel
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

// The outline's mesh (a solid with --depth) and segments, in pixels at the
// glyph's own origin. False, the reason reported, for a mesh that is no use.
bool MeshOutline(const std::shared_ptr<Velquin::VFontChar>& outline, const MeshOptions& options,
                 CharacterFailures& failures, PlacedMesh& mesh)
{
    // All three return false for a blank outline: then there is nothing to place.
    if (options.depth > 0.0f) {
        Velquin::VFontFT::CharTo3DSolid(outline, kPixel, options.depth, kCreaseAngle, mesh.vertices,
                                        mesh.normals, mesh.indices);
    } else {
        Velquin::VFontFT::CharTo3DMesh(outline, kPixel, mesh.vertices, mesh.indices);
    }
    Velquin::VFontFT::CharTo3DSegements(outline, kPixel, mesh.segments);
    if (mesh.indices.empty() && !outline->outline->points.empty()) {
        failures.Report(mesh.character, "its outline gives no triangles: it encloses no area");
        return false;
    }
    const bool indicesInRange = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                            [&](unsigned int index) { return index < mesh.vertices.size(); });
    if (!indicesInRange || mesh.indices.size() % 3 != 0) {
        failures.Report(mesh.character, "the mesh has indices that name no vertex");
        return false;
    }
    return true;
}

// Moves the mesh to the glyph's pen position.
void Place(const Velquin::VLaidOutGlyph& glyph, PlacedMesh& mesh)
{
    const float x = glyph.x / kPixel;
    const float y = glyph.y / kPixel;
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
std::vector<PlacedMesh> MeshGlyphs(const LaidOutText& laidOut, const MeshOptions& options,
                                   CharacterFailures& failures)
{
    std::vector<PlacedMesh> meshes;
    std::map<char32_t, unsigned> ownGlyphs; // for --control-points
    for (const Velquin::VLaidOutGlyph& glyph : laidOut.layout.glyphs) {
        PlacedMesh mesh;
        mesh.character = CharacterAt(laidOut.text.utf8, glyph.cluster);
        const std::shared_ptr<Velquin::VFontChar> outline =
            OutlineOf(*laidOut.opened.font, glyph, mesh.character, options, ownGlyphs, failures);
        if (outline == nullptr || !MeshOutline(outline, options, failures, mesh)) continue;
        Place(glyph, mesh);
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

int RunMesh(const MeshOptions& options)
{
    const MeshFormat format = FormatOf(options.output);
    // --depth is checked as positive and finite where it is parsed.
    const bool solid = options.depth > 0.0f;
    if (solid && format == MeshFormat::Svg) {
        throw ToolError(kExitUsage, "--depth makes solids, which SVG cannot show: name the output "
                                    ".obj or .glb");
    }
    CharacterFailures failures("mesh", "meshed");
    const LaidOutText laidOut = OpenAndLayOut(options.text, failures);
    // A bitmap-only font would give every glyph an error (or an empty
    // outline) and a file without triangles: refused as a whole instead.
    if (!laidOut.opened.metrics.scalable) {
        throw ToolError(kExitUsage, laidOut.opened.path + " has no outlines (bitmap strikes only): mesh needs a "
                                                          "font with outlines");
    }
    const std::vector<PlacedMesh> meshes = MeshGlyphs(laidOut, options, failures);

    const MeshSource source{DecodeUtf8(laidOut.text.utf8), laidOut.opened.path,
                            laidOut.opened.metrics.pixelHeight, solid ? options.depth : 0.0f};
    OutputFile file(options.output);
    WriteMeshes(meshes, source, format, file);
    file.Commit();
    std::size_t triangles = 0;
    for (const PlacedMesh& mesh : meshes) triangles += mesh.indices.size() / 3;
    (file.IsStandardOutput() ? std::cerr : std::cout)
        << "vfont: wrote " << (file.IsStandardOutput() ? "standard output" : options.output) << " ("
        << triangles << " triangles, " << laidOut.opened.Describe() << ")\n";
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
