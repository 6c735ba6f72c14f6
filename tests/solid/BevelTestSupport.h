#ifndef VELQUIN_TESTS_SOLID_BEVELTESTSUPPORT_H
#define VELQUIN_TESTS_SOLID_BEVELTESTSUPPORT_H

// The checks every bevelled solid must pass, measured from its triangles:
// closed by positions, unit normals, texture coordinates beside them, the
// faces at z = 0 and z = -depth, each half a height field over the filled
// region (its triangles face the viewer along z and their projected areas
// add up to the filled area) and a positive volume.

#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VSolidMesh.h>

#include "MeshTestSupport.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VelquinTest {

struct BevelCheck {
    std::string problem;            // empty when every check passed
    Velquin::VSolidMesh mesh;       // what the call appended
    double volume = 0.0;
    double frontArea = 0.0;         // of the front half's triangles seen along z
    double backArea = 0.0;
    double filledArea = 0.0;        // of the outline (non-zero winding), output units
    std::size_t edgesRunTwice = 0;  // edges run along more than once each way (where regions touch)
};

namespace BevelDetail {

using Point3 = std::array<float, 3>;

inline Point3 P3(const vqk::Vector3& v) { return {v.x, v.y, v.z}; }

} // namespace BevelDetail

// Builds the bevelled solid of the record (after one entry already in each
// vector, to see that the call appends) and checks it. filledArea < 0:
// measured from the outline.
inline BevelCheck CheckBevelledSolid(const std::shared_ptr<Velquin::VFontChar>& record, float divisor,
                                     const Velquin::VSolidStyle& style, double filledArea = -1.0)
{
    using namespace BevelDetail;
    BevelCheck check;
    std::ostringstream problem;
    Velquin::VSolidMesh mesh;
    const vqk::Vector3 sentinel(-7.0f, -7.0f, -7.0f);
    mesh.positions.push_back(sentinel);
    mesh.normals.push_back(sentinel);
    mesh.texCoords.emplace_back(-7.0f, -7.0f);
    mesh.faceIndices.push_back(0);
    mesh.sideIndices.push_back(0);
    if (!Velquin::VFontFT::CharTo3DSolid(record, divisor, style, mesh)) {
        check.problem = "CharTo3DSolid returned false";
        return check;
    }
    if (mesh.positions.front() != sentinel || mesh.faceIndices.front() != 0 || mesh.sideIndices.front() != 0) {
        check.problem = "the entries already in the record changed";
        return check;
    }
    const std::size_t count = mesh.positions.size();
    if (mesh.normals.size() != count || mesh.texCoords.size() != count || mesh.faceIndices.size() % 3 != 1 ||
        mesh.sideIndices.size() % 3 != 1) {
        problem << count << " positions, " << mesh.normals.size() << " normals, " << mesh.texCoords.size()
                << " texture coordinates, " << mesh.faceIndices.size() - 1 << " face and "
                << mesh.sideIndices.size() - 1 << " side indices";
        check.problem = problem.str();
        return check;
    }
    std::vector<unsigned int> all(mesh.faceIndices.begin() + 1, mesh.faceIndices.end());
    const std::size_t faceIndexCount = all.size();
    all.insert(all.end(), mesh.sideIndices.begin() + 1, mesh.sideIndices.end());
    for (const unsigned int index : all) {
        if (index == 0 || index >= count) {
            check.problem = "an index names no appended position";
            return check;
        }
    }
    const std::vector<vqk::Vector3>& v = mesh.positions;
    const std::vector<vqk::Vector3>& n = mesh.normals;
    for (std::size_t i = 1; i < count && problem.str().empty(); ++i) {
        const double length = std::sqrt(double(n[i].x) * n[i].x + double(n[i].y) * n[i].y + double(n[i].z) * n[i].z);
        if (!(std::fabs(length - 1.0) <= 1e-5)) {
            problem << "normal " << i << " has length " << length;
        }
        if (!(v[i].z <= 0.0f && v[i].z >= -style.depth)) {
            problem << "position " << i << " at z = " << v[i].z << ", outside the depth";
        }
    }
    const double bevelDepth = style.bevelWidth > 0.0f ? style.bevelDepth : 0.0;
    for (std::size_t i = 0; i + 2 < faceIndexCount && problem.str().empty(); i += 3) {
        const float z = v[all[i]].z;
        const float expected = z == 0.0f ? 1.0f : -1.0f;
        for (int c = 0; c < 3; ++c) {
            const unsigned int k = all[i + c];
            if (!(v[k].z == z && (z == 0.0f || z == -style.depth)) || n[k] != vqk::Vector3(0, 0, expected) ||
                mesh.texCoords[k].x != v[k].x || mesh.texCoords[k].y != v[k].y) {
                problem << "face triangle " << i / 3 << " is not a level face with normal (0, 0, +-1) and u, v = x, y";
                break;
            }
        }
    }
    for (std::size_t i = faceIndexCount; i < all.size() && problem.str().empty(); ++i) {
        if (mesh.texCoords[all[i]].y != v[all[i]].z) {
            problem << "side vertex " << all[i] << " has v " << mesh.texCoords[all[i]].y << " at z = " << v[all[i]].z;
        }
    }

    // Closed: every edge, by positions, run along as often each way, and
    // once but where regions touch.
    std::map<std::pair<Point3, Point3>, int> edges;
    for (std::size_t t = 0; t + 2 < all.size(); t += 3) {
        for (int c = 0; c < 3; ++c) {
            const Point3 a = P3(v[all[t + c]]), b = P3(v[all[t + (c + 1) % 3]]);
            if (a != b) ++edges[{a, b}];
        }
    }
    for (const auto& e : edges) {
        const auto reverse = edges.find({e.first.second, e.first.first});
        const int back = reverse == edges.end() ? 0 : reverse->second;
        if (e.second != back && problem.str().empty()) {
            const Point3& a = e.first.first;
            const Point3& b = e.first.second;
            problem << "edge (" << a[0] << ", " << a[1] << ", " << a[2] << ") -> (" << b[0] << ", " << b[1] << ", "
                    << b[2] << ") run along " << e.second << " times, back " << back << " times";
        }
        if (e.second > 1) ++check.edgesRunTwice;
    }

    // Halves: every triangle off the walls faces up on the front half and
    // down on the back one, and each half's projection adds up to the
    // filled area: together, each half covers it once.
    for (std::size_t t = 0; t + 2 < all.size(); t += 3) {
        const vqk::Vector3& a = v[all[t]];
        const vqk::Vector3& b = v[all[t + 1]];
        const vqk::Vector3& c = v[all[t + 2]];
        const double doubled = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        const double top = std::max({a.z, b.z, c.z});
        const double bottom = std::min({a.z, b.z, c.z});
        const bool front = bottom >= -bevelDepth;
        const bool back = top <= -double(style.depth) + bevelDepth;
        if (front && !back) {
            check.frontArea += doubled * 0.5;
        } else if (back && !front) {
            check.backArea -= doubled * 0.5;
        }
        if (problem.str().empty() && ((front && !back && doubled < 0.0) || (back && !front && doubled > 0.0))) {
            problem << "triangle " << t / 3 << " (" << (front ? "front" : "back") << " half) faces the wrong way along z";
        }
        if (problem.str().empty() && !front && !back && doubled != 0.0) {
            problem << "triangle " << t / 3 << " between the halves is not a wall";
        }
        const double bcx = double(b.y) * c.z - double(b.z) * c.y;
        const double bcy = double(b.z) * c.x - double(b.x) * c.z;
        const double bcz = double(b.x) * c.y - double(b.y) * c.x;
        check.volume += (a.x * bcx + a.y * bcy + a.z * bcz) / 6.0;
    }
    check.filledArea = filledArea >= 0.0 ? filledArea
                                         : NonZeroWindingArea(*record->outline) / (double(divisor) * divisor);
    const double slack = 1e-5 * check.filledArea + 1e-9;
    if (problem.str().empty() && bevelDepth > 0.0 &&
        !(std::fabs(check.frontArea - check.filledArea) <= slack &&
          std::fabs(check.backArea - check.filledArea) <= slack)) {
        problem << "front half covers " << check.frontArea << ", back half " << check.backArea << ", filled area "
                << check.filledArea;
    }
    if (problem.str().empty() && !(check.volume > 0.0)) {
        problem << "volume " << check.volume;
    }
    check.problem = problem.str();
    check.mesh = std::move(mesh);
    return check;
}

} // namespace VelquinTest

#endif
