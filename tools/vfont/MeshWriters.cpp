/*
 * Writes placed glyph meshes as text, either as OBJ with one object per mesh or as an SVG drawing
 * of the triangles with the outline segments over them. Both writers expect points already moved
 * to their place in the text, as RunMesh does, and send their output through Put to the stream of
 * the OutputFile. They do not commit it; RunMesh does so after the writer returns. WriteObj
 * numbers vertices across the whole file, while WriteSvg goes over the meshes once to measure them
 * before it can write its header.
 */
#include "MeshWriters.h"

#include "OutputFile.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vfont {

namespace {

// A coordinate with at most three decimals and no trailing zeros; printf's
// "C" locale, so the decimal mark is always a point.
std::string Number(double value)
{
    // Values that would round to zero are cleared first, or -0.0002 would come out as "-0".
    if (std::fabs(value) < 0.0005) value = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string number(text);
    // The format always writes a decimal point, which stops the stripping: 120 goes from "120.000"
    // to "120." and then to "120", keeping its own zero.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

// A normal's component: six decimals keep it of unit length within 1e-6.
std::string Normal(double value)
{
    char text[32];
    // Clears tiny values for the same reason as Number, here to avoid "-0.000000".
    std::snprintf(text, sizeof text, "%.6f", std::fabs(value) < 5e-7 ? 0.0 : value);
    return text;
}

// Writes by length and without a format string, so a percent sign in a font path goes out
// unchanged.
void Put(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

void WriteObj(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file)
{
    std::FILE* stream = file.Stream();
    // An OBJ comment ends with its line, so a line break kept in the text would turn the rest into
    // statements.
    Put(stream, "# vfont mesh: \"" + OneLine(source.text) + "\"\n");
    Put(stream, "# font " + source.fontPath + " at " + std::to_string(source.sizePx) +
                    " px; vertices in pixels, y up, " +
                    (source.depth > 0.0f ? "solids from z = 0 to z = -" + Number(source.depth)
                                         : std::string("z = 0")) +
                    "\n");
    std::size_t base = 1; // OBJ counts vertices from 1 across the whole file
    for (const PlacedMesh& mesh : meshes) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(mesh.character));
        Put(stream, std::string("o ") + name + "\n");
        for (const vqk::Vector3& v : mesh.vertices) {
            Put(stream, "v " + Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + "\n");
        }
        // One normal per vertex, so a face's normal indices are its vertex indices.
        const bool withNormals = !mesh.normals.empty();
        // Sharing one index also relies on the meshes before this one having normals, as vn lines
        // are numbered across the file too. RunMesh asks for normals for all meshes or for none.
        for (const vqk::Vector3& n : mesh.normals) {
            Put(stream, "vn " + Normal(n.x) + " " + Normal(n.y) + " " + Normal(n.z) + "\n");
        }
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            std::string face = "f";
            for (std::size_t corner = 0; corner < 3; ++corner) {
                // If the first mesh has 4 vertices, base is 5 for the second, whose index 0 is
                // written as "5", or "5//5" with normals.
                const std::string index = std::to_string(base + mesh.indices[t + corner]);
                face += " " + (withNormals ? index + "//" + index : index);
            }
            Put(stream, face + "\n");
        }
        base += mesh.vertices.size();
    }
}

void WriteSvg(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file)
{
    // The limits start reversed so that the first point sets all four. lowest() is needed because
    // min() of a double is the smallest positive value.
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    auto include = [&](const vqk::Vector3& v) {
        minX = std::min<double>(minX, v.x);
        maxX = std::max<double>(maxX, v.x);
        minY = std::min<double>(minY, v.y);
        maxY = std::max<double>(maxY, v.y);
    };
    for (const PlacedMesh& mesh : meshes) {
        std::for_each(mesh.vertices.begin(), mesh.vertices.end(), include);
        std::for_each(mesh.segments.begin(), mesh.segments.end(), include);
    }
    if (minX > maxX) { // nothing but blanks
        // Only the margins remain then: at 48 px the margin is 6 and the drawing is 12 by 12.
        minX = maxX = minY = maxY = 0.0;
    }
    // The floor of 2 applies below 16 px.
    const double margin = std::max(2.0, source.sizePx / 8.0);
    const double width = maxX - minX + 2 * margin;
    const double height = maxY - minY + 2 * margin;
    // SVG's y runs down: a point at height y lands at top - y.
    auto x = [&](double value) { return Number(value - minX + margin); };
    // With maxY 30 and a margin of 6, height 30 lands at 6 and height 0 at 36.
    auto y = [&](double value) { return Number(maxY - value + margin); };
    // Outline strokes stay visible at small sizes and in proportion at large ones.
    const double line = std::max(0.75, source.sizePx / 64.0);

    std::FILE* stream = file.Stream();
    Put(stream, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Put(stream, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) +
                    "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                    Number(height) + "\">\n");
    Put(stream, "<title>" + EscapeXml(source.text) + "</title>\n");
    std::string fontName;
    try {
        // A path is whatever bytes the file system uses, while the SVG declares UTF-8. Bytes that
        // do not decode are replaced by a phrase, so the drawing is still written.
        fontName = EscapeXml(DecodeUtf8(source.fontPath));
    } catch (const InvalidUtf8&) {
        fontName = "a font whose path is not UTF-8";
    }
    Put(stream, "<desc>The triangle mesh of each character (blue, with its edges) and its "
                "outline segments (red) on top; " +
                    fontName + " at " + std::to_string(source.sizePx) + " px</desc>\n");
    Put(stream, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
    Put(stream, "<g fill=\"#c6dbf5\" stroke=\"#3c6db0\" stroke-width=\"" + Number(line / 2) +
                    "\" stroke-linejoin=\"round\">\n");
    for (const PlacedMesh& mesh : meshes) {
        if (mesh.indices.empty()) continue;
        std::string path = "<path d=\"";
        // Each triangle is a closed subpath of one path per mesh, with z dropped. Indices are not
        // checked here, as RunMesh skips a mesh with an index beyond its vertices.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const vqk::Vector3& a = mesh.vertices[mesh.indices[t]];
            const vqk::Vector3& b = mesh.vertices[mesh.indices[t + 1]];
            const vqk::Vector3& c = mesh.vertices[mesh.indices[t + 2]];
            path += "M" + x(a.x) + " " + y(a.y) + "L" + x(b.x) + " " + y(b.y) + "L" + x(c.x) +
                    " " + y(c.y) + "Z";
        }
        Put(stream, path + "\"/>\n");
    }
    Put(stream, "</g>\n");
    // SVG paints in document order, so this group must follow the triangles to lie on top.
    Put(stream, "<g fill=\"none\" stroke=\"#d03a2f\" stroke-width=\"" + Number(line) +
                    "\" stroke-linecap=\"round\">\n");
    for (const PlacedMesh& mesh : meshes) {
        if (mesh.segments.empty()) continue;
        std::string path = "<path d=\"";
        // Points come in pairs, not as a running line: four points give two separate strokes.
        for (std::size_t s = 0; s + 1 < mesh.segments.size(); s += 2) {
            const vqk::Vector3& a = mesh.segments[s];
            const vqk::Vector3& b = mesh.segments[s + 1];
            path += "M" + x(a.x) + " " + y(a.y) + "L" + x(b.x) + " " + y(b.y);
        }
        Put(stream, path + "\"/>\n");
    }
    Put(stream, "</g>\n</svg>\n");
}

} // namespace vfont
