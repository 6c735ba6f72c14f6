#ifndef VELQUIN_VFONTFT_H
#define VELQUIN_VFONTFT_H

#include <velquin/Export.h>
#include <velquin/VDistanceField.h>
#include <velquin/VFontBitmap.h>
#include <velquin/VFontChar.h>
#include <velquin/VFaceMetrics.h>
#include <velquin/VSolidMesh.h>
#include <velquin/VTextLayout.h>
#include <velquin/VTextStyle.h>
#include <vqk/Vector3.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin {

class VFontFTImpl;

// An open font: one FreeType face and its glyph cache. A handle: copies share
// the face and the cache, and the last copy closes the face.
//
// Its operations, in sections:
// - opening and size: the handle, Update, SetVariation, GetFaceMetrics;
// - outlines: Decompose (by character, cached), DecomposeSmooth and
//   DecomposeGlyph (curves flattened within a tolerance);
// - geometry: CharTo3DSegements, CharTo3DMesh, CharTo3DSolid (static; they
//   need no open font), CharTo3DSolid with a VSolidStyle (bevels, texture
//   coordinates, faces and sides apart);
// - bitmaps and distance fields: CreateCharBitmap, CreateGlyphBitmap (also
//   at a fraction of a pixel), CreateCharDistanceField,
//   CreateGlyphDistanceField (single- and multi-channel);
// - text: LayOutText (also with a VTextStyle: wrapping, alignment, spacing,
//   features, language, direction), TextTo3DMesh, TextTo3DSolid (each also
//   with a VTextStyle), TextTo3DSolid with a VSolidStyle.
//
// Failures. The original operations keep their contract: a null pointer
// where nothing can be made (Decompose of the space, a bitmap that cannot be
// rendered), false where there is nothing to convert (the CharTo3D...
// operations, also for a bad divisor), and the std::wstring messages of
// GlyphOutline where an outline cannot be extracted. CharTo3DSolid follows
// CharTo3DMesh, as its per-character counterpart. Every other operation
// throws std::invalid_argument for a bad argument and std::length_error for
// a result too large to hold; each declaration names what it throws.
// Exhausted memory raises std::bad_alloc anywhere. Nothing is caught inside.
//
// Calls on one font, through any copy of its handle, must not overlap:
// Decompose and CreateCharBitmap both load into the face's single glyph slot,
// and Decompose changes the cache; the text operations do both, and keep the
// font's shaper. All fonts of one library are used by one thread at a time.
// Records handed out (VFontChar, VFontBitmap, VTextLayout, VTextMesh) hold no
// reference to the font and may be used on any thread.
class VELQUIN_API VFontFT {
public:
    // ---- Opening and size ------------------------------------------------------

    // Shares the given implementation. Throws std::invalid_argument for a
    // null pointer: every operation of a font needs an open face.
    explicit VFontFT(const std::shared_ptr<VFontFTImpl>& impl);
    VFontFT(const VFontFT& other);
    VFontFT& operator=(const VFontFT& other);
    ~VFontFT();

    // Sets the face's pixel size (FreeType's rules; a refused size is
    // ignored). Records already decomposed keep the size they were made at.
    void Update(int pixelWidth, int pixelHeight);

    // Sets a variable font's design coordinates. axes: comma-separated
    // tag=value pairs, as CSS's font-variation-settings values
    // ("wght=700,wdth=87.5"; spaces around the parts and quotes around a tag
    // are allowed); axes not named take their default value, and an empty
    // string (or only spaces) restores every default. A value outside its
    // axis's range is clamped to it. From then on bitmaps, smooth outlines
    // (cached by coordinates too), distance fields and text layout use these
    // coordinates; Decompose keeps the records it has, as it does across
    // Update, and makes new ones at the coordinates of their first call.
    // Throws std::invalid_argument, with the coordinates unchanged, for text
    // of another form (a value that is not a finite number among them), an
    // axis the font does not have, or any axis on a font that is not
    // variable.
    void SetVariation(const std::string& axes);

    // The face's names, counts, strikes, current size and variation axes,
    // read anew from FreeType on every call.
    VFaceMetrics GetFaceMetrics() const;

    // ---- Outlines --------------------------------------------------------------

    // The character's outline and metrics at the size current when it is
    // first asked for, then the same cached record on every later call (also
    // after Update). Returns null for the space (32) without touching the
    // cache. A character the font lacks gives the font's missing glyph.
    // Where wchar_t is 32 bits, codes above 0xFFFF are passed on unchanged,
    // so characters beyond the Basic Multilingual Plane work where the font
    // maps them. Throws std::wstring with one of GlyphOutline's messages when
    // the outline cannot be extracted; nothing is cached then.
    std::shared_ptr<VFontChar> Decompose(wchar_t character);

    // The character's outline with its curves flattened, so that a mesh
    // follows the letter rather than its control points. codePoint is a
    // Unicode code point (any plane, also where wchar_t is 16 bits); in a
    // font whose character map is Microsoft Symbol, codes below 0xF000 are
    // looked up at code | 0xF000, as in CreateCharBitmap. tolerance is in
    // pixels at the current pixel size; below 1/64 it counts as 1/64.
    //
    // The record has Decompose's layout and metrics at that size, with these
    // points: every on-curve point of FreeType's unhinted outline (and the
    // on-curve midpoints that two quadratic control points imply), in
    // outline order, with chord points added along each curve, rounded to
    // whole 26.6 numbers; no off-curve control point. Polygon and curves are
    // within tolerance + 1/64 pixel of each other both ways. One contour per
    // FreeType contour, one-point contours included; contourKinds by
    // Decompose's rule, applied to the smooth contours. Where FreeType finds
    // no fill orientation (contours whose areas cancel), Decompose throws but
    // this marks every contour filled (1): no contour is then a hole of its
    // own, and CharTo3DMesh keeps the regions of non-zero winding, which is
    // what FreeType fills. A blank glyph (the space among them) gives a record
    // without points, with the glyph's metrics.
    //
    // Records are cached apart from Decompose's, keyed by glyph, tolerance and
    // the pixel size current at the call: the same three give the same
    // record. Throws std::invalid_argument for a tolerance that is not finite
    // or not above 0, and std::wstring with GlyphOutline's load or outline
    // message when the glyph cannot be loaded or has no outline; nothing is
    // cached then.
    std::shared_ptr<VFontChar> DecomposeSmooth(char32_t codePoint, float tolerance);

    // The smooth outline of a glyph named by its index, as DecomposeSmooth
    // gives for a character (same tolerance rule, errors and records, the
    // same cache: a character and its glyph share one record).
    std::shared_ptr<VFontChar> DecomposeGlyph(unsigned int glyphIndex, float tolerance);

    // ---- Geometry --------------------------------------------------------------

    // Appends two vertices per outline edge, start then end, as
    // (x / divisor, y / divisor, 0). Returns false, with vertices unchanged,
    // for a null record, an outline without points, or a divisor that is 0,
    // infinite or NaN.
    static bool CharTo3DSegements(const std::shared_ptr<VFontChar>& character, float divisor,
                                  std::vector<vqk::Vector3>& vertices);

    // Triangulates the character's filled area, leaving its holes open.
    // Appends the outline's points as (x / divisor, y / divisor, 0), followed
    // by any vertices added where contours cross, and replaces indices with
    // three counter-clockwise indices per triangle, counted from the first
    // vertex appended by this call. Returns false, with both vectors
    // unchanged, for a null record, an outline without points, or a divisor
    // that is 0, infinite or NaN.
    static bool CharTo3DMesh(const std::shared_ptr<VFontChar>& character, float divisor,
                             std::vector<vqk::Vector3>& vertices,
                             std::vector<unsigned int>& indices);

    // A closed solid: the character's filled area extruded from z = 0 down to
    // z = -depth. Positions are the outline's coordinates divided by divisor
    // (as CharTo3DMesh); depth is in those output units. Appends as many
    // normals (unit length) as vertices, one per vertex, and replaces indices
    // with three per triangle, counter-clockwise seen from outside the solid,
    // counted from the first vertex appended by this call. The triangles come
    // in this order: the front cap (z = 0, normals (0, 0, 1)), exactly
    // CharTo3DMesh's triangles for the record and divisor; the back cap
    // (z = -depth, normals (0, 0, -1)), the same triangles turned over; then
    // the side walls, two per edge of the filled region's boundary (non-zero
    // winding: no wall inside overlapping contours, none for a contour that
    // encloses nothing). Caps and walls share no vertex. Where the boundary
    // turns by less than creaseAngle degrees the two wall quads at a corner
    // share its vertices, with the average of their normals; elsewhere each
    // quad has its own (30 keeps the joints of flattened curves smooth and
    // true corners sharp). Returns false, with all three vectors unchanged,
    // for a null record, an outline without points, a divisor that is 0 or
    // not finite (or so small that the positions overflow float), a depth
    // that is not finite or not above 0, or a creaseAngle outside 0 to 180.
    // A record with nothing to fill (fewer than three distinct points, or all
    // on one line) gives true, nothing appended and empty indices.
    static bool CharTo3DSolid(const std::shared_ptr<VFontChar>& character, float divisor,
                              float depth, float creaseAngle, std::vector<vqk::Vector3>& vertices,
                              std::vector<vqk::Vector3>& normals, std::vector<unsigned int>& indices);

    // A closed solid with a rounded bevel along the edges of its faces, in
    // two groups of triangles for two materials. Appends to every vector of
    // mesh; indices count from the start of mesh.positions; triangles
    // counter-clockwise seen from outside. Positions are the outline's
    // coordinates divided by divisor; every length of style is in those
    // output units. With style.bevelWidth or style.bevelDepth 0 the solid is
    // exactly the CharTo3DSolid above (depth and creaseAngle from style): its
    // caps in faceIndices, its walls in sideIndices.
    //
    // Otherwise, with n = style.bevelSegments, ring k (k = 0 to n) is the
    // boundary of the filled region (non-zero winding) inset by
    // bevelWidth * (1 - cos(pi k / 2n)), at z = -bevelDepth * (1 - sin(pi k /
    // 2n)) on the front and z = -depth + bevelDepth * (1 - sin(pi k / 2n)) on
    // the back. Ring 0 is the outline itself, so the silhouette, spacing and
    // advances are the unbevelled ones. The front face (normals (0, 0, 1))
    // is the region inside ring n at z = 0, the back face (0, 0, -1) the same
    // at z = -depth; the walls join ring 0 at its two heights; each band
    // between rings k and k + 1 is triangulated in the plane, so that each
    // half of the solid seen along z covers the filled region exactly once
    // and cannot cross itself, whatever the stroke widths. Where a stroke is
    // narrower than twice an inset the inner rings vanish there, and the
    // bevel ends in a flat strip at the last ring's height. The insets are
    // offsets of the region by Clipper, on a grid of 2^-24 of the outline's
    // extent, with miters where the boundary turns gently and round arcs
    // where it turns sharply: ring vertices lie within 3/4 of an outline unit
    // (3/4 of 1/64 pixel, the finest flattening tolerance of a smooth record)
    // of their inset distance, the chords of arcs within about one outline
    // unit. A ring that would lie
    // closer to its neighbour than about 2^-21 of the outline's extent is
    // left out, and a bevel narrower than that is a part of the wall.
    //
    // Closed: by positions every edge is run along once each way (but where
    // regions touch at one point, as CharTo3DSolid). Normals are of unit
    // length; walls and bevels share a vertex across a joint where the
    // surface turns by less than creaseAngle degrees (also between the
    // steps of the profile) and have one per side where it turns more.
    // Texture coordinates: on the faces u = x, v = y; on walls and bevels
    // u = the distance along the ring from its path's first point, v = z
    // (output units), with the seam's vertices doubled.
    //
    // Returns false, with mesh unchanged, for a null record, an outline
    // without points, a divisor that is 0 or not finite (or so small that
    // the positions overflow float), a depth that is not finite or not above
    // 0, a bevel width or depth that is negative or not finite, 2 *
    // bevelDepth above depth, bevelSegments outside 1 to 64, or a
    // creaseAngle outside 0 to 180. A record with nothing to fill gives true
    // with nothing appended. Throws std::bad_alloc, with mesh unchanged, when
    // memory runs out.
    static bool CharTo3DSolid(const std::shared_ptr<VFontChar>& character, float divisor,
                              const VSolidStyle& style, VSolidMesh& mesh);

    // ---- Bitmaps and distance fields -------------------------------------------

    // Renders the character at the current pixel size, anew on every call.
    // The space (32) gives a blank record with advance = spaceAdvance / 2 and
    // width = spaceWidth / 2 (truncating) whatever the font. In a font whose
    // character map is Microsoft Symbol, codes below 0xF000 are looked up at
    // code | 0xF000 (Decompose passes them unchanged). Returns null when the
    // glyph cannot be loaded or rendered. Throws std::length_error for an
    // image whose bytes cannot be addressed.
    std::shared_ptr<VFontBitmap> CreateCharBitmap(wchar_t character, int spaceAdvance,
                                                  int spaceWidth) const;

    // Renders a glyph named by its index at the current pixel size, like
    // CreateCharBitmap but with no special case: a blank glyph (the space
    // among them) gives a blank record with the glyph's advance. Returns null
    // when the glyph cannot be loaded or rendered (an index past the face's
    // glyphs among them); throws std::length_error as CreateCharBitmap does.
    std::shared_ptr<VFontBitmap> CreateGlyphBitmap(unsigned int glyphIndex) const;
    // The same glyph drawn at a fraction of a pixel to the right of and above
    // the pen, so that text laid out at fractional positions can be drawn at
    // them: a glyph at x = 10.3 px is rendered with offsetX = 19 (0.3 x 64,
    // rounded) and put at pixel 10 by its OffsetX. offsetX, offsetY: 26.6
    // (64 = 1 pixel), each 0 to 63; the outline is moved by them after it is
    // loaded (hinted, as CreateGlyphBitmap loads it) and before it is
    // rendered, and OffsetX/OffsetY say where the moved image lies. An image
    // the font stores as a bitmap (a strike) is not moved. (0, 0) is exactly
    // CreateGlyphBitmap(glyphIndex). Returns null where that does; throws
    // std::invalid_argument for an offset outside 0 to 63.
    std::shared_ptr<VFontBitmap> CreateGlyphBitmap(unsigned int glyphIndex, int offsetX,
                                                   int offsetY) const;

    // The character's signed distance field at the current pixel size (see
    // VDistanceField), measured to its unhinted outline with curves exact:
    // each byte within 1/16 pixel of the exact signed distance for a spread
    // up to about 11.9 pixels (beyond, the 8-bit step of spread / 127 is the
    // limit). Overlapping and crossing contours give the distance to the
    // filled region's boundary. spread: pixels, the distance byte 255 stands
    // for and the padding on every side (rounded up). Anew on every call;
    // Microsoft Symbol fonts are looked up as in CreateCharBitmap. Returns
    // null when the glyph cannot be loaded as an outline, and for every glyph
    // of a face without outlines (a bitmap-only font, also an sfnt with
    // bitmap strikes only, which FreeType loads as empty outlines).
    // Working memory: at most 3 bytes a pixel beyond the record. Throws
    // std::invalid_argument for a spread not in (0, 256], and
    // std::length_error for a field wider or taller than INT_MAX pixels or
    // of more than PTRDIFF_MAX / 4 pixels (record and working memory would
    // not fit the address space: on a 32-bit build, about 536 million pixels).
    std::shared_ptr<VDistanceField> CreateCharDistanceField(wchar_t character, float spread) const;
    // The same for a glyph by its index in the face (0 is the missing glyph),
    // as text layout gives them; null for an index the face does not have.
    std::shared_ptr<VDistanceField> CreateGlyphDistanceField(unsigned int glyphIndex, float spread) const;
    // The glyph's field of the given type (see VDistanceFieldType): Sdf is
    // the field above; Msdf's three channels have a median with the sign of
    // the exact field at every pixel centre more than half a pixel from the
    // outline, and sampled bilinearly and magnified keep corners sharp;
    // Mtsdf adds Sdf's field as the fourth channel. Null as above: a face
    // without outlines gives null from every distance-field call. Msdf and
    // Mtsdf take about 56 bytes a pixel of working memory beside the
    // outline's own (about 10 beyond 12 MB in fields of more than 2^18
    // pixels). Throws
    // std::invalid_argument for a spread not in (0, 256] or a type that is
    // none of the three; std::length_error as above for Sdf, and for Msdf
    // and Mtsdf for a field of more than PTRDIFF_MAX / 64 pixels (on a
    // 32-bit build, about 33 million).
    std::shared_ptr<VDistanceField> CreateGlyphDistanceField(unsigned int glyphIndex, float spread,
                                                             VDistanceFieldType type) const;

    // ---- Text ------------------------------------------------------------------

    // Text: shaped by HarfBuzz (kerning, ligatures, marks, joining) and put
    // in visual order by FriBiDi, at the current pixel size, unhinted.
    // "\n", "\r\n" and "\r" end a line; each line is a paragraph of its
    // own, its base direction taken from its first strong character (left to
    // right when it has none). A tab moves the pen to the next multiple of
    // eight space advances from the line's left edge. Characters the font
    // lacks show its missing glyph. Throws std::invalid_argument for text that
    // is not UTF-8 (overlong forms, surrogates and codes above U+10FFFF
    // included), std::length_error for a line of more than INT_MAX
    // characters. The same as LayOutText(utf8, VTextStyle()).
    VTextLayout LayOutText(const std::string& utf8);

    // The text set as style says (see VTextStyle):
    // - maxWidth above 0 wraps each paragraph at the break opportunities of
    //   the Unicode line-breaking algorithm (ICU): a line takes as many whole
    //   segments as fit, the spaces at the end of a wrapped line hang (they
    //   do not count), and a segment wider than maxWidth alone overflows.
    //   Each paragraph is shaped once; a line whose ends cut glyphs HarfBuzz
    //   marks unsafe to break is shaped again. Bidi levels come from the
    //   whole paragraph, and each line is reordered on its own.
    // - align, within W (maxWidth if set, else the widest line without its
    //   hanging spaces): Left starts a line at x = 0, Right ends it at W,
    //   Center centres it; Start and End are Left and Right in a left-to-right
    //   paragraph and the other way round in a right-to-left one; Justify
    //   widens the word separators of wrapped lines evenly to fill W (others,
    //   and lines without a separator, at Start). Each line's left and right
    //   follow its glyphs.
    // - line k's baseline is at -k * lineSpacing * the font's line height;
    //   letterSpacing goes after every grapheme cluster but a line's last,
    //   except between letters of a joining script (Arabic, Syriac, N'Ko,
    //   Mongolian, ...), into the advance of the glyph before the gap; with
    //   letter spacing, optional ligatures (liga, clig, dlig) are off unless
    //   features turns them on.
    // - features and language go to HarfBuzz for every run; direction, when
    //   not Auto, is every paragraph's base direction.
    // - fallbacks: each grapheme cluster goes to the first font, this one and
    //   then the fallbacks in order, whose character map has the cluster's
    //   first character (its marks, variation selectors and joiners with it);
    //   a cluster no font maps stays with this font (its missing glyph). Runs
    //   are cut by font too, and each is shaped with its font at that font's
    //   current size and variation; VLaidOutGlyph::font says which. Lines are
    //   spaced by this font's line height, tabs by its space; the box covers
    //   every font's ink. The fallbacks are used, not copied: the calls on
    //   them must not overlap this one either.
    // Each line's textBegin and textEnd give its bytes (its line break or
    // hanging spaces included); wrapped says it ends at a wrap.
    // Throws std::invalid_argument for text that is not UTF-8, a features
    // string HarfBuzz cannot parse, a maxWidth that is not finite or is
    // negative, a letterSpacing that is not finite or a lineSpacing that is
    // not finite or not above 0, a null fallback; std::length_error for a
    // line of more than INT_MAX characters, or wrapped text of more than
    // INT32_MAX bytes.
    VTextLayout LayOutText(const std::string& utf8, const VTextStyle& style);

    // Lays the text out, decomposes each glyph smoothly (tolerance as for
    // DecomposeGlyph), triangulates it with CharTo3DMesh at divisor and moves
    // it to its place: each of its vertices plus (x / divisor, y / divisor,
    // 0) for a glyph at (x, y). Appends to vertices and to indices (three per
    // triangle), each index counting from the start of vertices, so the two
    // make one mesh of the whole string. A glyph that cannot be decomposed or
    // gives no triangles adds nothing and is listed in the result; blank
    // glyphs (spaces) add nothing and are not. Each distinct glyph is
    // triangulated once per call and copied, moved, for its repeats (the
    // same vertices as meshing each occurrence). Throws std::invalid_argument,
    // with both vectors unchanged, for text that is not UTF-8, a tolerance
    // that is not finite or not above 0, or a divisor that is 0 or not
    // finite; std::length_error when the vertices would outgrow unsigned int
    // indices (the vectors are then as they were).
    VTextMesh TextTo3DMesh(const std::string& utf8, float tolerance, float divisor,
                           std::vector<vqk::Vector3>& vertices, std::vector<unsigned int>& indices);
    // The same with the text laid out as style says (LayOutText's throws too);
    // each glyph is decomposed in its own font (VLaidOutGlyph::font).
    VTextMesh TextTo3DMesh(const std::string& utf8, const VTextStyle& style, float tolerance,
                           float divisor, std::vector<vqk::Vector3>& vertices,
                           std::vector<unsigned int>& indices);

    // The same with CharTo3DSolid's solids (depth and creaseAngle as there):
    // vertices and normals get one entry each per vertex. Throws
    // std::invalid_argument as TextTo3DMesh does, and for a depth that is not
    // finite or not above 0 or a crease angle outside 0 to 180.
    VTextMesh TextTo3DSolid(const std::string& utf8, float tolerance, float divisor, float depth,
                            float creaseAngle, std::vector<vqk::Vector3>& vertices,
                            std::vector<vqk::Vector3>& normals,
                            std::vector<unsigned int>& indices);
    // The same with the text laid out as style says (LayOutText's throws too).
    VTextMesh TextTo3DSolid(const std::string& utf8, const VTextStyle& style, float tolerance,
                            float divisor, float depth, float creaseAngle,
                            std::vector<vqk::Vector3>& vertices,
                            std::vector<vqk::Vector3>& normals,
                            std::vector<unsigned int>& indices);

    // The same with the bevelled CharTo3DSolid's solids, appended to mesh:
    // each VGlyphMesh's firstIndex and indexCount are into mesh.faceIndices,
    // firstSideIndex and sideIndexCount into mesh.sideIndices; all indices
    // count from the start of mesh.positions. Texture coordinates are each
    // glyph's own, as CharTo3DSolid gives them (not moved with the glyph).
    // Throws std::invalid_argument,
    // with mesh unchanged, as TextTo3DMesh does and for every style that
    // CharTo3DSolid refuses; std::length_error when the positions would
    // outgrow unsigned int indices (mesh is then as it was).
    VTextMesh TextTo3DSolid(const std::string& utf8, float tolerance, float divisor,
                            const VSolidStyle& style, VSolidMesh& mesh);
    // The same with the text laid out as textStyle says (LayOutText's throws
    // too); each glyph is taken from its own font (VLaidOutGlyph::font).
    VTextMesh TextTo3DSolid(const std::string& utf8, const VTextStyle& textStyle, float tolerance,
                            float divisor, const VSolidStyle& style, VSolidMesh& mesh);

private:
    friend class VFontFTAccess;
    std::shared_ptr<VFontFTImpl> impl;
};

} // namespace Velquin

#endif
