// CharTo3DMesh against one bare triangulate call on the graph it hands Triangle,
// GLU's tessellator on the same contours, and CharTo3DSegements per edge; and
// per point, glyphs of hundreds of contours against a glyph of ordinary size.
// The outlines are extracted once, outside every timing.
#include "BareTriangle.h"
#include "BenchRegistry.h"
#include "GluTessellator.h"
#include "SmoothTolerance.h"

#include "mesh/HolePoints.h"
#include "mesh/OutlineCleaning.h"
#include "mesh/PlanarGraphRepair.h"
#include "mesh/TriangleMesher.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelquinBench {
namespace {

struct MeshGlyph {
    std::shared_ptr<Velquin::VFontChar> record;
    Velquin::CleanedOutline cleaned;
    // The cleaned graph after the repair step: exactly what the library hands
    // the triangulator.
    Velquin::RepairedGraph repaired;
    Velquin::TriangulationInput triangulatorGraph;
    GluPolygon polygon;
};

// The font's characters that reach the triangulator: an outline with points
// that the cleaning and the repair let through. The others (blank glyphs)
// make CharTo3DMesh return before the triangulator.
struct MeshCorpus {
    std::vector<MeshGlyph> glyphs;
    double edges = 0; // summed over glyphs
};

// smooth: DecomposeSmooth's records at kSmoothTolerance instead of Decompose's.
const MeshCorpus& Corpus(const BenchFont& font, bool smooth = false)
{
    static std::map<std::string, MeshCorpus> corpora;
    const std::string key = std::string(font.path) + (smooth ? " smooth" : "");
    auto found = corpora.find(key);
    if (found != corpora.end()) {
        return found->second;
    }
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    MeshCorpus corpus;
    for (wchar_t character : BenchCharacters(font)) {
        MeshGlyph glyph;
        glyph.record = smooth ? opened->DecomposeSmooth(static_cast<char32_t>(character),
                                                         kSmoothTolerance)
                              : opened->Decompose(character);
        const Velquin::GlyphOutline& outline = *glyph.record->outline;
        if (outline.points.empty()) {
            continue;
        }
        Velquin::CleanOutline(outline.edges, outline.contourRanges, glyph.cleaned);
        Velquin::AddHolePoints(outline, glyph.cleaned);
        if (!glyph.cleaned.triangulable ||
            !Velquin::RepairPlanarGraph(glyph.cleaned.input, glyph.repaired)) {
            continue;
        }
        glyph.triangulatorGraph = Velquin::TriangulatorGraph(glyph.cleaned.input, glyph.repaired);
        glyph.polygon = GluPolygonFromOutline(outline);
        corpus.edges += static_cast<double>(outline.edges.size());
        corpus.glyphs.push_back(std::move(glyph));
    }
    return corpora.emplace(key, std::move(corpus)).first->second;
}

// The whole operation: hole points, cleaning and repair of the graph, the
// triangulator, the filled-area check and the copies into the caller's
// vectors.
template <bool Smooth = false>
void CharTo3DMesh(benchmark::State& state, const BenchFont& font)
{
    const MeshCorpus& corpus = Corpus(font, Smooth);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    for (auto _ : state) {
        const CountedPass counted;
        for (const MeshGlyph& glyph : corpus.glyphs) {
            vertices.clear();
            Velquin::VFontFT::CharTo3DMesh(glyph.record, 64.0f, vertices, indices);
            benchmark::DoNotOptimize(indices.data());
        }
    }
    SetItemsPerPass(state, static_cast<double>(corpus.glyphs.size()));
}

// OwnSwitches: with the switches the library passes, glyph by glyph, instead
// of "pzQ".
template <bool Smooth = false, bool OwnSwitches = false>
void BareTriangulateCleaned(benchmark::State& state, const BenchFont& font)
{
    const MeshCorpus& corpus = Corpus(font, Smooth);
    // Per glyph, the switches as the library chooses them; each a writable
    // copy, as Triangle's interface asks.
    std::vector<std::string> writable;
    writable.reserve(corpus.glyphs.size());
    for (const MeshGlyph& glyph : corpus.glyphs) {
        const Velquin::TriangulationInput& graph = glyph.triangulatorGraph;
        writable.emplace_back(OwnSwitches ? Velquin::TriangulatorSwitchesFor(graph, graph.holes) : "pzQ");
    }
    double triangles = 0;
    for (std::size_t g = 0; g < corpus.glyphs.size(); ++g) {
        triangles += BareTriangulate(corpus.glyphs[g].triangulatorGraph, &writable[g][0]);
    }
    state.counters["triangles"] = triangles;
    for (auto _ : state) {
        const CountedPass counted;
        for (std::size_t g = 0; g < corpus.glyphs.size(); ++g) {
            benchmark::DoNotOptimize(BareTriangulate(corpus.glyphs[g].triangulatorGraph, &writable[g][0]));
        }
    }
    SetItemsPerPass(state, static_cast<double>(corpus.glyphs.size()));
}

void GluTessellate(benchmark::State& state, const BenchFont& font)
{
    const MeshCorpus& corpus = Corpus(font);
    GluTessellator tessellator;
    std::vector<unsigned> indices;
    // Untimed check that GLU meshes every glyph, so that no early error
    // return makes it look fast.
    double triangles = 0;
    for (const MeshGlyph& glyph : corpus.glyphs) {
        if (!tessellator.Tessellate(glyph.polygon, indices)) {
            Fail("GLU tessellation failed", font.path);
        }
        triangles += static_cast<double>(indices.size() / 3);
    }
    state.counters["triangles"] = triangles;
    for (auto _ : state) {
        const CountedPass counted;
        for (const MeshGlyph& glyph : corpus.glyphs) {
            benchmark::DoNotOptimize(tessellator.Tessellate(glyph.polygon, indices));
        }
    }
    SetItemsPerPass(state, static_cast<double>(corpus.glyphs.size()));
}

void CharTo3DSegements(benchmark::State& state, const BenchFont& font)
{
    const MeshCorpus& corpus = Corpus(font);
    std::vector<vqk::Vector3> vertices;
    for (auto _ : state) {
        const CountedPass counted;
        for (const MeshGlyph& glyph : corpus.glyphs) {
            vertices.clear();
            Velquin::VFontFT::CharTo3DSegements(glyph.record, 64.0f, vertices);
            benchmark::DoNotOptimize(vertices.data());
        }
    }
    SetItemsPerPass(state, corpus.edges);
}

// The same vertices appended by a plain loop over the edges.
void BareSegmentLoop(benchmark::State& state, const BenchFont& font)
{
    const MeshCorpus& corpus = Corpus(font);
    std::vector<vqk::Vector3> vertices;
    for (auto _ : state) {
        const CountedPass counted;
        for (const MeshGlyph& glyph : corpus.glyphs) {
            vertices.clear();
            const float divisor = 64.0f;
            for (const Velquin::GlyphEdge& edge : glyph.record->outline->edges) {
                vertices.push_back(vqk::Vector3(edge.start.x / divisor, edge.start.y / divisor, 0.0f));
                vertices.push_back(vqk::Vector3(edge.end.x / divisor, edge.end.y / divisor, 0.0f));
            }
            benchmark::DoNotOptimize(vertices.data());
        }
    }
    SetItemsPerPass(state, corpus.edges);
}

// CharTo3DMesh of one glyph, per point.
void CharTo3DMeshPerPoint(benchmark::State& state, const std::shared_ptr<Velquin::VFontChar>& record)
{
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    // The first call after the records are made pays for glibc consolidating
    // the memory freed on the way, which is no part of what a point costs.
    Velquin::VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices);
    for (auto _ : state) {
        const CountedPass counted;
        vertices.clear();
        Velquin::VFontFT::CharTo3DMesh(record, 64.0f, vertices, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    SetItemsPerPass(state, static_cast<double>(record->outline->points.size()));
}

const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("mesh", font, "library", CharTo3DMesh<>);
        RegisterPair("mesh", font, "bare", BareTriangulateCleaned<>);
        RegisterPair("mesh_own_switches", font, "bare", BareTriangulateCleaned<false, true>);
        RegisterPair("mesh_glu", font, "peer", GluTessellate);
        RegisterPair("segments", font, "library", CharTo3DSegements);
        RegisterPair("segments", font, "bare", BareSegmentLoop);
        RegisterPair("mesh_smooth", font, "library", CharTo3DMesh<true>);
        RegisterPair("mesh_smooth", font, "bare", BareTriangulateCleaned<true>);
    }
    for (const ManyContourGlyph& glyph : InstalledManyContourGlyphs()) {
        RegisterPair("mesh_many_contours", glyph.font, "library", [glyph](benchmark::State& state, const BenchFont&) {
            CharTo3DMeshPerPoint(state, ManyContourRecord(glyph));
        });
        RegisterPair("mesh_many_contours", glyph.font, "bare", [](benchmark::State& state, const BenchFont&) {
            CharTo3DMeshPerPoint(state, MedianGlyphRecord());
        });
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
