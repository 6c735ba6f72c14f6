#ifndef VELQUIN_TESTS_GEOMETRY_SOLIDTESTSUPPORT_H
#define VELQUIN_TESTS_GEOMETRY_SOLIDTESTSUPPORT_H

// The checks every solid must pass, measured from the triangles alone:
// caps equal to CharTo3DMesh's triangles, closed by positions, outward
// normals of unit length, and a volume of the caps' area times the depth.

#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VelquinTest {

struct SolidCheck {
    std::string problem; // empty when every check passed
    std::size_t vertexCount = 0;
    std::size_t triangleCount = 0;
    std::size_t capTriangles = 0;   // per cap
    std::size_t wallTriangles = 0;
    std::size_t wallVertices = 0;
    double capArea = 0.0;           // of CharTo3DMesh's triangles, output units
    double volume = 0.0;
    double wallArea = 0.0;
    std::size_t touchingPoints = 0; // where more than one boundary edge leaves
    std::vector<vqk::Vector3> vertices; // what the call appended
    std::vector<vqk::Vector3> normals;
    std::vector<unsigned int> indices;
};

namespace SolidDetail {

using Point2 = std::pair<float, float>;
using Point3 = std::array<float, 3>;

inline Point3 P3(const vqk::Vector3& v) { return {v.x, v.y, v.z}; }

inline std::array<double, 3> Sub(const vqk::Vector3& a, const vqk::Vector3& b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}

inline std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace SolidDetail

// Builds the solid of the record (after one entry already in each vector, to
// see that the call appends and counts from its own first vertex) and checks
// it against CharTo3DMesh's mesh of the same record and divisor.
inline SolidCheck CheckSolid(const std::shared_ptr<Velquin::VFontChar>& record, float divisor,
                             float depth, float creaseAngle)
{
    using namespace SolidDetail;
    SolidCheck check;
    std::ostringstream problem;
    const vqk::Vector3 sentinel(-7.0f, -7.0f, -7.0f);
    std::vector<vqk::Vector3> vertices{sentinel};
    std::vector<vqk::Vector3> normals{sentinel};
    std::vector<unsigned int> indices{12345u};
    if (!Velquin::VFontFT::CharTo3DSolid(record, divisor, depth, creaseAngle, vertices, normals,
                                         indices)) {
        check.problem = "CharTo3DSolid returned false";
        return check;
    }
    std::vector<vqk::Vector3> meshVertices;
    std::vector<unsigned int> meshIndices;
    Velquin::VFontFT::CharTo3DMesh(record, divisor, meshVertices, meshIndices);

    if (vertices.front() != sentinel || normals.front() != sentinel) {
        check.problem = "the entries already in the vectors changed";
        return check;
    }
    check.vertices.assign(vertices.begin() + 1, vertices.end());
    check.normals.assign(normals.begin() + 1, normals.end());
    check.indices = indices;
    const std::vector<vqk::Vector3>& v = check.vertices;
    const std::vector<vqk::Vector3>& n = check.normals;
    check.vertexCount = v.size();
    check.triangleCount = indices.size() / 3;
    check.capTriangles = meshIndices.size() / 3;
    if (n.size() != v.size() || indices.size() % 3 != 0) {
        problem << v.size() << " vertices, " << n.size() << " normals, " << indices.size()
                << " indices";
        check.problem = problem.str();
        return check;
    }
    for (const unsigned int index : indices) {
        if (index >= v.size()) {
            check.problem = "an index names no appended vertex";
            return check;
        }
    }
    if (check.capTriangles == 0) {
        if (!v.empty() || !indices.empty()) check.problem = "a solid for a mesh without triangles";
        return check;
    }
    if (check.triangleCount < 2 * check.capTriangles) {
        check.problem = "fewer triangles than two caps";
        return check;
    }
    check.wallTriangles = check.triangleCount - 2 * check.capTriangles;

    // Caps: the mesh's triangles with the same positions, the back one
    // turned over at z = -depth.
    const std::size_t capIndexCount = meshIndices.size();
    for (std::size_t i = 0; i < capIndexCount && problem.str().empty(); ++i) {
        const std::size_t t = i - i % 3;
        const std::size_t turned = t + (i % 3 == 0 ? 0 : 3 - i % 3);
        const vqk::Vector3& m = meshVertices[meshIndices[i]];
        const vqk::Vector3& front = v[indices[i]];
        const vqk::Vector3& back = v[indices[capIndexCount + turned]];
        if (front != m || n[indices[i]] != vqk::Vector3(0, 0, 1)) {
            problem << "front cap triangle " << i / 3 << " differs from the mesh's";
        } else if (back != vqk::Vector3(m.x, m.y, -depth) ||
                   n[indices[capIndexCount + turned]] != vqk::Vector3(0, 0, -1)) {
            problem << "back cap triangle " << i / 3 << " differs from the mesh's turned over";
        }
    }
    for (std::size_t t = 0; t + 2 < meshIndices.size(); t += 3) {
        const auto d = Cross(Sub(meshVertices[meshIndices[t + 1]], meshVertices[meshIndices[t]]),
                             Sub(meshVertices[meshIndices[t + 2]], meshVertices[meshIndices[t]]));
        check.capArea += d[2] * 0.5;
    }

    // Walls: vertices of their own, normals of unit length, level, and on the
    // outer side of every wall triangle they belong to.
    std::set<unsigned int> capVertices(indices.begin(), indices.begin() + 2 * capIndexCount);
    std::set<unsigned int> wallVertices(indices.begin() + 2 * capIndexCount, indices.end());
    check.wallVertices = wallVertices.size();
    for (const unsigned int w : wallVertices) {
        if (capVertices.count(w) != 0 && problem.str().empty()) {
            problem << "vertex " << w << " is both on a cap and on a wall";
        }
    }
    if (capVertices.size() + wallVertices.size() != v.size() && problem.str().empty()) {
        problem << v.size() - capVertices.size() - wallVertices.size()
                << " vertices that no triangle uses";
    }
    for (std::size_t t = 2 * capIndexCount; t + 2 < indices.size() && problem.str().empty(); t += 3) {
        const vqk::Vector3& a = v[indices[t]];
        const auto face = Cross(Sub(v[indices[t + 1]], a), Sub(v[indices[t + 2]], a));
        const double faceLength = std::sqrt(face[0] * face[0] + face[1] * face[1] + face[2] * face[2]);
        check.wallArea += faceLength * 0.5;
        if (!(faceLength > 0.0)) {
            problem << "wall triangle " << (t - 2 * capIndexCount) / 3 << " has no area";
            break;
        }
        for (int corner = 0; corner < 3; ++corner) {
            const vqk::Vector3& normal = n[indices[t + corner]];
            const double length = std::sqrt(double(normal.x) * normal.x +
                                            double(normal.y) * normal.y + double(normal.z) * normal.z);
            const double along = (normal.x * face[0] + normal.y * face[1] + normal.z * face[2]) /
                                 faceLength;
            if (std::fabs(length - 1.0) > 1e-5 || normal.z != 0.0f || !(along > 0.0)) {
                problem << "wall triangle " << (t - 2 * capIndexCount) / 3 << ": normal ("
                        << normal.x << ", " << normal.y << ", " << normal.z << ") of length "
                        << length << ", " << along << " along the face's";
                break;
            }
        }
    }

    // Closed: every edge, by positions, run along as often each way; once,
    // but for the vertical edges at points where regions touch, which run as
    // often as boundary edges leave the point. A cap triangle with two
    // corners at one position (where a divisor rounds two of the mesh's
    // vertices together) runs along its third edge both ways itself and is
    // left out of the count.
    std::map<std::pair<Point3, Point3>, int> edges;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Point3 first = P3(v[indices[t]]), second = P3(v[indices[t + 1]]),
                     third = P3(v[indices[t + 2]]);
        if (first == second || second == third || third == first) continue;
        for (int c = 0; c < 3; ++c) {
            const Point3 a = P3(v[indices[t + c]]);
            const Point3 b = P3(v[indices[t + (c + 1) % 3]]);
            if (a != b) ++edges[{a, b}];
        }
    }
    std::map<std::pair<Point2, Point2>, int> meshEdges; // net count per position pair
    for (std::size_t t = 0; t + 2 < meshIndices.size(); t += 3) {
        for (int c = 0; c < 3; ++c) {
            const vqk::Vector3& a = meshVertices[meshIndices[t + c]];
            const vqk::Vector3& b = meshVertices[meshIndices[t + (c + 1) % 3]];
            const Point2 p{a.x, a.y}, q{b.x, b.y};
            if (p == q) continue; // the other two edges of such a triangle cancel
            if (p < q) ++meshEdges[{p, q}];
            else --meshEdges[{q, p}];
        }
    }
    std::map<Point2, int> leaving; // boundary edges leaving each position
    for (const auto& e : meshEdges) {
        if (e.second != 0) leaving[e.second > 0 ? e.first.first : e.first.second] += std::abs(e.second);
    }
    for (const auto& point : leaving) {
        if (point.second > 1) ++check.touchingPoints;
    }
    for (const auto& e : edges) {
        if (!problem.str().empty()) break;
        const auto reverse = edges.find({e.first.second, e.first.first});
        const int back = reverse == edges.end() ? 0 : reverse->second;
        const Point3& a = e.first.first;
        const Point3& b = e.first.second;
        const bool vertical = a[0] == b[0] && a[1] == b[1];
        const int expected = vertical ? leaving[{a[0], a[1]}] : 1;
        if (e.second != back || e.second != expected) {
            problem << "edge (" << a[0] << ", " << a[1] << ", " << a[2] << ") -> (" << b[0] << ", "
                    << b[1] << ", " << b[2] << ") run along " << e.second << " times, back "
                    << back << " times, expected " << expected;
        }
    }

    // Volume by the divergence theorem; positive only when the surface faces
    // outward.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const vqk::Vector3& a = v[indices[t]];
        const vqk::Vector3& b = v[indices[t + 1]];
        const vqk::Vector3& c = v[indices[t + 2]];
        const auto bc = Cross({double(b.x), double(b.y), double(b.z)}, {double(c.x), double(c.y), double(c.z)});
        check.volume += (a.x * bc[0] + a.y * bc[1] + a.z * bc[2]) / 6.0;
    }
    const double expectedVolume = check.capArea * static_cast<double>(depth);
    if (problem.str().empty() &&
        !(std::fabs(check.volume - expectedVolume) <= 1e-6 * std::fabs(expectedVolume) + 1e-9)) {
        problem << "volume " << check.volume << ", cap area x depth " << expectedVolume;
    }
    check.problem = problem.str();
    return check;
}

} // namespace VelquinTest

#endif
