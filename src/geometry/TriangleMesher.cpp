#include "geometry/TriangleMesher.h"

#include "geometry/PlanarGraphRepair.h"
#include "geometry/TriangulatorGuard.h"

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

struct TriangulateCall {
    char* switches;
    triangulateio* in;
    triangulateio* out;
};

// Runs under the guard, which may leave this frame with longjmp: it holds no
// object with a destructor.
void Triangulate(void* context)
{
    auto* call = static_cast<TriangulateCall*>(context);
    triangulate(call->switches, call->in, call->out, nullptr);
}

} // namespace

void RunTriangulator(const TriangulationInput& input, TriangulationOutput& output)
{
    output.triangles.clear();
    output.addedPoints.clear();

    // Degenerate graphs make the triangulator end the process or never
    // return; the repaired graph has none of its failure cases.
    RepairedGraph graph;
    if (!RepairPlanarGraph(input, graph)) {
        return;
    }
    const TriangulationInput& repaired = graph.unchanged ? input : graph.input;

    // The triangulator only reads its input arrays; its interface is not
    // const-qualified.
    triangulateio in{};
    in.pointlist = const_cast<double*>(repaired.coordinates.data());
    in.pointmarkerlist = const_cast<int*>(repaired.pointMarkers.data());
    in.numberofpoints = repaired.PointCount();
    in.segmentlist = const_cast<int*>(repaired.segments.data());
    in.segmentmarkerlist = const_cast<int*>(repaired.segmentMarkers.data());
    in.numberofsegments = static_cast<int>(repaired.segmentMarkers.size());
    const std::vector<double>& holes = graph.input.holes;
    in.holelist = holes.empty() ? nullptr : const_cast<double*>(holes.data());
    in.numberofholes = static_cast<int>(holes.size() / 2);

    triangulateio out{};
    TriangulatorOutputArrays release(out);
    char switches[] = "pzQ";
    TriangulateCall call{switches, &in, &out};
    if (!RunTriangulatorGuarded(&Triangulate, &call)) {
        // The triangulator gave up and the guard freed what it held.
        out = triangulateio{};
        return;
    }

    // Repaired point k is point originalIndexOf[k] of the caller's graph;
    // the crossing points of the repair come next, then any point the
    // triangulator added itself.
    const int repairedPoints = in.numberofpoints;
    const int firstOwnAdded = input.PointCount() + static_cast<int>(graph.addedCoordinates.size() / 2);
    if (out.trianglelist != nullptr && out.numberoftriangles > 0) {
        const int* triangles = out.trianglelist;
        const std::size_t indexCount = 3 * static_cast<std::size_t>(out.numberoftriangles);
        if (graph.unchanged && out.numberofpoints == repairedPoints) {
            output.triangles.assign(triangles, triangles + indexCount);
        } else {
            output.triangles.resize(indexCount);
            for (std::size_t i = 0; i < indexCount; ++i) {
                const int index = triangles[i];
                output.triangles[i] = static_cast<std::uint32_t>(
                    index < repairedPoints
                        ? (graph.unchanged ? index : graph.originalIndexOf[static_cast<std::size_t>(index)])
                        : firstOwnAdded + (index - repairedPoints));
            }
        }
    }
    output.addedPoints.assign(graph.addedCoordinates.begin(), graph.addedCoordinates.end());
    if (out.pointlist != nullptr && out.numberofpoints > repairedPoints) {
        output.addedPoints.insert(output.addedPoints.end(), out.pointlist + 2 * repairedPoints,
                                  out.pointlist + 2 * out.numberofpoints);
    }
}

} // namespace Velquin
