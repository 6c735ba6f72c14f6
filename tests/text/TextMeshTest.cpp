/*
 * Turns strings into flat meshes and extruded solids through a FreeType font and checks the result
 * against meshes built glyph by glyph. The tests on valid text take the layout the call returns,
 * decompose its glyphs again with the same tolerance, mesh them alone and shift them by the pen
 * position over the divisor. Vertices are then compared exactly, and indices after adding the
 * mesh's first vertex. Other tests cover record sharing, rejected arguments that must leave the
 * output vectors as they were, and glyphs that have no outline.
 */
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using Velquin::VFontLibraryFT;
using Velquin::VTextMesh;
using VelquinTest::Fixture;

namespace {

// Passed both to the text call and to the glyph-by-glyph decomposition. The two must agree, or the
// curves split differently and the exact comparisons fail.
constexpr float kTolerance = 0.25f;
// Pen positions are divided by this too, so a pen at x = 96 moves a glyph by 1.5. As a power of
// two it adds no rounding of its own to the division.
constexpr float kDivisor = 64.0f;

// Compares with ==, without a tolerance, so expected values have to be computed with the same
// float operations as the code under test. The checks are non-fatal, so a loop over vertices goes
// on after a mismatch.
void ExpectSameVertex(const vqk::Vector3& got, const vqk::Vector3& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

class TextMeshTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the font without
    // checking it again.
    void SetUp() override
    {
        VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
        font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
        ASSERT_NE(font, nullptr);
    }
    // Glyphs of the layout whose smooth outline has points.
    std::vector<std::size_t> GlyphsWithOutlines(const Velquin::VTextLayout& layout)
    {
        // Holds positions in layout.glyphs, not glyph indices of the font, so that entries compare
        // directly with a mesh's glyph member.
        std::vector<std::size_t> with;
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            auto record = font->DecomposeGlyph(layout.glyphs[i].glyphIndex, kTolerance);
            // A null record and a record with an empty outline both count as having nothing to
            // mesh. The null test has to come first.
            if (record && !record->outline->points.empty()) {
                with.push_back(i);
            }
        }
        return with;
    }
    // Declared before the font, so it is destroyed after the fixture's reference to the font is
    // released.
    VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font;
};

TEST_F(TextMeshTest, OneMeshPerGlyphWithAnOutlineEachAtItsPen)
{
    // Two spaces and one line break: the spaces get glyphs without outlines, while the count below
    // leaves no room for a glyph for the break.
    const std::string text = "Sphinx of\nblack quartz";
    // Earlier content stays; the string's indices count from the start.
    std::vector<vqk::Vector3> vertices(5, vqk::Vector3(1, 2, 3));
    std::vector<unsigned int> indices = {0, 1, 2};
    VTextMesh result = font->TextTo3DMesh(text, kTolerance, kDivisor, vertices, indices);

    EXPECT_TRUE(result.skipped.empty());
    const std::vector<std::size_t> expected = GlyphsWithOutlines(result.layout);
    ASSERT_EQ(result.meshes.size(), expected.size());
    EXPECT_EQ(result.meshes.size(), result.layout.glyphs.size() - 2) << "the two spaces have none";
    ExpectSameVertex(vertices[4], vqk::Vector3(1, 2, 3));
    EXPECT_EQ(indices[2], 2u);

    // Running totals that start behind the 5 vertices and 3 indices already present. Each mesh
    // must begin exactly where the one before it ended, without gaps or overlap.
    std::size_t nextVertex = 5, nextIndex = 3;
    for (std::size_t m = 0; m < result.meshes.size(); ++m) {
        const auto& mesh = result.meshes[m];
        SCOPED_TRACE("mesh " + std::to_string(m));
        // Fatal, because this value is used to index the layout just below.
        ASSERT_EQ(mesh.glyph, expected[m]);
        EXPECT_EQ(mesh.firstVertex, nextVertex);
        EXPECT_EQ(mesh.firstIndex, nextIndex);
        const auto& glyph = result.layout.glyphs[mesh.glyph];
        std::vector<vqk::Vector3> alone;
        std::vector<unsigned int> aloneIndices;
        ASSERT_TRUE(Velquin::VFontFT::CharTo3DMesh(font->DecomposeGlyph(glyph.glyphIndex, kTolerance),
                                                   kDivisor, alone, aloneIndices));
        // The counts are asserted before the loops, which index both the shared vectors and the
        // glyph's own ones.
        ASSERT_EQ(mesh.vertexCount, alone.size());
        ASSERT_EQ(mesh.indexCount, aloneIndices.size());
        for (std::size_t k = 0; k < alone.size(); ++k) {
            ExpectSameVertex(vertices[mesh.firstVertex + k],
                             vqk::Vector3(alone[k].x + glyph.x / kDivisor,
                                          alone[k].y + glyph.y / kDivisor, 0));
        }
        for (std::size_t k = 0; k < aloneIndices.size(); ++k) {
            // The glyph meshed alone numbers its vertices from 0. In the first mesh, which starts
            // at vertex 5, a local index 2 must therefore appear as 7.
            EXPECT_EQ(indices[mesh.firstIndex + k], aloneIndices[k] + mesh.firstVertex);
        }
        nextVertex += mesh.vertexCount;
        nextIndex += mesh.indexCount;
    }
    // With the totals at the end of the last mesh, equal sizes show that nothing was appended
    // outside the listed meshes.
    EXPECT_EQ(vertices.size(), nextVertex);
    EXPECT_EQ(indices.size(), nextIndex);
    EXPECT_EQ(indices.size() % 3, 0u);
    // Starts behind the triangle that was there before. New triangles may not refer to the 5
    // earlier vertices, hence the lower bound.
    for (std::size_t k = 3; k < indices.size(); ++k) {
        ASSERT_GE(indices[k], 5u);
        ASSERT_LT(indices[k], vertices.size());
    }
    // The second line's glyphs sit one line height lower.
    const float lineHeight = font->GetFaceMetrics().lineHeight;
    for (const auto& glyph : result.layout.glyphs) {
        EXPECT_EQ(glyph.y, glyph.line == 0 ? 0.0f : -lineHeight);
    }
}

TEST_F(TextMeshTest, SolidsOfAString)
{
    // The two escaped bytes are the UTF-8 form of U+00F6, so the string has three characters and
    // gives three solids.
    const std::string text = "Wo\xC3\xB6";
    std::vector<vqk::Vector3> vertices, normals;
    std::vector<unsigned int> indices;
    VTextMesh result =
        font->TextTo3DSolid(text, kTolerance, kDivisor, 0.5f, 30.0f, vertices, normals, indices);
    EXPECT_TRUE(result.skipped.empty());
    ASSERT_EQ(result.meshes.size(), 3u);
    // Normals run parallel to vertices and are read with the same offsets below, so a difference
    // in length has to stop the test.
    ASSERT_EQ(normals.size(), vertices.size());
    for (const auto& mesh : result.meshes) {
        const auto& glyph = result.layout.glyphs[mesh.glyph];
        std::vector<vqk::Vector3> alone, aloneNormals;
        std::vector<unsigned int> aloneIndices;
        ASSERT_TRUE(Velquin::VFontFT::CharTo3DSolid(
            font->DecomposeGlyph(glyph.glyphIndex, kTolerance), kDivisor, 0.5f, 30.0f, alone,
            aloneNormals, aloneIndices));
        ASSERT_EQ(mesh.vertexCount, alone.size());
        ASSERT_EQ(mesh.indexCount, aloneIndices.size());
        for (std::size_t k = 0; k < alone.size(); ++k) {
            // The pen moves x and y only; z keeps the value that the extrusion gave it.
            ExpectSameVertex(vertices[mesh.firstVertex + k],
                             vqk::Vector3(alone[k].x + glyph.x / kDivisor,
                                          alone[k].y + glyph.y / kDivisor, alone[k].z));
            // Moving a solid does not turn its faces, so the normals must match without any
            // offset.
            ExpectSameVertex(normals[mesh.firstVertex + k], aloneNormals[k]);
        }
        for (std::size_t k = 0; k < aloneIndices.size(); ++k) {
            EXPECT_EQ(indices[mesh.firstIndex + k], aloneIndices[k] + mesh.firstVertex);
        }
    }
}

// Each distinct glyph is triangulated once per call and copied for its
// repeats: the result must equal meshing every occurrence on its own, here on
// a font of its own, so that no record is shared with the call under test.
TEST_F(TextMeshTest, RepeatedGlyphsEqualEachOccurrenceMeshedOnItsOwn)
{
    VFontLibraryFT otherLibrary;
    auto oracle = otherLibrary.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_NE(oracle, nullptr);
    // Repeats within a word, across two lines with leading spaces, and in Arabic, where joining
    // can give one repeated letter different glyphs. The last string also repeats U+00F6.
    for (const std::string text : {"abracadabra", "Mississippi\n  Mississippi", "\xD9\x85\xD9\x85\xD9\x85 \xC3\xB6\xC3\xB6"}) {
        for (bool solid : {false, true}) {
            SCOPED_TRACE(text + (solid ? " solid" : " mesh"));
            std::vector<vqk::Vector3> vertices, normals;
            std::vector<unsigned int> indices;
            // In the mesh case normals is not passed and stays empty, as does aloneNormals, so the
            // comparison of normals further down then compares two empty vectors.
            const VTextMesh result =
                solid ? font->TextTo3DSolid(text, kTolerance, kDivisor, 0.5f, 30.0f, vertices,
                                            normals, indices)
                      : font->TextTo3DMesh(text, kTolerance, kDivisor, vertices, indices);
            std::vector<vqk::Vector3> wantVertices, wantNormals;
            std::vector<unsigned int> wantIndices;
            std::size_t meshed = 0;
            for (const auto& glyph : result.layout.glyphs) {
                // The glyph index comes from the other font object's layout. It is valid here
                // because both objects opened the same face of the same file.
                auto record = oracle->DecomposeGlyph(glyph.glyphIndex, kTolerance);
                if (record == nullptr || record->outline->points.empty()) {
                    continue;
                }
                std::vector<vqk::Vector3> alone, aloneNormals;
                std::vector<unsigned int> aloneIndices;
                ASSERT_TRUE(solid ? Velquin::VFontFT::CharTo3DSolid(record, kDivisor, 0.5f, 30.0f,
                                                                    alone, aloneNormals, aloneIndices)
                                  : Velquin::VFontFT::CharTo3DMesh(record, kDivisor, alone,
                                                                   aloneIndices));
                // Taken before the glyph's vertices are appended. If the glyphs before it added 40
                // vertices, its local index 0 becomes 40.
                const auto base = static_cast<unsigned int>(wantVertices.size());
                for (vqk::Vector3 v : alone) {
                    v.x += glyph.x / kDivisor;
                    v.y += glyph.y / kDivisor;
                    wantVertices.push_back(v);
                }
                wantNormals.insert(wantNormals.end(), aloneNormals.begin(), aloneNormals.end());
                for (unsigned int index : aloneIndices) {
                    wantIndices.push_back(index + base);
                }
                ++meshed;
            }
            // Counts occurrences, not distinct glyphs: "abracadabra" needs 11 meshes although it
            // has five different letters.
            EXPECT_EQ(result.meshes.size(), meshed);
            ASSERT_EQ(vertices.size(), wantVertices.size());
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                ExpectSameVertex(vertices[k], wantVertices[k]);
            }
            ASSERT_EQ(normals.size(), wantNormals.size());
            for (std::size_t k = 0; k < normals.size(); ++k) {
                ExpectSameVertex(normals[k], wantNormals[k]);
            }
            EXPECT_EQ(indices, wantIndices);
        }
    }
}

TEST_F(TextMeshTest, GlyphAndCharacterShareOneSmoothRecord)
{
    auto layout = font->LayOutText("g");
    ASSERT_EQ(layout.glyphs.size(), 1u);
    auto byGlyph = font->DecomposeGlyph(layout.glyphs[0].glyphIndex, kTolerance);
    // Compares the pointers, not the outlines: both ways of asking must return the same record
    // object. Two nulls would be equal as well, which the next check rules out.
    EXPECT_EQ(byGlyph, font->DecomposeSmooth(U'g', kTolerance));
    EXPECT_NE(byGlyph, nullptr);
}

TEST_F(TextMeshTest, GlyphIndexPastTheFontThrowsTheLoadMessage)
{
    // The thrown type is a std::wstring, which a handler for std::exception does not catch. A zero
    // tolerance gives std::invalid_argument instead.
    EXPECT_THROW(font->DecomposeGlyph(0xFFFFFFu, kTolerance), std::wstring);
    EXPECT_THROW(font->DecomposeGlyph(1, 0.0f), std::invalid_argument);
}

// One rejected call. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct BadArguments {
    const char* name;
    std::string text;
    float tolerance, divisor, depth, creaseAngle;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from TextMeshTest.
class BadArgumentsTest : public TextMeshTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(BadArgumentsTest, ThrowAndLeaveTheVectorsAlone)
{
    const BadArguments& c = GetParam();
    // Filled beforehand, so that clearing the vectors is noticed as well as appending to them.
    std::vector<vqk::Vector3> vertices(2), normals(2);
    std::vector<unsigned int> indices = {7};
    EXPECT_THROW(font->TextTo3DSolid(c.text, c.tolerance, c.divisor, c.depth, c.creaseAngle,
                                     vertices, normals, indices),
                 std::invalid_argument);
    // The mesh call takes no depth or crease angle. It must throw only if both have their valid
    // values here, since the bad argument is then one that it does take. A NaN compares unequal
    // and so skips it too.
    const bool meshArguments = c.depth == 1.0f && c.creaseAngle == 30.0f;
    if (meshArguments) {
        EXPECT_THROW(font->TextTo3DMesh(c.text, c.tolerance, c.divisor, vertices, indices),
                     std::invalid_argument);
    }
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(normals.size(), 2u);
    EXPECT_EQ(indices, std::vector<unsigned int>{7});
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Each case spoils one argument and keeps the others valid. In NotUtf8 the bytes C0 80 are an
// overlong encoding of U+0000, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    ::testing::Values(BadArguments{"NotUtf8", "A\xC0\x80", kTolerance, kDivisor, 1, 30},
                      BadArguments{"ZeroTolerance", "A", 0, kDivisor, 1, 30},
                      BadArguments{"NegativeTolerance", "A", -1, kDivisor, 1, 30},
                      BadArguments{"NaNTolerance", "A", kNaN, kDivisor, 1, 30},
                      BadArguments{"InfiniteTolerance", "A", kInfinity, kDivisor, 1, 30},
                      BadArguments{"ZeroDivisor", "A", kTolerance, 0, 1, 30},
                      BadArguments{"NaNDivisor", "A", kTolerance, kNaN, 1, 30},
                      BadArguments{"InfiniteDivisor", "A", kTolerance, kInfinity, 1, 30},
                      BadArguments{"ZeroDepth", "A", kTolerance, kDivisor, 0, 30},
                      BadArguments{"NaNDepth", "A", kTolerance, kDivisor, kNaN, 30},
                      BadArguments{"NegativeCrease", "A", kTolerance, kDivisor, 1, -1},
                      BadArguments{"CreaseAbove180", "A", kTolerance, kDivisor, 1, 181},
                      BadArguments{"NaNCrease", "A", kTolerance, kDivisor, 1, kNaN}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return info.param.name; });

TEST(TextMesh, GlyphsWithoutOutlinesAreListedNotDropped)
{
    // A bitmap-only face: every glyph fails to decompose, and says why.
    VFontLibraryFT library;
    auto font = library.CreateFontFT(Fixture("bitmap-strikes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    VTextMesh result = font->TextTo3DMesh("AA", kTolerance, kDivisor, vertices, indices);
    EXPECT_TRUE(result.meshes.empty());
    // The same glyph twice gives two entries, one for each place in the layout.
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0].glyph, 0u);
    EXPECT_EQ(result.skipped[1].glyph, 1u);
    EXPECT_NE(result.skipped[0].reason.find("[ERROR]"), std::string::npos) << result.skipped[0].reason;
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
}

} // namespace
