// vfont mesh: decomposes and meshes each character of a line of text with the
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
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace vfont {

namespace {

constexpr float kPixel = 64.0f; // outline units per pixel
// Joints inside flattened curves turn by a few degrees, true corners by 30 or
// more: smooth curved walls, sharp corners.
constexpr float kCreaseAngle = 30.0f;
// Pixels: curves of solids are flattened to within a sixteenth of a pixel.
constexpr float kSolidTolerance = 1.0f / 16.0f;

enum class MeshFormat { Obj, Glb, Svg };

MeshFormat FormatOf(const std::string& path)
{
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

// The advance of a space in outline units: Decompose has no record for the
// space itself, so take the font's no-break space where it is blank, else a
// quarter of the size.
float SpaceAdvance(Velquin::VFontFT& font, int sizePx)
{
    try {
        std::shared_ptr<Velquin::VFontChar> noBreakSpace = font.Decompose(0xA0);
        if (noBreakSpace != nullptr && noBreakSpace->outline != nullptr &&
            noBreakSpace->outline->points.empty() &&
            noBreakSpace->metrics->GetHorizontalAdvance() > 0.0f) {
            return noBreakSpace->metrics->GetHorizontalAdvance();
        }
    } catch (const std::wstring&) {
        // No usable glyph there: fall through to the estimate.
    }
    return kPixel * static_cast<float>(std::max(1, sizePx / 4));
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
    const std::u32string text = DecodeText(options.text);

    Velquin::VFontLibraryFT library;
    const std::string fontPath =
        options.fontPath.empty() ? DefaultFontPath(library) : options.fontPath;
    std::shared_ptr<Velquin::VFontFT> font = OpenFont(library, fontPath, options.sizePx);

    CharacterFailures failures("mesh", "meshed");
    const float spaceAdvance = SpaceAdvance(*font, options.sizePx);
    std::vector<PlacedMesh> meshes;
    float pen = 0.0f; // outline units
    for (char32_t character : text) {
        if (static_cast<unsigned long long>(character) > static_cast<unsigned long long>(WCHAR_MAX)) {
            failures.Report(character, "outside the range of wchar_t on this platform");
            continue;
        }
        const auto code = static_cast<wchar_t>(character);
        if (code == L' ') { // Decompose gives no record for the space
            pen += spaceAdvance;
            continue;
        }
        std::shared_ptr<Velquin::VFontChar> glyph;
        try {
            // A solid is for display: its walls follow the letter's curves,
            // not the polygon of its control points.
            glyph = solid ? font->DecomposeSmooth(character, kSolidTolerance) : font->Decompose(code);
        } catch (const std::wstring& message) {
            failures.Report(character, Narrow(message));
            continue;
        }
        if (glyph == nullptr || glyph->outline == nullptr || glyph->metrics == nullptr) {
            failures.Report(character, "the font gave no outline");
            continue;
        }
        PlacedMesh mesh;
        mesh.character = character;
        // All three return false for a blank outline: then only the pen moves.
        if (solid) {
            Velquin::VFontFT::CharTo3DSolid(glyph, kPixel, options.depth, kCreaseAngle,
                                            mesh.vertices, mesh.normals, mesh.indices);
        } else {
            Velquin::VFontFT::CharTo3DMesh(glyph, kPixel, mesh.vertices, mesh.indices);
        }
        Velquin::VFontFT::CharTo3DSegements(glyph, kPixel, mesh.segments);
        const bool indicesInRange =
            std::all_of(mesh.indices.begin(), mesh.indices.end(),
                        [&](unsigned int index) { return index < mesh.vertices.size(); });
        if (!indicesInRange || mesh.indices.size() % 3 != 0) {
            failures.Report(character, "the mesh has indices that name no vertex");
            pen += glyph->metrics->GetHorizontalAdvance();
            continue;
        }
        const float offset = pen / kPixel;
        mesh.originX = offset;
        for (vqk::Vector3& v : mesh.vertices) v.x += offset;
        for (vqk::Vector3& v : mesh.segments) v.x += offset;
        pen += glyph->metrics->GetHorizontalAdvance();
        if (!mesh.vertices.empty() || !mesh.segments.empty()) {
            meshes.push_back(std::move(mesh));
        }
    }

    const MeshSource source{text, fontPath, options.sizePx, solid ? options.depth : 0.0f};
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
    std::cout << "vfont: wrote " << options.output << " (" << triangles << " triangles, "
              << fontPath << " at " << options.sizePx << " px)\n";
    return failures.Finish(text.size(), options.output);
}

} // namespace vfont
