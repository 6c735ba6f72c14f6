// CharTo3DSolid against CharTo3DMesh on the same records: what the caps,
// walls and normals add to the triangulation they are built on; and per
// point, glyphs of hundreds of contours against a glyph of ordinary size. The
// outlines are extracted once, outside every timing.
#include "BenchRegistry.h"

#include "solid/Bevel.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelquinBench {
namespace {

constexpr float kDepth = 8.0f;        // pixels, a sixth of the size
constexpr float kCreaseAngle = 30.0f; // the default the declaration suggests

constexpr float kSmoothTolerance = 1.0f / 16.0f; // pixels, as vfont's solids

// The font's characters with an outline to fill (blank glyphs left out, as
// in the mesh pairs): Decompose's records, or DecomposeSmooth's.
const std::vector<std::shared_ptr<Velquin::VFontChar>>& Records(const BenchFont& font, bool smooth)
{
    static std::map<std::string, std::vector<std::shared_ptr<Velquin::VFontChar>>> records;
    const std::string key = std::string(font.path) + (smooth ? "/smooth" : "");
    auto found = records.find(key);
    if (found != records.end()) {
        return found->second;
    }
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    std::vector<std::shared_ptr<Velquin::VFontChar>> list;
    for (wchar_t character : BenchCharacters(font)) {
        std::shared_ptr<Velquin::VFontChar> record =
            smooth ? opened->DecomposeSmooth(character, kSmoothTolerance) : opened->Decompose(character);
        if (!record->outline->points.empty()) {
            list.push_back(record);
        }
    }
    return records.emplace(key, std::move(list)).first->second;
}

template <bool smooth>
void CharTo3DSolid(benchmark::State& state, const BenchFont& font)
{
    const auto& records = Records(font, smooth);
    std::vector<vqk::Vector3> vertices;
    std::vector<vqk::Vector3> normals;
    std::vector<unsigned int> indices;
    for (auto _ : state) {
        const CountedPass counted;
        for (const auto& record : records) {
            vertices.clear();
            normals.clear();
            Velquin::VFontFT::CharTo3DSolid(record, 64.0f, kDepth, kCreaseAngle, vertices, normals,
                                            indices);
            benchmark::DoNotOptimize(indices.data());
        }
    }
    SetItemsPerPass(state, static_cast<double>(records.size()));
}

// The bevelled solid on the smooth records: a bevel of 1 pixel, as wide as
// deep, in 4 steps.
void CharTo3DSolidBevelled(benchmark::State& state, const BenchFont& font)
{
    const auto& records = Records(font, true);
    Velquin::VSolidStyle style;
    style.depth = kDepth;
    style.bevelWidth = 1.0f;
    style.bevelDepth = 1.0f;
    style.bevelSegments = 4;
    style.creaseAngle = kCreaseAngle;
    Velquin::VSolidMesh mesh;
    for (auto _ : state) {
        const CountedPass counted;
        for (const auto& record : records) {
            mesh.positions.clear();
            mesh.normals.clear();
            mesh.texCoords.clear();
            mesh.faceIndices.clear();
            mesh.sideIndices.clear();
            Velquin::VFontFT::CharTo3DSolid(record, 64.0f, style, mesh);
            benchmark::DoNotOptimize(mesh.sideIndices.data());
        }
    }
    SetItemsPerPass(state, static_cast<double>(records.size()));
}

// The bevelled solid's rings alone, as CharTo3DSolidBevelled makes them:
// the union and insets from the polygon offsetting library, which no
// triangulation or vertex work can go below.
void BevelRings(benchmark::State& state, const BenchFont& font)
{
    const auto& records = Records(font, true);
    Velquin::BevelRings rings;
    for (auto _ : state) {
        const CountedPass counted;
        for (const auto& record : records) {
            Velquin::MakeBevelRings(*record->outline, 64.0, 4, rings);
            benchmark::DoNotOptimize(rings.rings.data());
        }
    }
    SetItemsPerPass(state, static_cast<double>(records.size()));
}

template <bool smooth>
void CharTo3DMesh(benchmark::State& state, const BenchFont& font)
{
    const auto& records = Records(font, smooth);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    for (auto _ : state) {
        const CountedPass counted;
        for (const auto& record : records) {
            vertices.clear();
            Velquin::VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices);
            benchmark::DoNotOptimize(indices.data());
        }
    }
    SetItemsPerPass(state, static_cast<double>(records.size()));
}

// CharTo3DSolid of one glyph, per point.
void CharTo3DSolidPerPoint(benchmark::State& state, const std::shared_ptr<Velquin::VFontChar>& record)
{
    std::vector<vqk::Vector3> vertices;
    std::vector<vqk::Vector3> normals;
    std::vector<unsigned int> indices;
    // The first call after the records are made pays for glibc consolidating
    // the memory freed on the way, which is no part of what a point costs.
    Velquin::VFontFT::CharTo3DSolid(record, 64.0f, kDepth, kCreaseAngle, vertices, normals, indices);
    for (auto _ : state) {
        const CountedPass counted;
        vertices.clear();
        normals.clear();
        Velquin::VFontFT::CharTo3DSolid(record, 64.0f, kDepth, kCreaseAngle, vertices, normals, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    SetItemsPerPass(state, static_cast<double>(record->outline->points.size()));
}

const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("solid", font, "library", CharTo3DSolid<false>);
        RegisterPair("solid", font, "bare", CharTo3DMesh<false>);
        RegisterPair("solid_smooth", font, "library", CharTo3DSolid<true>);
        RegisterPair("solid_smooth", font, "bare", CharTo3DMesh<true>);
        RegisterPair("solid_bevel", font, "library", CharTo3DSolidBevelled);
        RegisterPair("solid_bevel", font, "bare", CharTo3DMesh<true>);
        RegisterPair("solid_bevel_rings", font, "library", BevelRings);
        RegisterPair("solid_bevel_rings", font, "bare", CharTo3DMesh<true>);
    }
    for (const ManyContourGlyph& glyph : InstalledManyContourGlyphs()) {
        RegisterPair("solid_many_contours", glyph.font, "library", [glyph](benchmark::State& state, const BenchFont&) {
            CharTo3DSolidPerPoint(state, ManyContourRecord(glyph));
        });
        RegisterPair("solid_many_contours", glyph.font, "bare", [](benchmark::State& state, const BenchFont&) {
            CharTo3DSolidPerPoint(state, MedianGlyphRecord());
        });
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
