// vfont mesh: lays the text out, decomposes and meshes each glyph with the
// library's geometry operations (flat, or as solids with --depth) and writes
// the result as OBJ, binary glTF or SVG.

#include "Commands.h"

#include "DefaultFont.h"
#include "MeshWriters.h"
#include "OutputFile.h"
#include "Text.h"
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace vfont {

namespace {

constexpr float kPixel = 64.0f; // outline units per pixel
// How far the outline's chords may stray from its curves, in pixels.
constexpr float kTolerance = 0.1f;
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

} // namespace

int RunMesh(const MeshOptions& options)
{
    const MeshFormat format = FormatOf(options.output);
    const bool solid = options.depth != 0.0f;
    if (solid && !(std::isfinite(options.depth) && options.depth > 0.0f)) {
        throw ToolError(kExitUsage, "--depth needs a positive number of pixels");
    }
    if (solid && format == MeshFormat::Svg) {
        throw ToolError(kExitUsage, "--depth makes solids, which SVG cannot show: name the output "
                                    ".obj or .glb");
    }
    CharacterFailures failures("mesh", "meshed");
    const PreparedText text = PrepareText(options.text);

    Velquin::VFontLibraryFT library;
    FontRequest request{options.fontPath, options.faceIndex, options.sizePx, options.nearestSize};
    if (request.path.empty()) request.path = DefaultFontPath(library);
    const OpenedFont opened = OpenFont(library, request);
    Velquin::VFontFT& font = *opened.font;
    text.ReportLeftOut(failures);

    const Velquin::VTextLayout layout = font.LayOutText(text.utf8);
    std::vector<PlacedMesh> meshes;
    for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) {
        const char32_t character = CharacterAt(text.utf8, glyph.cluster);
        std::shared_ptr<Velquin::VFontChar> outline;
        try {
            outline = font.DecomposeGlyph(glyph.glyphIndex, kTolerance);
        } catch (const std::wstring& message) {
            failures.Report(character, Narrow(message));
            continue;
        }
        if (outline == nullptr || outline->outline == nullptr || outline->metrics == nullptr) {
            failures.Report(character, "the font gave no outline");
            continue;
        }
        PlacedMesh mesh;
        mesh.character = character;
        // All three return false for a blank outline: then there is nothing to place.
        if (solid) {
            Velquin::VFontFT::CharTo3DSolid(outline, kPixel, options.depth, kCreaseAngle,
                                            mesh.vertices, mesh.normals, mesh.indices);
        } else {
            Velquin::VFontFT::CharTo3DMesh(outline, kPixel, mesh.vertices, mesh.indices);
        }
        Velquin::VFontFT::CharTo3DSegements(outline, kPixel, mesh.segments);
        if (mesh.indices.empty() && !outline->outline->points.empty()) {
            failures.Report(character, "its outline gives no triangles: it encloses no area");
            continue;
        }
        const bool indicesInRange =
            std::all_of(mesh.indices.begin(), mesh.indices.end(),
                        [&](unsigned int index) { return index < mesh.vertices.size(); });
        if (!indicesInRange || mesh.indices.size() % 3 != 0) {
            failures.Report(character, "the mesh has indices that name no vertex");
            continue;
        }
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
        if (!mesh.vertices.empty() || !mesh.segments.empty()) {
            meshes.push_back(std::move(mesh));
        }
    }

    const MeshSource source{DecodeUtf8(text.utf8), opened.path, opened.metrics.pixelHeight,
                            solid ? options.depth : 0.0f};
    OutputFile file(options.output);
    if (format == MeshFormat::Obj) {
        WriteObj(meshes, source, file);
    } else if (format == MeshFormat::Glb) {
        WriteGlb(meshes, source, file);
    } else {
        WriteSvg(meshes, source, file);
    }
    file.Commit();
    std::size_t triangles = 0;
    for (const PlacedMesh& mesh : meshes) triangles += mesh.indices.size() / 3;
    (file.IsStandardOutput() ? std::cerr : std::cout)
        << "vfont: wrote " << (file.IsStandardOutput() ? "standard output" : options.output) << " ("
        << triangles << " triangles, " << opened.Describe() << ")\n";
    return failures.Finish(text.characterCount, file.IsStandardOutput() ? "the mesh" : options.output);
}

} // namespace vfont
