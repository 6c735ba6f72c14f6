// TextTo3DMesh of a long text against what its result costs at the least:
// the layout, one CharTo3DMesh for each distinct glyph, and the output copied
// into place for every occurrence. Both sides start with the smooth records
// cached, so that neither counts the outlines' extraction.
#include "BenchRegistry.h"
#include "SmoothTolerance.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VelquinBench {
namespace {

// Divides both the glyph meshes and the layout's pen positions, which keeps the two on one scale:
// a layout x of 640 moves a glyph by 10.
constexpr float kDivisor = 64.0f;
constexpr std::size_t kTextLength = 10000;

// 10,000 characters of Latin prose in lines of about 70.
const std::string& LongText()
{
    static const std::string text = [] {
        const std::string line = "Sphinx of black quartz, judge my vow; the quick brown fox jumps over it.\n"
                                 "Typography arranges type to make written language legible and appealing.\n";
        std::string out;
        // The two lines hold 146 characters, so 69 copies make 10,074 and the cut below drops the
        // last 74. The text is plain ASCII, so the cut cannot split a multi-byte character.
        while (out.size() < kTextLength) {
            out += line;
        }
        out.resize(kTextLength);
        return out;
    }();
    return text;
}

void WholeText(benchmark::State& state, const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    // Besides filling the cache, this call grows both vectors; clear() keeps their capacity, so
    // the measured passes write into storage already allocated.
    opened->TextTo3DMesh(LongText(), kSmoothTolerance, kDivisor, vertices, indices);
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        const CountedPass counted;
        benchmark::DoNotOptimize(
            opened->TextTo3DMesh(LongText(), kSmoothTolerance, kDivisor, vertices, indices));
    }
    SetItemsPerPass(state, static_cast<double>(LongText().size()));
}

// The mesh of one distinct glyph before it is moved to its place in the text, with indices that
// count from its own first vertex.
struct Made {
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
};

void LayoutMeshEachDistinctAndCopy(benchmark::State& state, const BenchFont& font)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    opened->TextTo3DMesh(LongText(), kSmoothTolerance, kDivisor, vertices, indices); // warm
    auto pass = [&] {
        const Velquin::VTextLayout layout = opened->LayOutText(LongText());
        // Local to the pass, so each pass meshes every distinct glyph once again and only repeats
        // within the text are served from here.
        std::unordered_map<unsigned int, Made> made;
        for (const Velquin::VLaidOutGlyph& glyph : layout.glyphs) {
            auto found = made.find(glyph.glyphIndex);
            if (found == made.end()) {
                // The empty entry goes in first so that CharTo3DMesh fills the map's own vectors
                // and no finished mesh has to be copied in.
                found = made.emplace(glyph.glyphIndex, Made()).first;
                Velquin::VFontFT::CharTo3DMesh(opened->DecomposeGlyph(glyph.glyphIndex, kSmoothTolerance),
                                               kDivisor, found->second.vertices, found->second.indices);
            }
            const Made& mesh = found->second;
            // Must be read before this glyph's vertices are appended: with 100 vertices already
            // out, its index 2 becomes 102.
            const auto base = static_cast<unsigned int>(vertices.size());
            // Taken by value, since the stored mesh must stay unshifted for the glyph's next
            // occurrence.
            for (vqk::Vector3 v : mesh.vertices) {
                v.x += glyph.x / kDivisor;
                v.y += glyph.y / kDivisor;
                vertices.push_back(v);
            }
            for (unsigned int index : mesh.indices) {
                indices.push_back(index + base);
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    };
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        const CountedPass counted;
        pass();
    }
    SetItemsPerPass(state, static_cast<double>(LongText().size()));
}

const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        RegisterPair("text_mesh", font, "library", WholeText);
        RegisterPair("text_mesh", font, "bare", LayoutMeshEachDistinctAndCopy);
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
