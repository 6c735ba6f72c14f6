// Feeds hand-built outlines to CharTo3DMesh, CharTo3DSolid and CharTo3DSegements.
//
// Input layout (every read past the end gives 0):
//   byte 0       options: bits 0-1 divisor, bit 2 break an invariant of the
//                record (with byte 1 saying which), bit 3 vertices already in
//                the vector, bit 4 indices already in the vector
//   byte 1       which invariant to break, when bit 2 is set
//   then contours, until the input ends (at most kMaxContours):
//     header     bits 0-3: point count - 1 (1 to 16 points);
//                bits 4-5: kind (0 hole, 1 filled, 2 hole, 3 an odd value: hole)
//     per point  one mode byte, then its operands:
//                mode & 7 == 0..2  two 16-bit integers, scaled by bits 3-4 of
//                                   the mode (1, 1/1024, 4096, 1e30)
//                mode & 7 == 3      a point of a 16 x 16 grid of whole pixels
//                                   (one byte), so that contours cross and touch
//                mode & 7 == 4      the previous point again
//                mode & 7 == 5      an earlier point again (one byte: which)
//                mode & 7 == 6      one step further along the last direction
//                mode & 7 == 7      two raw 32-bit floats (NaN, infinities,
//                                   subnormals, the float limits)
// The target checks what the interface promises: the calls return; false
// leaves the vectors as they were; every index names a vertex appended by the
// call; three indices per triangle; two vertices per edge.
#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include "FuzzInput.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace Velquin;
using VelquinFuzz::InputReader;
using VelquinFuzz::Require;

namespace {

constexpr int kMaxContours = 64;

// GlyphOutline's empty constructor is for outlines that come from elsewhere
// than a face; this is such a place.
class FuzzOutline : public GlyphOutline {
public:
    FuzzOutline() = default;
};

float Scale(std::uint8_t mode)
{
    static const float scales[] = {1.0f, 1.0f / 1024.0f, 4096.0f, 1e30f};
    return scales[(mode >> 3) & 3];
}

vqk::Vector2 ReadPoint(InputReader& input, const std::vector<vqk::Vector2>& points)
{
    const std::uint8_t mode = input.Byte();
    const vqk::Vector2 previous = points.empty() ? vqk::Vector2{0.0f, 0.0f} : points.back();
    switch (mode & 7) {
    case 3: {
        const std::uint8_t cell = input.Byte();
        return {static_cast<float>((cell & 15) * 64), static_cast<float>((cell >> 4) * 64)};
    }
    case 4:
        return previous;
    case 5:
        return points.empty() ? previous : points[input.Byte() % points.size()];
    case 6: {
        if (points.size() < 2) {
            return previous;
        }
        const vqk::Vector2& before = points[points.size() - 2];
        return {previous.x + (previous.x - before.x), previous.y + (previous.y - before.y)};
    }
    case 7: {
        const float x = input.RawFloat();
        return {x, input.RawFloat()};
    }
    default: {
        const float x = static_cast<float>(input.Int16()) * Scale(mode);
        return {x, static_cast<float>(input.Int16()) * Scale(mode)};
    }
    }
}

std::shared_ptr<FuzzOutline> BuildOutline(InputReader& input)
{
    auto outline = std::make_shared<FuzzOutline>();
    for (int contour = 0; contour < kMaxContours && !input.AtEnd(); ++contour) {
        const std::uint8_t header = input.Byte();
        const int count = (header & 15) + 1;
        static const std::int32_t kinds[] = {0, 1, 0, 7};
        const auto first = static_cast<std::int32_t>(outline->points.size());
        for (int i = 0; i < count; ++i) {
            outline->points.push_back(ReadPoint(input, outline->points));
        }
        const auto last = static_cast<std::int32_t>(outline->points.size()) - 1;
        for (std::int32_t k = first; k <= last; ++k) {
            outline->edges.push_back({outline->points[k], outline->points[k == last ? first : k + 1]});
        }
        outline->contourRanges.push_back(first);
        outline->contourRanges.push_back(last);
        outline->contourKinds.push_back(kinds[(header >> 4) & 3]);
    }
    return outline;
}

// Breaks one invariant of a record loaded from a face, as a careless caller
// building its own outline might.
void BreakInvariant(FuzzOutline& outline, std::uint8_t which)
{
    switch (which % 8) {
    case 0:
        if (!outline.contourKinds.empty()) {
            outline.contourKinds.pop_back();
        }
        break;
    case 1:
        if (!outline.edges.empty()) {
            outline.edges.pop_back();
        }
        break;
    case 2:
        outline.edges.push_back({{1.0f, 2.0f}, {3.0f, 4.0f}});
        break;
    case 3:
        if (!outline.contourRanges.empty()) {
            outline.contourRanges.back() += 1000;
        }
        break;
    case 4:
        if (!outline.contourRanges.empty()) {
            outline.contourRanges.front() = -5;
        }
        break;
    case 5:
        if (outline.contourRanges.size() >= 2) {
            std::swap(outline.contourRanges[0], outline.contourRanges[1]);
        }
        break;
    case 6:
        outline.contourRanges.push_back(0);
        break;
    default:
        outline.points.push_back({5.0f, 5.0f});
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputReader input(data, size);
    const std::uint8_t options = input.Byte();
    const std::uint8_t broken = input.Byte();
    static const float divisors[] = {64.0f, 1.0f, 1.0f / 64.0f, 3e38f};
    const float divisor = divisors[options & 3];

    std::shared_ptr<FuzzOutline> outline = BuildOutline(input);
    if (options & 4) {
        BreakInvariant(*outline, broken);
    }
    const auto character = std::make_shared<VFontChar>(outline);

    std::vector<vqk::Vector3> vertices;
    if (options & 8) {
        vertices.assign(5, vqk::Vector3{1.0f, 2.0f, 3.0f});
    }
    std::vector<unsigned int> indices;
    if (options & 16) {
        indices.assign(7, 12345u);
    }
    const std::size_t verticesBefore = vertices.size();
    const std::vector<unsigned int> indicesBefore = indices;

    if (VFontFT::CharTo3DMesh(character, divisor, vertices, indices)) {
        const std::size_t appended = vertices.size() - verticesBefore;
        Require(vertices.size() >= verticesBefore, "mesh removed vertices");
        Require(indices.size() % 3 == 0, "mesh index count is not a multiple of three");
        for (unsigned int index : indices) {
            Require(index < appended, "mesh index names no vertex appended by the call");
        }
    } else {
        Require(vertices.size() == verticesBefore, "false mesh result changed the vertices");
        Require(indices == indicesBefore, "false mesh result changed the indices");
    }

    // The solid: one normal per vertex, indices within the call's vertices,
    // nothing touched on failure. Bits 5-6 pick the crease angle.
    static const float creaseAngles[] = {30.0f, 0.0f, 180.0f, 90.0f};
    vertices.resize(verticesBefore);
    indices = indicesBefore;
    std::vector<vqk::Vector3> normals(verticesBefore, vqk::Vector3{0.0f, 0.0f, 1.0f});
    if (VFontFT::CharTo3DSolid(character, divisor, 2.0f, creaseAngles[(options >> 5) & 3], vertices,
                               normals, indices)) {
        const std::size_t appended = vertices.size() - verticesBefore;
        Require(normals.size() == vertices.size(), "solid appended normals and vertices unequally");
        Require(indices.size() % 3 == 0, "solid index count is not a multiple of three");
        for (unsigned int index : indices) {
            Require(index < appended, "solid index names no vertex appended by the call");
        }
        // Closed: by positions, every edge run along as often each way.
        std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            for (int c = 0; c < 3; ++c) {
                const vqk::Vector3& a = vertices[verticesBefore + indices[t + c]];
                const vqk::Vector3& b = vertices[verticesBefore + indices[t + (c + 1) % 3]];
                if (a == b) continue;
                ++edges[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
                --edges[{{b.x, b.y, b.z}, {a.x, a.y, a.z}}];
            }
        }
        for (const auto& edge : edges) Require(edge.second == 0, "solid is not closed");
    } else {
        Require(vertices.size() == verticesBefore && normals.size() == verticesBefore,
                "false solid result changed the vertices or normals");
        Require(indices == indicesBefore, "false solid result changed the indices");
    }

    vertices.resize(verticesBefore);
    if (VFontFT::CharTo3DSegements(character, divisor, vertices)) {
        Require((vertices.size() - verticesBefore) % 2 == 0, "segments appended an odd vertex count");
        if (!(options & 4)) {
            Require(vertices.size() - verticesBefore == 2 * outline->edges.size(),
                    "segments did not append two vertices per edge");
        }
    } else {
        Require(vertices.size() == verticesBefore, "false segments result changed the vertices");
    }
    return 0;
}
