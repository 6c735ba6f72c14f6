/*
 * Turns a glyph's edges into separate line segments at z = 0, two vertices per edge, appended to
 * the caller's list.
 */
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>

#include <cmath>

namespace Velquin {

bool VFontFT::CharTo3DSegements(const std::shared_ptr<VFontChar>& character, float divisor,
                                std::vector<vqk::Vector3>& vertices)
{
    if (!character) {
        return false;
    }
    const std::shared_ptr<GlyphOutline>& outline = character->outline;
    // NaN passes the zero comparison, so isfinite must catch it; a rejected call leaves vertices
    // untouched.
    if (!outline || outline->points.empty() || divisor == 0.0f || !std::isfinite(divisor)) {
        return false;
    }
    for (const GlyphEdge& edge : outline->edges) {
        vertices.emplace_back(edge.start.x / divisor, edge.start.y / divisor, 0.0f);
        vertices.emplace_back(edge.end.x / divisor, edge.end.y / divisor, 0.0f);
    }
    return true;
}

} // namespace Velquin
