// The sides' vertices: around each point, its triangles fall into groups
// that meet across gentle joints (a turn below the crease angle between
// neighbours that share an edge through the point) on one side of the
// ring's seam; each group is one vertex, with the area-weighted average of
// its triangles' normals (the slivers that a band's triangulation leaves
// along a ring then count for little).

#include "solid/Bevel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Velquin {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Direction {
    double x = 0.0, y = 0.0, z = 0.0;
};

Direction Between(const vqk::Vector3& from, const vqk::Vector3& to)
{
    return {double(to.x) - from.x, double(to.y) - from.y, double(to.z) - from.z};
}

double Dot(const Direction& a, const Direction& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Direction Cross(const Direction& a, const Direction& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Direction& a) { return std::sqrt(Dot(a, a)); }

std::uint32_t Root(std::vector<std::uint32_t>& parent, std::uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Room for more elements at the end of a record that may be appended to
// many times (a text's glyphs): grown at least twofold where it grows.
template <typename T>
void GrowFor(std::vector<T>& values, std::size_t more)
{
    if (values.capacity() - values.size() < more) {
        values.reserve(std::max(values.size() + more, 2 * values.capacity()));
    }
}

} // namespace

void EmitSides(const SideSurface& surface, float creaseAngle, VSolidMesh& mesh)
{
    const std::vector<vqk::Vector3>& p = surface.positions;
    const std::size_t triangleCount = surface.triangles.size() / 3;
    const std::size_t pointCount = p.size();

    // The points that make vertices of their own: those of a triangle that
    // mirrors none. The rest take the mirrored vertices of the points they
    // mirror.
    const bool mirrors = !surface.mirrorOf.empty();
    std::vector<std::uint8_t> own(pointCount, mirrors ? 0 : 1);
    for (std::size_t t = 0; mirrors && t < triangleCount; ++t) {
        if (surface.mirrorOf[t] != SideSurface::kNoMirror) continue;
        own[surface.triangles[3 * t]] = own[surface.triangles[3 * t + 1]] =
            own[surface.triangles[3 * t + 2]] = 1;
    }

    // Unit normals, and twice each triangle's area, where such a point
    // needs them.
    std::vector<Direction> normal(triangleCount);
    std::vector<double> area(triangleCount);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const std::uint32_t* corner = &surface.triangles[3 * t];
        if ((own[corner[0]] | own[corner[1]] | own[corner[2]]) == 0) continue;
        const Direction face = Cross(Between(p[corner[0]], p[corner[1]]), Between(p[corner[0]], p[corner[2]]));
        const double length = Length(face);
        normal[t] = length > 0.0 ? Direction{face.x / length, face.y / length, face.z / length} : Direction{};
        area[t] = length;
    }

    // The corners at each such point: cornersAt[begin[v] .. begin[v + 1]).
    std::vector<std::uint32_t> begin(pointCount + 1, 0);
    for (const std::uint32_t v : surface.triangles) begin[v + 1] += own[v];
    std::partial_sum(begin.begin(), begin.end(), begin.begin());
    std::vector<std::uint32_t> cornersAt(begin.back());
    {
        std::vector<std::uint32_t> fill(begin.begin(), begin.end() - 1);
        for (std::uint32_t i = 0; i < surface.triangles.size(); ++i) {
            const std::uint32_t v = surface.triangles[i];
            if (own[v] != 0) cornersAt[fill[v]++] = i;
        }
    }

    // Each corner's two neighbours around its point: ahead its triangle's
    // next vertex, behind its previous one. The triangle across the edge
    // ahead of a corner is the one whose edge behind runs to the same
    // vertex.
    auto aheadOf = [&](std::uint32_t corner) {
        return surface.triangles[corner % 3 == 2 ? corner - 2 : corner + 1];
    };
    auto behindOf = [&](std::uint32_t corner) {
        return surface.triangles[corner % 3 == 0 ? corner + 2 : corner - 1];
    };

    const double creaseCosine = std::cos(static_cast<double>(creaseAngle) * kPi / 180.0);
    const double halfCreaseCosine = std::cos(static_cast<double>(creaseAngle) * kPi / 360.0);
    const auto firstVertex = static_cast<unsigned int>(mesh.positions.size());
    std::vector<unsigned int> vertexOf(surface.triangles.size());
    std::vector<std::uint32_t> parent, ahead, behind, group, triangleAt;
    std::vector<std::uint8_t> afterSeam;
    std::vector<Direction> sums;
    // At most one vertex per corner.
    GrowFor(mesh.positions, surface.triangles.size());
    GrowFor(mesh.normals, surface.triangles.size());
    GrowFor(mesh.texCoords, surface.triangles.size());
    unsigned int next = firstVertex;
    for (std::size_t v = 0; v < pointCount; ++v) {
        const std::uint32_t first = begin[v];
        const std::uint32_t count = begin[v + 1] - first;
        if (count == 0) continue;
        const std::uint32_t* corners = &cornersAt[first];
        const bool seam = surface.seamLength[v] >= 0.0f;
        // Where every normal lies within half the crease angle of their
        // mean, any two lie within the crease angle of each other: the
        // point's triangles (a fan around it) make one group.
        if (!seam) {
            Direction mean;
            for (std::uint32_t i = 0; i < count; ++i) {
                const Direction& n = normal[corners[i] / 3];
                mean = {mean.x + n.x, mean.y + n.y, mean.z + n.z};
            }
            const double meanLength = Length(mean);
            bool gentle = meanLength > 0.0;
            for (std::uint32_t i = 0; i < count && gentle; ++i) {
                gentle = Dot(normal[corners[i] / 3], mean) > halfCreaseCosine * meanLength;
            }
            if (gentle) {
                Direction sum;
                for (std::uint32_t i = 0; i < count; ++i) {
                    const Direction& n = normal[corners[i] / 3];
                    const double w = area[corners[i] / 3];
                    sum = {sum.x + w * n.x, sum.y + w * n.y, sum.z + w * n.z};
                }
                const double length = Length(sum);
                const unsigned int vertex = next++;
                mesh.positions.push_back(p[v]);
                mesh.normals.emplace_back(static_cast<float>(sum.x / length),
                                          static_cast<float>(sum.y / length),
                                          static_cast<float>(sum.z / length));
                mesh.texCoords.emplace_back(surface.u[v], p[v].z);
                for (std::uint32_t i = 0; i < count; ++i) vertexOf[corners[i]] = vertex;
                continue;
            }
        }
        if (count > parent.size()) {
            parent.resize(count), ahead.resize(count), behind.resize(count), group.resize(count);
            triangleAt.resize(count), afterSeam.resize(count), sums.resize(count);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            ahead[i] = aheadOf(corners[i]);
            behind[i] = behindOf(corners[i]);
            triangleAt[i] = corners[i] / 3;
            parent[i] = i;
            afterSeam[i] = 1;
            sums[i] = Direction{};
            group[i] = 0xFFFFFFFFu;
        }
        // Where the point is its path's first, which side of it each
        // triangle lies on, along the path.
        if (seam) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t* c = &surface.triangles[3 * triangleAt[i]];
                const double cx = (double(p[c[0]].x) + p[c[1]].x + p[c[2]].x) / 3.0 - p[v].x;
                const double cy = (double(p[c[0]].y) + p[c[1]].y + p[c[2]].y) / 3.0 - p[v].y;
                afterSeam[i] = cx * surface.seamDirection[2 * v] + cy * surface.seamDirection[2 * v + 1] >= 0.0;
            }
        }
        // (A corner's own behind is never its ahead: a triangle's corners
        // are three points.)
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t across = ahead[i];
            for (std::uint32_t j = 0; j < count; ++j) {
                if (behind[j] != across || afterSeam[i] != afterSeam[j]) continue;
                if (Dot(normal[triangleAt[i]], normal[triangleAt[j]]) > creaseCosine) {
                    parent[Root(parent, i)] = Root(parent, j);
                }
            }
        }
        // One vertex per group, its normal the area-weighted sum of its
        // triangles'.
        for (std::uint32_t i = 0; i < count; ++i) {
            parent[i] = Root(parent, i);
            const Direction& n = normal[triangleAt[i]];
            const double w = area[triangleAt[i]];
            Direction& sum = sums[parent[i]];
            sum = {sum.x + w * n.x, sum.y + w * n.y, sum.z + w * n.z};
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t root = parent[i];
            if (group[root] == 0xFFFFFFFFu) {
                const unsigned int vertex = next++;
                group[root] = vertex;
                Direction sum = sums[root];
                double length = Length(sum);
                if (!(length > 0.0)) {
                    sum = normal[triangleAt[i]];
                    length = std::max(Length(sum), 1e-300);
                }
                mesh.positions.push_back(p[v]);
                mesh.normals.emplace_back(static_cast<float>(sum.x / length),
                                          static_cast<float>(sum.y / length),
                                          static_cast<float>(sum.z / length));
                const float u = seam && afterSeam[i] == 0 ? surface.seamLength[v] : surface.u[v];
                mesh.texCoords.emplace_back(u, p[v].z);
            }
            vertexOf[corners[i]] = group[root];
        }
    }
    // A mirrored point's corners take the vertices of the corners they
    // mirror, mirrored: the same groups, each normal turned over in z.
    std::vector<unsigned int> mirrorVertex(next - firstVertex, 0xFFFFFFFFu);
    constexpr std::uint32_t kMirroredCorner[3] = {0, 2, 1};
    for (std::size_t t = 0; mirrors && t < triangleCount; ++t) {
        if (surface.mirrorOf[t] == SideSurface::kNoMirror) continue;
        for (std::uint32_t k = 0; k < 3; ++k) {
            const auto corner = static_cast<std::uint32_t>(3 * t + k);
            const std::uint32_t v = surface.triangles[corner];
            if (own[v] != 0) continue; // made with the point's own vertices
            const std::uint32_t source = 3 * surface.mirrorOf[t] + kMirroredCorner[k];
            unsigned int& vertex = mirrorVertex[vertexOf[source] - firstVertex];
            if (vertex == 0xFFFFFFFFu) {
                const vqk::Vector3 normal = mesh.normals[vertexOf[source]];
                const float u = mesh.texCoords[vertexOf[source]].x;
                vertex = next++;
                mesh.positions.push_back(p[v]);
                mesh.normals.emplace_back(normal.x, normal.y, -normal.z);
                mesh.texCoords.emplace_back(u, p[v].z);
            }
            vertexOf[corner] = vertex;
        }
    }
    mesh.sideIndices.insert(mesh.sideIndices.end(), vertexOf.begin(), vertexOf.end());
}

} // namespace Velquin
