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
#include "ToolError.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vfont {

namespace {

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

} // namespace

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
    const PreparedText text = PrepareText(options.text);

    Velquin::VFontLibraryFT library;
    const OpenedFont opened =
        OpenFont(library, {options.fontPath, options.faceIndex, options.sizePx, options.nearestSize});
    Velquin::VFontFT& font = *opened.font;
    text.ReportLeftOut(failures);

    const Velquin::VTextLayout layout = font.LayOutText(text.utf8);
    std::vector<PlacedMesh> meshes;
    std::map<char32_t, unsigned> ownGlyphs; // for --control-points
    for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) {
        const char32_t character = CharacterAt(text.utf8, glyph.cluster);
        std::shared_ptr<Velquin::VFontChar> outline;
        try {
            if (options.controlPoints) {
                std::string reason;
                outline = ControlPointOutline(font, glyph, character, ownGlyphs, reason);
                if (outline == nullptr) {
                    if (!reason.empty()) failures.Report(character, reason);
                    continue; // the space: the layout gives it its room
                }
            } else {
                outline = font.DecomposeGlyph(glyph.glyphIndex, options.tolerance);
            }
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
