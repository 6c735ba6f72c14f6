#ifndef VELQUIN_OUTLINE_EDGESTONEXTPOINT_H
#define VELQUIN_OUTLINE_EDGESTONEXTPOINT_H

#include <velquin/GlyphOutline.h>

#include <cstddef>
#include <iterator>

namespace Velquin {

// Forward iterator over points that yields, for point k, the edge from point
// k to point k + 1 (which must exist).
class EdgesToNextPoint {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = GlyphEdge;
    using difference_type = std::ptrdiff_t;
    using pointer = const GlyphEdge*;
    using reference = GlyphEdge;

    explicit EdgesToNextPoint(const vqk::Vector2* at) : at_(at) {}
    GlyphEdge operator*() const { return GlyphEdge{at_[0], at_[1]}; }
    EdgesToNextPoint& operator++()
    {
        ++at_;
        return *this;
    }
    EdgesToNextPoint operator++(int)
    {
        EdgesToNextPoint before = *this;
        ++at_;
        return before;
    }
    friend bool operator==(const EdgesToNextPoint& a, const EdgesToNextPoint& b)
    {
        return a.at_ == b.at_;
    }
    friend bool operator!=(const EdgesToNextPoint& a, const EdgesToNextPoint& b)
    {
        return !(a == b);
    }

private:
    const vqk::Vector2* at_;
};

} // namespace Velquin

#endif
