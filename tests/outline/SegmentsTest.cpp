// CharTo3DSegements: two vertices per outline edge, start then end.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "MeshTestSupport.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velquin;
using VelquinTest::HandOutline;

namespace {

TEST(Segments, NullRecordLeavesTheVector)
{
    // The vector starts with one vertex so that clearing it would be noticed as well as appending
    // to it.
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    EXPECT_FALSE(VFontFT::CharTo3DSegements(nullptr, 64.0f, vertices));
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{1, 2, 3}}));
}

TEST(Segments, RecordWithoutOutlineOrPointsLeavesTheVector)
{
    std::vector<vqk::Vector3> vertices{{1, 2, 3}};
    // Two kinds of empty input: a record whose outline pointer is null, and one whose outline
    // exists but has no points. Both return false rather than throw.
    EXPECT_FALSE(VFontFT::CharTo3DSegements(std::make_shared<VFontChar>(std::shared_ptr<GlyphOutline>()), 64.0f, vertices));
    EXPECT_FALSE(VFontFT::CharTo3DSegements(HandOutline().Record(), 64.0f, vertices));
    EXPECT_EQ(vertices.size(), 1u);
}

TEST(Segments, SquareGivesEightVerticesInPixels)
{
    const auto record = HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}).Record();
    std::vector<vqk::Vector3> vertices;
    ASSERT_TRUE(VFontFT::CharTo3DSegements(record, 64.0f, vertices));
    // The second argument divides the coordinates, so 64 becomes 1. Each corner appears twice, as
    // the end of one edge and as the start of the next, and z is 0 throughout.
    EXPECT_EQ(vertices, (std::vector<vqk::Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                                   {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
}

TEST(Segments, AppendsAfterExistingVertices)
{
    // The square has four edges and the triangular hole three, which gives the seven edges counted
    // below.
    const auto record = HandOutline().Contour(1, {0, 0, 64, 0, 64, 64, 0, 64}).Contour(0, {16, 16, 16, 48, 48, 48}).Record();
    const std::vector<vqk::Vector3> existing{{7, 7, 7}, {8, 8, 8}, {9, 9, 9}};
    std::vector<vqk::Vector3> vertices = existing;
    // A divisor of 1 leaves the coordinates in outline units.
    ASSERT_TRUE(VFontFT::CharTo3DSegements(record, 1.0f, vertices));
    ASSERT_EQ(vertices.size(), 3u + 2u * 7u);
    EXPECT_EQ(std::vector<vqk::Vector3>(vertices.begin(), vertices.begin() + 3), existing);
    // The hole's closing edge runs from its last point back to its first.
    EXPECT_EQ(vertices[3 + 12], vqk::Vector3(48, 48, 0));
    // The closing edge is edge 6, so its vertices lie at 2 * 6 = 12 and 13, after the three that
    // were there before.
    EXPECT_EQ(vertices[3 + 13], vqk::Vector3(16, 16, 0));
}

TEST(Segments, OnePointContourGivesAZeroLengthSegment)
{
    const auto record = HandOutline().Contour(1, {0, 0, 64, 0, 64, 64}).Contour(0, {32, 16}).Record();
    std::vector<vqk::Vector3> vertices;
    ASSERT_TRUE(VFontFT::CharTo3DSegements(record, 16.0f, vertices));
    // Three edges of the triangle and one of the single point make four edges, two vertices each.
    // The single point is edge 3 and so has vertices 6 and 7: (32 / 16, 16 / 16) is (2, 1).
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices[6], vqk::Vector3(2, 1, 0));
    EXPECT_EQ(vertices[7], vqk::Vector3(2, 1, 0));
}

TEST(Segments, RealGlyphSegmentsJoinIntoClosedRings)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    const std::shared_ptr<VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_TRUE(font);
    const std::shared_ptr<VFontChar> record = font->Decompose(L'o');
    ASSERT_TRUE(record);
    const GlyphOutline& outline = *record->outline;
    std::vector<vqk::Vector3> vertices;
    ASSERT_TRUE(VFontFT::CharTo3DSegements(record, 64.0f, vertices));
    ASSERT_EQ(vertices.size(), 2 * outline.edges.size());
    // The letter o has two contours, its outer ring and its counter, with a first and last index
    // for each.
    ASSERT_EQ(outline.contourRanges.size(), 4u);
    for (std::size_t c = 0; c < outline.contourRanges.size(); c += 2) {
        const auto first = static_cast<std::size_t>(outline.contourRanges[c]);
        const auto last = static_cast<std::size_t>(outline.contourRanges[c + 1]);
        for (std::size_t k = first; k <= last; ++k) {
            const std::size_t next = k == last ? first : k + 1;
            // Edge k has its start at 2 * k and its end at 2 * k + 1. The end must equal the start
            // of the next edge, and for the last edge that of the first edge in the same contour.
            EXPECT_EQ(vertices[2 * k + 1], vertices[2 * next]) << "edge " << k;
            // Dividing by 64, a power of two, loses no float precision here, so exact equality can
            // be asked for.
            EXPECT_EQ(vertices[2 * k], vqk::Vector3(outline.points[k].x / 64.0f, outline.points[k].y / 64.0f, 0));
        }
    }
}

} // namespace
