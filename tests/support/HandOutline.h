#ifndef VELQUIN_TESTS_HANDOUTLINE_H
#define VELQUIN_TESTS_HANDOUTLINE_H

// Outlines drawn by hand, for tests that need no font file.

#include <velquin/GlyphOutline.h>
#include <velquin/VFontChar.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace VelquinTest {

// contourKinds values: a filled contour, a hole.
constexpr std::int32_t kFilled = 1;
constexpr std::int32_t kHole = 0;

// Counter-clockwise (y up) square from (x0, y0) to (x1, y1), as x, y pairs.
inline std::vector<float> Square(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }

// The same square clockwise, as a hole is drawn inside a counter-clockwise
// filled contour.
inline std::vector<float> ClockwiseSquare(float x0, float y0, float x1, float y1)
{
    return {x0, y0, x0, y1, x1, y1, x1, y0};
}

// A GlyphOutline filled by hand, contour by contour, with the layout that
// LoadFontFace gives: one edge per point, each contour closed.
class HandOutline : public Velquin::GlyphOutline {
public:
    HandOutline() = default;

    // Appends a contour through the given points (x, y pairs, outline units).
    HandOutline& Contour(std::int32_t kind, const std::vector<float>& coordinates)
    {
        const auto first = static_cast<std::int32_t>(points.size());
        const std::size_t count = coordinates.size() / 2;
        for (std::size_t i = 0; i < count; ++i) {
            points.emplace_back(coordinates[2 * i], coordinates[2 * i + 1]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t next = i + 1 == count ? 0 : i + 1;
            edges.push_back({points[first + i], points[first + next]});
        }
        contourRanges.push_back(first);
        contourRanges.push_back(static_cast<std::int32_t>(points.size()) - 1);
        contourKinds.push_back(kind);
        return *this;
    }

    std::shared_ptr<Velquin::VFontChar> Record() const
    {
        return std::make_shared<Velquin::VFontChar>(std::make_shared<HandOutline>(*this));
    }
};

} // namespace VelquinTest

#endif
