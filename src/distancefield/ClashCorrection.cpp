// Error correction of a multi-channel field: where the colouring leaves
// channels that disagree in a way the median cannot resolve, the pixel falls
// back to the single-channel distance, which is right everywhere but rounds
// corners.

#include "distancefield/MultiChannel.h"

#include <algorithm>
#include <cmath>

namespace Velquin {

namespace {

double Median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Whether the bilinear median over the cell with the given corner pixels
// (3 bytes each: bottom left, bottom right, top left, top right) stays on
// the side of 128 given by `inside` at a lattice of points over the cell.
bool CellKeepsSide(const std::uint8_t* corners[4], bool inside)
{
    constexpr int kSteps = 4;
    for (int a = 0; a <= kSteps; ++a) {
        const double v = static_cast<double>(a) / kSteps;
        for (int b = 0; b <= kSteps; ++b) {
            const double u = static_cast<double>(b) / kSteps;
            double m[3];
            for (int c = 0; c < 3; ++c) {
                const double bottom = corners[0][c] + (corners[1][c] - corners[0][c]) * u;
                const double top = corners[2][c] + (corners[3][c] - corners[2][c]) * u;
                m[c] = bottom + (top - bottom) * v;
            }
            if ((Median(m[0], m[1], m[2]) > 128.0) != inside) return false;
        }
    }
    return true;
}

} // namespace

void CorrectClashes(const DistanceGrid& grid, const std::vector<std::uint8_t>& single,
                    std::vector<std::uint8_t>& channels)
{
    const int width = grid.width, height = grid.height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<char> wrong(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* p = channels.data() + 3 * k;
        const int median = std::max(std::min(p[0], p[1]), std::min(std::max(p[0], p[1]), p[2]));
        if (single[k] != 128 && (median > 128) != (single[k] > 128)) wrong[k] = 1;
    }
    // A cell whose corners all lie further than half its diagonal from the
    // outline (with half a byte's step to spare) holds no outline: there the
    // median must not cross 128 anywhere.
    const double clear = (0.7072 + 0.5 / 127.0 * grid.spread) * 127.0 / grid.spread;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            if (wrong[k]) {
                for (int c = 0; c < 3; ++c) channels[3 * k + c] = single[k];
            }
        }
        bool changed = false;
        for (int j = 0; j + 1 < height; ++j) {
            for (int i = 0; i + 1 < width; ++i) {
                const std::size_t at[4] = {static_cast<std::size_t>(j) * width + i,
                                           static_cast<std::size_t>(j) * width + i + 1,
                                           static_cast<std::size_t>(j + 1) * width + i,
                                           static_cast<std::size_t>(j + 1) * width + i + 1};
                const bool inside = single[at[0]] > 128;
                bool uniform = true, far = true;
                for (std::size_t k : at) {
                    far = far && (single[k] > 128) == inside && std::fabs(single[k] - 128.0) > clear;
                    for (int c = 0; c < 3; ++c) uniform = uniform && (channels[3 * k + c] > 128) == inside;
                }
                if (uniform || !far) continue;
                const std::uint8_t* corners[4] = {&channels[3 * at[0]], &channels[3 * at[1]],
                                                  &channels[3 * at[2]], &channels[3 * at[3]]};
                if (!CellKeepsSide(corners, inside)) {
                    for (std::size_t k : at) wrong[k] = 1;
                    changed = true;
                }
            }
        }
        if (!changed) break;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (wrong[k]) {
            for (int c = 0; c < 3; ++c) channels[3 * k + c] = single[k];
        }
    }
}

} // namespace Velquin
