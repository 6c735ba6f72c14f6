#include "geometry/TriangleMesher.h"

#include "geometry/TriangulatorGuard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

bool RunTriangulator(const TriangulationInput& graph, const CallVector<double>& holes,
                     TriangulationOutput& output)
{
    output.triangles.clear();
    output.addedPoints.clear();

    // The triangulator only reads its input arrays; its interface is not
    // const-qualified.
    triangulateio in{};
    in.pointlist = const_cast<double*>(graph.coordinates.data());
    in.pointmarkerlist = const_cast<int*>(graph.pointMarkers.data());
    in.numberofpoints = graph.PointCount();
    in.segmentlist = const_cast<int*>(graph.segments.data());
    in.segmentmarkerlist = const_cast<int*>(graph.segmentMarkers.data());
    in.numberofsegments = static_cast<int>(graph.segmentMarkers.size());
    in.holelist = holes.empty() ? nullptr : const_cast<double*>(holes.data());
    in.numberofholes = static_cast<int>(holes.size() / 2);

    // The graph reaching the triangulator has no crossing segments, so it
    // adds no points; should it add some, the call runs again without N, so
    // that the points are written and their coordinates known. (The
    // triangulator takes its switches as a writable string.)
    char switches[sizeof kTriangulatorSwitches];
    std::memcpy(switches, kTriangulatorSwitches, sizeof kTriangulatorSwitches);
    for (int attempt = 0; attempt < 2; ++attempt) {
        triangulateio out{};
        TriangulatorOutputArrays release(out);
        TriangulateCall call{switches, &in, &out};
        if (!RunTriangulatorGuarded(&Triangulate, &call)) {
            // The triangulator gave up and the guard freed what it held.
            out = triangulateio{};
            return false;
        }
        const bool pointsAdded = out.numberofpoints > in.numberofpoints;
        if (pointsAdded && out.pointlist == nullptr) {
            static_cast<void>(std::remove(switches, switches + sizeof switches, 'N'));
            continue;
        }
        if (out.trianglelist != nullptr && out.numberoftriangles > 0) {
            const int* triangles = out.trianglelist;
            output.triangles.assign(triangles, triangles + 3 * static_cast<std::size_t>(out.numberoftriangles));
        }
        if (pointsAdded) {
            output.addedPoints.assign(out.pointlist + 2 * in.numberofpoints, out.pointlist + 2 * out.numberofpoints);
        }
        return true;
    }
    return false;
}

} // namespace Velquin
