#ifndef VELQUIN_GLYPHOUTLINE_H
#define VELQUIN_GLYPHOUTLINE_H

#include <velquin/Export.h>
#include <vqk/Vector2.h>

#include <cstdint>
#include <vector>

// FreeType's face handle, declared here so that callers need no FreeType headers.
struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;

namespace Velquin {

// One outline edge, from start to end, in the outline's units.
struct GlyphEdge {
    vqk::Vector2 start;
    vqk::Vector2 end;
};

// The outline of one character as closed polygons.
//
// Units: FreeType's 26.6 glyph coordinates at the face's pixel size converted
// to float without division, so 64.0 is one pixel. Origin at the pen position
// on the baseline, x to the right, y up. Curves are not flattened: every
// outline point, on- and off-curve, is a polygon corner in outline order.
//
// Invariants of a record loaded from a face:
// - edges.size() == points.size(); edge k starts at point k and ends at the
//   next point of its contour; a contour's last edge returns to its first point.
// - contourRanges holds, per contour, the indices of its first and its last
//   edge (both inclusive); the ranges are contiguous from edge 0 to the last.
// - contourKinds holds, per contour, 1 for a filled contour and 0 for a hole.
class VELQUIN_API GlyphOutline {
public:
    // Loads the character's glyph into the face's glyph slot (unhinted, never
    // from an embedded bitmap) and takes its outline. Throws std::wstring, by
    // value, with one of these messages:
    //   "[ERROR] Unable to load glyph. Method: LoadFontFace."
    //   "[ERROR] Invalid_Outline. Method: LoadFontFace."
    //   "[ERROR] The orientation cannot be determined. That is, different parts
    //    of the glyph have different orientation. Method: LoadFontFace."
    //    (one line in the thrown text)
    // The face is not retained.
    GlyphOutline(wchar_t character, FT_Face face);

    std::vector<vqk::Vector2> points;
    std::vector<GlyphEdge> edges;
    std::vector<std::int32_t> contourRanges;
    std::vector<std::int32_t> contourKinds;
    std::int32_t glyphWidth = 0;        // slot metrics width, 26.6, unconverted
    std::int32_t horizontalAdvance = 0; // slot metrics horiAdvance, 26.6, unconverted

protected:
    // An empty record, for outlines that come from elsewhere than a face
    // (hand-built shapes in tests and tools fill the members themselves).
    GlyphOutline() = default;

private:
    void LoadFontFace(wchar_t character, FT_Face face);
    bool IsCounterClockwise(std::int32_t firstEdge, std::int32_t lastEdge) const;
};

} // namespace Velquin

#endif
