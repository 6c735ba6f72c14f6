// vfont mesh: decomposes and meshes each character of a line of text with the
// library's geometry operations and writes the result as OBJ or SVG. Curves
// are flattened within --tolerance (DecomposeSmooth) unless --control-points
// asks for the font's own points (Decompose).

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
#include <memory>
#include <string>
#include <vector>

namespace vfont {

namespace {

constexpr float kPixel = 64.0f; // outline units per pixel

enum class MeshFormat { Obj, Svg };

MeshFormat FormatOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "obj") return MeshFormat::Obj;
    if (extension == "svg") return MeshFormat::Svg;
    throw ToolError(kExitUsage, "cannot tell the format of " + path + ": name it .obj or .svg");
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
        std::shared_ptr<Velquin::VFontChar> glyph;
        if (options.controlPoints) {
            if (static_cast<unsigned long long>(character) >
                static_cast<unsigned long long>(WCHAR_MAX)) {
                failures.Report(character, "outside the range of wchar_t on this platform");
                continue;
            }
            const auto code = static_cast<wchar_t>(character);
            if (code == L' ') { // Decompose gives no record for the space
                pen += spaceAdvance;
                continue;
            }
            try {
                glyph = font->Decompose(code);
            } catch (const std::wstring& message) {
                failures.Report(character, Narrow(message));
                continue;
            }
        } else {
            // The space too is a record: blank, with its advance.
            try {
                glyph = font->DecomposeSmooth(character, options.tolerance);
            } catch (const std::wstring& message) {
                failures.Report(character, Narrow(message));
                continue;
            }
        }
        if (glyph == nullptr || glyph->outline == nullptr || glyph->metrics == nullptr) {
            failures.Report(character, "the font gave no outline");
            continue;
        }
        PlacedMesh mesh;
        mesh.character = character;
        // Both return false for a blank outline: then only the pen moves.
        Velquin::VFontFT::CharTo3DMesh(glyph, kPixel, mesh.vertices, mesh.indices);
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
        for (vqk::Vector3& v : mesh.vertices) v.x += offset;
        for (vqk::Vector3& v : mesh.segments) v.x += offset;
        pen += glyph->metrics->GetHorizontalAdvance();
        if (!mesh.vertices.empty() || !mesh.segments.empty()) {
            meshes.push_back(std::move(mesh));
        }
    }

    const MeshSource source{text, fontPath, options.sizePx};
    OutputFile file(options.output);
    if (format == MeshFormat::Obj) {
        WriteObj(meshes, source, file);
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
