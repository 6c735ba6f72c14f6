#include "mesh/TriangleMesher.h"

#include "mesh/PlaneGeometry.h"
#include "mesh/TriangulatorGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Whole numbers below this magnitude (2^24, as GraphFacts::whole has it)
// convert to 32-bit integers and back.
constexpr auto kWholeLimit = static_cast<double>(kGridLimit);

static_assert(6 * static_cast<std::uint64_t>(kPlainExactExtent) * static_cast<std::uint64_t>(kPlainExactExtent) *
                      static_cast<std::uint64_t>(kPlainExactExtent) * static_cast<std::uint64_t>(kPlainExactExtent) <=
                  std::uint64_t{1} << 53,
              "the in-circle test's terms stay within a double's 53 bits");

bool IsWhole(double v)
{
    return static_cast<double>(static_cast<std::int32_t>(v)) == v;
}

// The box of graph's points, and whether they all lie at whole numbers below
// 2^24 in magnitude.
bool ScanPoints(const TriangulationInput& graph, GraphCorner& low, GraphCorner& high)
{
    const auto pointCount = static_cast<std::size_t>(graph.PointCount());
    if (pointCount == 0 || graph.coordinates.size() < 2 * pointCount) {
        return false;
    }
    const double* xy = graph.coordinates.data();
    low = high = {xy[0], xy[1]};
    bool whole = true;
    for (std::size_t i = 0; i < pointCount; ++i) {
        const double x = xy[2 * i];
        const double y = xy[2 * i + 1];
        // Also false for NaN; within the limit, the conversions are defined.
        if (!(std::fabs(x) < kWholeLimit && std::fabs(y) < kWholeLimit)) {
            return false;
        }
        whole = whole && IsWhole(x) && IsWhole(y);
        low = {std::min(low.x, x), std::min(low.y, y)};
        high = {std::max(high.x, x), std::max(high.y, y)};
    }
    return whole;
}

} // namespace

bool PlainArithmeticIsExact(const TriangulationInput& graph, const CallVector<double>& holes,
                            const GraphFacts* facts)
{
    GraphCorner low;
    GraphCorner high;
    if (facts != nullptr) {
        if (!facts->whole) {
            return false;
        }
        low = facts->low;
        high = facts->high;
    } else if (!ScanPoints(graph, low, high)) {
        return false;
    }
    if (!(high.x - low.x <= kPlainExactExtent && high.y - low.y <= kPlainExactExtent)) {
        return false;
    }
    if (holes.empty()) {
        return true;
    }
    // A hole point's differences from the points are multiples of 2^-k with
    // magnitudes below the extent E of points and holes together; with
    // E 2^k <= 2^25 they are exact, as are their products (below 2^50 steps
    // of 2^-2k) and the difference of two products.
    for (std::size_t h = 0; h + 1 < holes.size(); h += 2) {
        const double x = holes[h];
        const double y = holes[h + 1];
        if (!(std::fabs(x) < kWholeLimit && std::fabs(y) < kWholeLimit)) {
            return false;
        }
        low = {std::min(low.x, x), std::min(low.y, y)};
        high = {std::max(high.x, x), std::max(high.y, y)};
    }
    const double extent = std::max(high.x - low.x, high.y - low.y);
    if (!(extent >= 1.0 && extent <= kPlainExactExtent)) {
        return false;
    }
    // E < 2^(ilogb(E) + 1), so k = 24 - ilogb(E) gives E 2^k < 2^25; k <= 24.
    const double step = std::ldexp(1.0, 24 - std::ilogb(extent));
    for (std::size_t h = 0; h + 1 < holes.size(); h += 2) {
        // Below 2^24 times 2^24: a whole number here converts exactly.
        const double x = holes[h] * step;
        const double y = holes[h + 1] * step;
        if (static_cast<double>(static_cast<std::int64_t>(x)) != x ||
            static_cast<double>(static_cast<std::int64_t>(y)) != y) {
            return false;
        }
    }
    return true;
}

const char* TriangulatorSwitchesFor(const TriangulationInput& graph, const CallVector<double>& holes,
                                    const GraphFacts* facts)
{
    return PlainArithmeticIsExact(graph, holes, facts) ? kPlainArithmeticSwitches : kTriangulatorSwitches;
}

bool RunTriangulator(const TriangulationInput& graph, const CallVector<double>& holes,
                     TriangulationOutput& output, const GraphFacts* facts)
{
    return RunTriangulatorWith(TriangulatorSwitchesFor(graph, holes, facts), graph, holes, output);
}

bool RunTriangulatorWith(const char* chosen, const TriangulationInput& graph, const CallVector<double>& holes,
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
    // that the points are written and their coordinates known, and without
    // X, whose exactness held for a graph without crossings only. (The
    // triangulator takes its switches as a writable string.)
    char switches[sizeof kPlainArithmeticSwitches] = {};
    std::strncpy(switches, chosen, sizeof switches - 1);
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
            char* end = std::remove(switches, switches + std::strlen(switches), 'N');
            *std::remove(switches, end, 'X') = '\0';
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
