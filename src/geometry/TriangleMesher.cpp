#include "geometry/TriangleMesher.h"

#include <cstdlib>

// triangle.h declares its interface with C linkage only inside its own
// __cplusplus guard; its REAL, VOID and INT_PTR macros stay inside this file.
#include <triangle.h>

namespace Velquin {
namespace {

// Releases, with the C runtime's free, the arrays that the triangulator
// allocated in its output record. holelist and regionlist are not among them:
// the triangulator copies the input's pointers there, and the input owns them.
class TriangulatorOutputArrays {
public:
    explicit TriangulatorOutputArrays(triangulateio& record) : record_(record) {}
    TriangulatorOutputArrays(const TriangulatorOutputArrays&) = delete;
    TriangulatorOutputArrays& operator=(const TriangulatorOutputArrays&) = delete;
    ~TriangulatorOutputArrays()
    {
        std::free(record_.pointlist);
        std::free(record_.pointattributelist);
        std::free(record_.pointmarkerlist);
        std::free(record_.trianglelist);
        std::free(record_.triangleattributelist);
        std::free(record_.neighborlist);
        std::free(record_.segmentlist);
        std::free(record_.segmentmarkerlist);
        std::free(record_.edgelist);
        std::free(record_.edgemarkerlist);
        std::free(record_.normlist);
    }

private:
    triangulateio& record_;
};

} // namespace

void RunTriangulator(const TriangulationInput& input, TriangulationOutput& output)
{
    output.triangles.clear();
    output.addedPoints.clear();

    // The triangulator only reads its input arrays; its interface is not
    // const-qualified.
    triangulateio in{};
    in.pointlist = const_cast<double*>(input.coordinates.data());
    in.pointmarkerlist = const_cast<int*>(input.pointMarkers.data());
    in.numberofpoints = input.PointCount();
    in.segmentlist = const_cast<int*>(input.segments.data());
    in.segmentmarkerlist = const_cast<int*>(input.segmentMarkers.data());
    in.numberofsegments = static_cast<int>(input.segmentMarkers.size());
    in.holelist = input.holes.empty() ? nullptr : const_cast<double*>(input.holes.data());
    in.numberofholes = static_cast<int>(input.holes.size() / 2);

    triangulateio out{};
    TriangulatorOutputArrays release(out);
    char switches[] = "pzQ";
    triangulate(switches, &in, &out, nullptr);

    if (out.trianglelist != nullptr && out.numberoftriangles > 0) {
        output.triangles.assign(out.trianglelist, out.trianglelist + 3 * out.numberoftriangles);
    }
    if (out.pointlist != nullptr && out.numberofpoints > in.numberofpoints) {
        output.addedPoints.assign(out.pointlist + 2 * in.numberofpoints,
                                  out.pointlist + 2 * out.numberofpoints);
    }
}

} // namespace Velquin
