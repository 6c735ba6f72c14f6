/*
 * Turns placed glyph meshes into text: Wavefront OBJ with its material library, and SVG. Each
 * writer takes the stream of an OutputFile that its caller opened and commits, and appends strings
 * to it through Put. Coordinates pass through Number with a count of decimals that DecimalsFor
 * derives from the scale, so that a small output unit does not round the shapes away. The meshes
 * arrive already moved to their pen positions, so the writers place nothing themselves.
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

// A coordinate with at most the given decimals (three: 1/1000 pixel) and no
// trailing zeros; printf's "C" locale, so the decimal mark is always a point.
std::string Number(double value, int decimals = 3)
{
    // What would round to zero becomes plain 0 first: -0.0004 at three decimals would otherwise
    // print as -0.000 and end up as "-0".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0.0;
    // The largest float has 39 digits before the point; with sign, point, nine decimals and the
    // terminator that is 51 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string number(text);
    number.erase(number.find_last_not_of('0') + 1);
    // 12.500 has become "12.5" by now and keeps its point; 3.000 has become "3." and loses it
    // here.
    if (number.back() == '.') number.pop_back();
    return number;
}

// A normal's component: six decimals keep it of unit length within 1e-6.
std::string Normal(double value)
{
    char text[32];
    // 5e-7 is half of the last decimal printed; a smaller negative value would come out as
    // -0.000000.
    std::snprintf(text, sizeof text, "%.6f", std::fabs(value) < 5e-7 ? 0.0 : value);
    return text;
}

void Put(std::FILE* stream, const std::string& text)
{
    // Written by length, not as a format string, so a percent sign in the text or font path goes
    // out unchanged.
    std::fwrite(text.data(), 1, text.size(), stream);
}

// The scale must be above 0, since its logarithm is taken. Scale 1 gives 3 decimals; 1/64 (em at
// 64 px) has -log10 of about 1.8, rounded up to 2, so 5. The cap of 9 is reached at a scale of one
// millionth.
int DecimalsFor(double unitsPerPixel)
{
    // A thousandth of a pixel in output units.
    const int extra = static_cast<int>(std::ceil(-std::log10(unitsPerPixel) - 1e-9));
    return std::clamp(3 + extra, 0, 9);
}

} // namespace

void WriteObj(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file)
{
    const int decimals = DecimalsFor(source.unitsPerPixel);
    std::FILE* stream = file.Stream();
    // An OBJ comment ends with its line, so the text has to stay on one.
    Put(stream, "# vfont mesh: \"" + OneLine(source.text) + "\"\n");
    Put(stream, "# font " + source.fontPath + " at " + std::to_string(source.sizePx) + " px; vertices in " +
                    source.units + ", y up, " +
                    (source.depth > 0.0f ? "solids from z = 0 to z = -" + Number(source.depth, decimals)
                                         : std::string("z = 0")) +
                    "\n");
    // A solid on standard output has no library, yet still gets its usemtl lines below, which keep
    // faces and sides apart.
    if (!source.materialLibrary.empty()) {
        Put(stream, "mtllib " + source.materialLibrary + "\n");
    }
    std::size_t base = 1; // OBJ counts vertices from 1 across the whole file
    for (const PlacedMesh& mesh : meshes) {
        char name[16];
        // At least four hex digits: A gives U+0041. A repeated character repeats its object name.
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(mesh.character));
        Put(stream, std::string("o ") + name + "\n");
        for (const vqk::Vector3& v : mesh.vertices) {
            Put(stream, "v " + Number(v.x, decimals) + " " + Number(v.y, decimals) + " " + Number(v.z, decimals) +
                            "\n");
        }
        // One texture coordinate and one normal per vertex, so a face's
        // indices of them are its vertex indices.
        for (const vqk::Vector2& t : mesh.texCoords) {
            Put(stream, "vt " + Number(t.x, decimals) + " " + Number(t.y, decimals) + "\n");
        }
        const bool withNormals = !mesh.normals.empty();
        const bool withTexture = !mesh.texCoords.empty();
        for (const vqk::Vector3& n : mesh.normals) {
            Put(stream, "vn " + Normal(n.x) + " " + Normal(n.y) + " " + Normal(n.z) + "\n");
        }
        auto faces = [&](const std::vector<unsigned int>& indices) {
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
                std::string face = "f";
                for (std::size_t corner = 0; corner < 3; ++corner) {
                    const std::string index = std::to_string(base + indices[t + corner]);
                    // With base 5, mesh index 2 becomes 7: "7/7/7" with texture, "7//7" with
                    // normals alone, "7" for a flat mesh. The first form names a normal without
                    // checking withNormals, so a mesh with texCoords must have normals too.
                    face += " " + (withTexture   ? index + "/" + index + "/" + index
                                   : withNormals ? index + "//" + index
                                                 : index);
                }
                Put(stream, face + "\n");
            }
        };
        if (withTexture) {
            Put(stream, "usemtl faces\n");
            faces(mesh.indices);
            Put(stream, "usemtl sides\n");
            faces(mesh.sideIndices);
        } else {
            faces(mesh.indices);
        }
        // After a first mesh of 4 vertices, base is 5. OBJ counts vt and vn across the file as
        // well, so one base serves all three only while the meshes either all carry one of each
        // per vertex or all carry none.
        base += mesh.vertices.size();
    }
}

// The names after newmtl must match those WriteObj puts after usemtl.
void WriteMtl(OutputFile& file)
{
    Put(file.Stream(), "# vfont mesh: the solids' materials, faces (front and back) and sides (walls and bevels)\n"
                       "newmtl faces\nKa 0 0 0\nKd 0.30 0.50 0.85\nKs 0.2 0.2 0.2\nNs 40\nd 1\nillum 2\n"
                       "newmtl sides\nKa 0 0 0\nKd 0.85 0.55 0.25\nKs 0.2 0.2 0.2\nNs 40\nd 1\nillum 2\n");
}

// Goes over the meshes three times: for the bounds, which the viewBox needs before any path, then
// for the fills, then for the outlines. It ignores z and sideIndices, so it suits flat meshes;
// RunMesh refuses solids for SVG.
void WriteSvg(const std::vector<PlacedMesh>& meshes, const MeshSource& source, OutputFile& file)
{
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
    // Still true only if no point was included; the width would then be minus infinity. Zeros
    // leave a picture of just the margins.
    if (minX > maxX) { // nothing but blanks
        minX = maxX = minY = maxY = 0.0;
    }
    const double pixel = source.unitsPerPixel;
    const int decimals = DecimalsFor(pixel);
    // An eighth of the size, at least 2 pixels: 8 at 64 px, 2 from 16 px down.
    const double margin = std::max(2.0, source.sizePx / 8.0) * pixel;
    const double width = maxX - minX + 2 * margin;
    const double height = maxY - minY + 2 * margin;
    // SVG's y runs down: a point at height y lands at top - y.
    auto x = [&](double value) { return Number(value - minX + margin, decimals); };
    // With maxY 50 and margin 8, the top point lands at 8 and the baseline at 58.
    auto y = [&](double value) { return Number(maxY - value + margin, decimals); };
    // Outline strokes stay visible at small sizes and in proportion at large ones.
    const double line = std::max(0.75, source.sizePx / 64.0) * pixel;

    std::FILE* stream = file.Stream();
    Put(stream, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Width and height are in pixels but the viewBox is in output units, so the picture shows at
    // the same size whatever the scale.
    Put(stream, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width / pixel) +
                    "\" height=\"" + Number(height / pixel) + "\" viewBox=\"0 0 " + Number(width, decimals) + " " +
                    Number(height, decimals) + "\">\n");
    Put(stream, "<title>" + EscapeXml(source.text) + "</title>\n");
    std::string fontName;
    // The document declares UTF-8, but a path may hold other bytes; a fixed phrase then replaces
    // it and writing goes on.
    try {
        fontName = EscapeXml(DecodeUtf8(source.fontPath));
    } catch (const InvalidUtf8&) {
        fontName = "a font whose path is not UTF-8";
    }
    Put(stream, "<desc>The triangle mesh of each character (blue, with its edges) and its "
                "outline segments (red) on top; " +
                    fontName + " at " + std::to_string(source.sizePx) + " px</desc>\n");
    Put(stream, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
    // Triangle edges get half the outline's width: 0.5 against 1 pixel at 64 px. Below 48 px the
    // outline stays at 0.75.
    Put(stream, "<g fill=\"#c6dbf5\" stroke=\"#3c6db0\" stroke-width=\"" + Number(line / 2, decimals) +
                    "\" stroke-linejoin=\"round\">\n");
    for (const PlacedMesh& mesh : meshes) {
        if (mesh.indices.empty()) continue;
        std::string path = "<path d=\"";
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            // The indices are used unchecked; MeshOutline has already rejected meshes whose
            // indices name no vertex.
            const vqk::Vector3& a = mesh.vertices[mesh.indices[t]];
            const vqk::Vector3& b = mesh.vertices[mesh.indices[t + 1]];
            const vqk::Vector3& c = mesh.vertices[mesh.indices[t + 2]];
            path += "M" + x(a.x) + " " + y(a.y) + "L" + x(b.x) + " " + y(b.y) + "L" + x(c.x) +
                    " " + y(c.y) + "Z";
        }
        Put(stream, path + "\"/>\n");
    }
    Put(stream, "</g>\n");
    // SVG paints in document order, so the outlines wait until all fills are out; otherwise a
    // later character's fill could cover an earlier outline.
    Put(stream, "<g fill=\"none\" stroke=\"#d03a2f\" stroke-width=\"" + Number(line, decimals) +
                    "\" stroke-linecap=\"round\">\n");
    for (const PlacedMesh& mesh : meshes) {
        if (mesh.segments.empty()) continue;
        std::string path = "<path d=\"";
        // Each pair is a stroke of its own with its own M, so neighbouring segments are not
        // joined; the round caps fill the corners where they meet.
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
