// CharTo3DSolid with a bevel: the front face inside the innermost ring at
// z = 0, each band between two rings at the heights of its rings, walls
// along ring 0, and the back half the front half mirrored. Every band and
// the face cover disjoint parts of the filled region, so each half is a
// height field over it and cannot cross itself.

#include "solid/Bevel.h"

#include <velquin/VFontFT.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velquin {

const char* SolidStyleProblem(float divisor, const VSolidStyle& style)
{
    if (divisor == 0.0f || !std::isfinite(divisor)) return "divisor must be finite and not 0";
    if (!std::isfinite(style.depth) || !(style.depth > 0.0f)) return "depth must be finite and above 0";
    if (!std::isfinite(style.bevelWidth) || style.bevelWidth < 0.0f) {
        return "bevel width must be finite and not below 0";
    }
    if (!std::isfinite(style.bevelDepth) || style.bevelDepth < 0.0f) {
        return "bevel depth must be finite and not below 0";
    }
    if (2.0 * static_cast<double>(style.bevelDepth) > static_cast<double>(style.depth)) {
        return "twice the bevel depth must not exceed the depth";
    }
    if (style.bevelSegments < 1 || style.bevelSegments > 64) return "bevel segments must be 1 to 64";
    if (!(style.creaseAngle >= 0.0f && style.creaseAngle <= 180.0f)) {
        return "crease angle must be between 0 and 180 degrees";
    }
    return nullptr;
}

namespace {

// The unbevelled solid into the record: its caps are the faces, its walls
// the sides. Texture u along a wall is the distance from the first corner of
// its loop; a loop whose first corner is gentle shares that corner's
// vertices with its last quad, which then runs its u back to 0 there.
bool AppendUnbevelled(const std::shared_ptr<VFontChar>& character, float divisor, const VSolidStyle& style,
                      VSolidMesh& mesh)
{
    std::vector<vqk::Vector3> vertices, normals;
    std::vector<unsigned int> indices;
    std::size_t capIndexCount = 0;
    if (!BuildPlainSolid(character, divisor, style.depth, style.creaseAngle, vertices, normals, indices,
                         capIndexCount)) {
        return false;
    }
    std::vector<vqk::Vector2> texCoords(vertices.size());
    std::vector<std::uint8_t> known(vertices.size(), 0);
    for (std::size_t i = 0; i < capIndexCount; ++i) {
        const vqk::Vector3& p = vertices[indices[i]];
        texCoords[indices[i]] = vqk::Vector2(p.x, p.y);
        known[indices[i]] = 1;
    }
    // Each wall quad: end top, start top, start bottom, end top, start
    // bottom, end bottom; loop after loop.
    unsigned int previousEnd = 0;
    bool first = true;
    for (std::size_t q = capIndexCount; q + 5 < indices.size(); q += 6) {
        const unsigned int endTop = indices[q], startTop = indices[q + 1];
        const unsigned int startBottom = indices[q + 2], endBottom = indices[q + 5];
        if (known[startTop] == 0) {
            const bool continues = !first && vertices[startTop].x == vertices[previousEnd].x &&
                                   vertices[startTop].y == vertices[previousEnd].y;
            const float u = continues ? texCoords[previousEnd].x : 0.0f;
            texCoords[startTop] = vqk::Vector2(u, vertices[startTop].z);
            texCoords[startBottom] = vqk::Vector2(u, vertices[startBottom].z);
            known[startTop] = known[startBottom] = 1;
        }
        if (known[endTop] == 0) {
            const double dx = double(vertices[endTop].x) - vertices[startTop].x;
            const double dy = double(vertices[endTop].y) - vertices[startTop].y;
            const auto u = static_cast<float>(texCoords[startTop].x + std::sqrt(dx * dx + dy * dy));
            texCoords[endTop] = vqk::Vector2(u, vertices[endTop].z);
            texCoords[endBottom] = vqk::Vector2(u, vertices[endBottom].z);
            known[endTop] = known[endBottom] = 1;
        }
        previousEnd = endTop;
        first = false;
    }
    const auto base = static_cast<unsigned int>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), vertices.begin(), vertices.end());
    mesh.normals.insert(mesh.normals.end(), normals.begin(), normals.end());
    mesh.texCoords.insert(mesh.texCoords.end(), texCoords.begin(), texCoords.end());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        (i < capIndexCount ? mesh.faceIndices : mesh.sideIndices).push_back(base + indices[i]);
    }
    return true;
}

// The rings' triangulations: per band between kept rings r and r + 1, then
// the face inside the last ring. A band is stitched where its rings pair
// up, else triangulated with its two rings alone (and the face with it,
// where its inner ring is the last); the face, where no band brought it,
// is the last ring's own triangulation. Where that fails, band by band
// through the mesh's pipeline; where two rings cross after all (the grid
// could not keep them apart), the inner one goes (the outer one where the
// inner is the last) and the bands are made again.
// The lengths of a record's vectors, to cut it back to them.
struct MeshSizes {
    explicit MeshSizes(const VSolidMesh& mesh)
        : positions(mesh.positions.size()), normals(mesh.normals.size()), texCoords(mesh.texCoords.size()),
          faceIndices(mesh.faceIndices.size()), sideIndices(mesh.sideIndices.size())
    {
    }
    void Restore(VSolidMesh& mesh) const
    {
        mesh.positions.resize(positions);
        mesh.normals.resize(normals);
        mesh.texCoords.resize(texCoords);
        mesh.faceIndices.resize(faceIndices);
        mesh.sideIndices.resize(sideIndices);
    }
    std::size_t positions, normals, texCoords, faceIndices, sideIndices;
};

bool TriangulateRings(BevelRings& rings, std::vector<std::vector<RingPoint>>& bands, std::vector<RingPoint>& face)
{
    {
        const std::size_t ringCount = rings.rings.size();
        bands.assign(ringCount - 1, {});
        face.clear();
        // An empty last ring: the bevel ends in a flat strip, with no face.
        bool faceMade = rings.rings.back().PathCount() == 0;
        bool made = true;
        std::vector<std::vector<RingPoint>> pair;
        std::vector<RingPoint> inside;
        for (std::size_t r = 0; r + 1 < ringCount && made; ++r) {
            if (StitchBand(rings.rings[r], rings.rings[r + 1], bands[r])) continue;
            made = TriangulateRingRange(rings, r, 2, pair, inside);
            if (made) {
                bands[r] = std::move(pair.front());
                if (r + 2 == ringCount && !faceMade) {
                    face = std::move(inside);
                    faceMade = true;
                }
            }
        }
        if (made && !faceMade) {
            made = TriangulateRingRange(rings, ringCount - 1, 1, pair, face);
        }
        if (made) {
            return true;
        }
    }
    for (;;) {
        bands.assign(rings.rings.size() - 1, {});
        face.clear();
        std::size_t crossing = 0;
        for (std::size_t r = 0; r + 1 < rings.rings.size() && crossing == 0; ++r) {
            if (!TriangulateBand(rings.rings[r], &rings.rings[r + 1], rings.gridPerUnit, bands[r])) {
                crossing = r + 2 < rings.rings.size() || r == 0 ? r + 1 : r;
            }
        }
        if (crossing == 0) {
            TriangulateBand(rings.rings.back(), nullptr, rings.gridPerUnit, face);
            return true;
        }
        rings.rings.erase(rings.rings.begin() + static_cast<std::ptrdiff_t>(crossing));
        rings.steps.erase(rings.steps.begin() + static_cast<std::ptrdiff_t>(crossing));
        if (rings.rings.size() == 1) {
            return false;
        }
    }
}

// Appends the faces, the bands and the walls to solid: the rings' points
// in output units (ring r's from ringFirst[r]), the bands' and the face's
// triangles as TriangulateRings gave them.
void WriteBevelledSolid(const BevelRings& rings, const std::vector<std::vector<RingPoint>>& bands,
                        const std::vector<RingPoint>& face, const std::vector<std::size_t>& ringFirst,
                        const std::vector<vqk::Vector2>& planar, const VSolidStyle& style, VSolidMesh& solid)
{
    const std::size_t ringCount = rings.rings.size();
    const std::size_t pointCount = ringFirst[ringCount];
    // Faces: front at z = 0, back at z = -depth turned over.
    {
        const auto lastRing = ringFirst[ringCount - 1];
        const bool lastIsInnermost = rings.steps.back() == style.bevelSegments;
        std::vector<unsigned int> frontOf(pointCount - lastRing, 0xFFFFFFFFu);
        for (std::size_t c = 0; lastIsInnermost && c < face.size(); ++c) {
            unsigned int& vertex = frontOf[face[c].point];
            if (vertex == 0xFFFFFFFFu) {
                const vqk::Vector2& q = planar[lastRing + face[c].point];
                vertex = static_cast<unsigned int>(solid.positions.size());
                solid.positions.emplace_back(q.x, q.y, 0.0f);
                solid.positions.emplace_back(q.x, q.y, -style.depth);
                solid.normals.emplace_back(0.0f, 0.0f, 1.0f);
                solid.normals.emplace_back(0.0f, 0.0f, -1.0f);
                solid.texCoords.push_back(q);
                solid.texCoords.push_back(q);
            }
        }
        if (lastIsInnermost) {
            for (std::size_t c = 0; c < face.size(); ++c) solid.faceIndices.push_back(frontOf[face[c].point]);
            for (std::size_t c = 0; c + 2 < face.size(); c += 3) {
                solid.faceIndices.push_back(frontOf[face[c].point] + 1);
                solid.faceIndices.push_back(frontOf[face[c + 2].point] + 1);
                solid.faceIndices.push_back(frontOf[face[c + 1].point] + 1);
            }
        }
    }

    // Sides: each ring's points at their front height, then at their back
    // height, ring after ring.
    SideSurface sides;
    sides.positions.resize(2 * pointCount);
    sides.u.resize(2 * pointCount);
    sides.seamLength.assign(2 * pointCount, -1.0f);
    sides.seamDirection.assign(4 * pointCount, 0.0f);
    auto sidePoint = [&](std::size_t r, std::uint32_t point, int half) {
        return static_cast<std::uint32_t>(2 * ringFirst[r] + half * rings.rings[r].PointCount() + point);
    };
    for (std::size_t r = 0; r < ringCount; ++r) {
        const GridPaths& ring = rings.rings[r];
        const double fall = style.bevelDepth * (1.0 - ProfileRise(rings.steps[r], style.bevelSegments));
        const float heights[2] = {static_cast<float>(-fall), static_cast<float>(-double(style.depth) + fall)};
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            const std::uint32_t begin = ring.begin[p], end = ring.begin[p + 1];
            double along = 0.0;
            for (std::uint32_t i = begin; i < end; ++i) {
                const vqk::Vector2& q = planar[ringFirst[r] + i];
                if (i > begin) {
                    const vqk::Vector2& before = planar[ringFirst[r] + i - 1];
                    const double dx = double(q.x) - before.x, dy = double(q.y) - before.y;
                    along += std::sqrt(dx * dx + dy * dy);
                }
                for (int half = 0; half < 2; ++half) {
                    const std::uint32_t s = sidePoint(r, i, half);
                    sides.positions[s] = vqk::Vector3(q.x, q.y, heights[half]);
                    sides.u[s] = static_cast<float>(along);
                }
            }
            const vqk::Vector2& firstPoint = planar[ringFirst[r] + begin];
            const vqk::Vector2& lastPoint = planar[ringFirst[r] + end - 1];
            const vqk::Vector2& secondPoint = planar[ringFirst[r] + begin + 1];
            const double length = along + std::hypot(double(firstPoint.x) - lastPoint.x,
                                                      double(firstPoint.y) - lastPoint.y);
            for (int half = 0; half < 2; ++half) {
                const std::uint32_t s = sidePoint(r, begin, half);
                sides.seamLength[s] = static_cast<float>(length);
                sides.seamDirection[2 * s] = secondPoint.x - lastPoint.x;
                sides.seamDirection[2 * s + 1] = secondPoint.y - lastPoint.y;
            }
        }
    }
    {
        std::size_t cornerCount = 0;
        for (const std::vector<RingPoint>& band : bands) cornerCount += 2 * band.size();
        sides.triangles.resize(cornerCount);
        sides.mirrorOf.assign(cornerCount / 3, SideSurface::kNoMirror);
    }
    {
        std::uint32_t* corner = sides.triangles.data();
        for (std::size_t r = 0; r + 1 < ringCount; ++r) {
            const std::vector<RingPoint>& band = bands[r];
            const auto firstFront = static_cast<std::uint32_t>((corner - sides.triangles.data()) / 3);
            for (const RingPoint& c : band) *corner++ = sidePoint(r + c.ring, c.point, 0);
            for (std::size_t c = 0; c + 2 < band.size(); c += 3) {
                sides.mirrorOf[(corner - sides.triangles.data()) / 3] =
                    firstFront + static_cast<std::uint32_t>(c / 3);
                *corner++ = sidePoint(r + band[c].ring, band[c].point, 1);
                *corner++ = sidePoint(r + band[c + 2].ring, band[c + 2].point, 1);
                *corner++ = sidePoint(r + band[c + 1].ring, band[c + 1].point, 1);
            }
        }
    }
    // Walls along ring 0, from its front height down to its back height;
    // none where the two bevels meet there.
    if (sides.positions[sidePoint(0, 0, 0)].z != sides.positions[sidePoint(0, 0, 1)].z) {
        const GridPaths& ring = rings.rings.front();
        sides.triangles.reserve(sides.triangles.size() + 6 * ring.PointCount());
        for (std::size_t p = 0; p < ring.PathCount(); ++p) {
            for (std::uint32_t a = ring.begin[p]; a < ring.begin[p + 1]; ++a) {
                const std::uint32_t b = a + 1 == ring.begin[p + 1] ? ring.begin[p] : a + 1;
                const std::uint32_t quad[6] = {sidePoint(0, b, 0), sidePoint(0, a, 0), sidePoint(0, a, 1),
                                               sidePoint(0, b, 0), sidePoint(0, a, 1), sidePoint(0, b, 1)};
                sides.triangles.insert(sides.triangles.end(), quad, quad + 6);
            }
        }
    }
    sides.mirrorOf.resize(sides.triangles.size() / 3, SideSurface::kNoMirror);
    EmitSides(sides, style.creaseAngle, solid);
}

} // namespace

bool VFontFT::CharTo3DSolid(const std::shared_ptr<VFontChar>& character, float divisor, const VSolidStyle& style,
                            VSolidMesh& mesh)
{
    if (!character || !character->outline || character->outline->points.empty() ||
        SolidStyleProblem(divisor, style) != nullptr) {
        return false;
    }
    if (style.bevelWidth == 0.0f || style.bevelDepth == 0.0f) {
        return AppendUnbevelled(character, divisor, style, mesh);
    }
    BevelRings rings;
    const double width = static_cast<double>(style.bevelWidth) * std::fabs(static_cast<double>(divisor));
    if (!MakeBevelRings(*character->outline, width, style.bevelSegments, rings)) {
        return false;
    }
    if (rings.rings.front().PathCount() == 0) {
        return true; // nothing to fill
    }
    std::vector<std::vector<RingPoint>> bands;
    std::vector<RingPoint> face;
    if (rings.rings.size() == 1 || !TriangulateRings(rings, bands, face)) {
        // Narrower than the grid can show: the bevel is a part of the wall.
        return AppendUnbevelled(character, divisor, style, mesh);
    }

    // The rings' points in output units, ring after ring.
    const std::size_t ringCount = rings.rings.size();
    std::vector<std::size_t> ringFirst(ringCount + 1, 0);
    for (std::size_t r = 0; r < ringCount; ++r) ringFirst[r + 1] = ringFirst[r] + rings.rings[r].PointCount();
    const std::size_t pointCount = ringFirst[ringCount];
    std::vector<vqk::Vector2> planar(pointCount);
    const double unitsPerGrid = 1.0 / rings.gridPerUnit;
    for (std::size_t r = 0; r < ringCount; ++r) {
        const GridPaths& ring = rings.rings[r];
        for (std::size_t i = 0; i < ring.PointCount(); ++i) {
            const auto x = static_cast<float>(ring.xy[2 * i] * unitsPerGrid);
            const auto y = static_cast<float>(ring.xy[2 * i + 1] * unitsPerGrid);
            planar[ringFirst[r] + i] = vqk::Vector2(x / divisor, y / divisor);
            if (!std::isfinite(planar[ringFirst[r] + i].x) || !std::isfinite(planar[ringFirst[r] + i].y)) {
                return false;
            }
        }
    }

    // The solid goes straight into the record; an allocation failing on the
    // way takes it back to what it held (CharTo3DSolid's promise).
    const MeshSizes before(mesh);
    try {
        WriteBevelledSolid(rings, bands, face, ringFirst, planar, style, mesh);
    } catch (...) {
        before.Restore(mesh);
        throw;
    }
    return true;
}

} // namespace Velquin
