#include <velquin/VFontFT.h>

#include "distancefield/DistanceRaster.h"
#include "flatten/OutlineFlattening.h"
#include "library/VFontFTImpl.h"

#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Velquin {

namespace {

// 1/64 pixel: with the 8-bit steps of spread / 127 (half a step at most,
// 0.0315 pixels at a spread of 8), the encoded distance stays within 1/16
// pixel of the exact one up to a spread of about 11.9.
constexpr double kFlatteningTolerance = 1.0;

// Where the flattening needs to be finer than kFlatteningTolerance:
// - where an edge crosses or touches another at an angle whose sine is below
//   kSteepSine, the crossing point moves by the flattening's error over the
//   sine; the contours there are flattened so finely that it moves no more
//   than by kFlatteningTolerance / kSteepSine. Edges that pass within two
//   tolerances of each other without meeting may meet on the exact curves
//   (a fold): their contours are flattened at kFinestTolerance;
// - a contour thinner on average than kThinWidths tolerances could have its
//   sides merged or crossed by the flattening (a sliver vanishing, or
//   turning inside out): it is flattened to a sixteenth of its width.
// Never finer than kFinestTolerance, which costs about eight times the
// chords of the usual flattening on the contours it applies to (the number
// of chords grows as one over the square root of the tolerance).
constexpr double kSteepSine = 0.7;
constexpr double kThinWidths = 4.0;
constexpr double kFinestTolerance = kFlatteningTolerance / 64.0; // 1/4096 pixel
// A contour flattened again has each curve's end steps halved this many
// times more (see FlattenOutline): at a spike whose sides leave the tip along
// one tangent, the chords' order beside the tip can differ from the curves'
// for as far as the last chord reaches, which then stays within 1/256 of a
// step.
constexpr int kEndHalvings = 8;

// Per contour of the polygon: the tolerance it needs (26.6 units, as
// FlattenOutline takes it), from the crossing sines FilledBoundary gave.
std::vector<double> ContourTolerances(const DistancePolygon& polygon, const std::vector<double>& sines)
{
    std::vector<double> tolerances(polygon.contourEnds.size(), kFlatteningTolerance);
    std::size_t start = 0;
    for (std::size_t k = 0; k < polygon.contourEnds.size(); ++k) {
        const std::size_t end = polygon.contourEnds[k];
        double tolerance = kFlatteningTolerance;
        if (sines[k] < kSteepSine) tolerance = kFlatteningTolerance * sines[k] / kSteepSine;
        double area = 0.0, perimeter = 0.0;
        for (std::size_t i = start; i < end; ++i) {
            const DistancePolygon::Point& a = polygon.points[i];
            const DistancePolygon::Point& b = polygon.points[i + 1 < end ? i + 1 : start];
            area += a.x * b.y - b.x * a.y;
            perimeter += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); // pixels: no overflow
        }
        // Pixels; a strip of length L and width w has area L w and perimeter
        // about 2 L. Two points enclose nothing: a sliver its flattening
        // closed up, when its source has curves.
        const double width = perimeter > 0.0 ? std::fabs(area) / perimeter : 0.0;
        if (end - start >= 2 && width * 64.0 < kThinWidths * kFlatteningTolerance) {
            tolerance = std::min(tolerance, width * 64.0 / 16.0);
        }
        tolerances[k] = std::max(tolerance, kFinestTolerance);
        start = end;
    }
    return tolerances;
}

// Contour `contour` of the outline flattened alone at the tolerance, its
// points (pixels) and on-curve marks appended.
void FlattenContour(const FT_Outline& outline, int contour, double tolerance, DistancePolygon& polygon)
{
    const int first = contour == 0 ? 0 : outline.contours[contour - 1] + 1;
    const int last = outline.contours[contour];
    using ContourEnd = std::remove_const_t<std::remove_pointer_t<decltype(outline.contours)>>;
    ContourEnd end = static_cast<ContourEnd>(last - first);
    FT_Outline single = outline;
    single.n_contours = 1;
    single.n_points = static_cast<decltype(single.n_points)>(last - first + 1);
    single.points = outline.points + first;
    single.tags = outline.tags + first;
    single.contours = &end;
    FlatOutline flat;
    FlattenOutline(single, tolerance, flat, kEndHalvings);
    for (const FlatPoint& p : flat.points) polygon.points.push_back({p.x / 64.0, p.y / 64.0});
    polygon.onCurve.insert(polygon.onCurve.end(), flat.onCurve.begin(), flat.onCurve.end());
}

// The polygon again, with the contours that need it flattened finer; false
// when none does.
bool Refine(const FT_Outline& outline, const std::vector<double>& tolerances, DistancePolygon& polygon)
{
    if (std::all_of(tolerances.begin(), tolerances.end(), [](double t) { return t >= kFlatteningTolerance; })) {
        return false;
    }
    const bool marked = !polygon.onCurve.empty();
    DistancePolygon refined;
    std::size_t start = 0;
    for (std::size_t k = 0; k < polygon.contourEnds.size(); ++k) {
        const std::size_t end = polygon.contourEnds[k];
        if (tolerances[k] < kFlatteningTolerance) {
            FlattenContour(outline, static_cast<int>(k), tolerances[k], refined);
        } else {
            const auto from = static_cast<std::ptrdiff_t>(start), to = static_cast<std::ptrdiff_t>(end);
            refined.points.insert(refined.points.end(), polygon.points.begin() + from, polygon.points.begin() + to);
            if (marked) {
                refined.onCurve.insert(refined.onCurve.end(), polygon.onCurve.begin() + from,
                                       polygon.onCurve.begin() + to);
            } else {
                refined.onCurve.insert(refined.onCurve.end(), end - start, true);
            }
        }
        refined.contourEnds.push_back(refined.points.size());
        start = end;
    }
    if (!marked) refined.onCurve.clear();
    polygon = std::move(refined);
    return true;
}

// Runs of boundary pieces, each following on from the last with the filled
// side the same, joined into one while every point between stays within
// `tolerance` pixels of the joined piece. The contours flattened again for
// their crossings are cut far finer than the distances need, and each piece
// costs the pixels within the spread of it; once the boundary is known, half
// the usual tolerance is enough for the distances to it (and keeps the
// largest error of the regression glyphs where it was).
void JoinFinePieces(std::vector<BoundaryPiece>& pieces, double tolerance)
{
    constexpr std::size_t kLongestRun = 64;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pieces.size();) {
        BoundaryPiece run = pieces[i];
        std::size_t j = i + 1;
        for (; j < pieces.size() && j - i < kLongestRun; ++j) {
            const BoundaryPiece& next = pieces[j];
            if (next.ax != pieces[j - 1].bx || next.ay != pieces[j - 1].by || next.fillLeft != run.fillLeft)
                break;
            const double dx = next.bx - run.ax, dy = next.by - run.ay;
            const double squaredLength = dx * dx + dy * dy;
            bool near = squaredLength > 0.0;
            for (std::size_t k = i + 1; near && k <= j; ++k) {
                const double px = pieces[k].ax - run.ax, py = pieces[k].ay - run.ay;
                const double t = std::min(1.0, std::max(0.0, (px * dx + py * dy) / squaredLength));
                const double ex = px - t * dx, ey = py - t * dy;
                near = ex * ex + ey * ey <= tolerance * tolerance;
            }
            if (!near) break;
        }
        run.bx = pieces[j - 1].bx;
        run.by = pieces[j - 1].by;
        run.jointB = pieces[j - 1].jointB;
        pieces[kept++] = run;
        i = j;
    }
    pieces.resize(kept);
}

int ChannelsOf(VDistanceFieldType type)
{
    switch (type) {
    case VDistanceFieldType::Sdf: return 1;
    case VDistanceFieldType::Msdf: return 3;
    case VDistanceFieldType::Mtsdf: return 4;
    }
    throw std::invalid_argument("CreateGlyphDistanceField: unknown distance field type");
}

// The field of the glyph at glyphIndex in the face's slot; the spread is
// checked already.
std::shared_ptr<VDistanceField> GlyphDistanceField(FT_Face face, FT_UInt glyphIndex, float spread, int channels)
{
    // A face without outlines (bitmap strikes only) has nothing to measure:
    // FreeType loads its glyphs as empty outlines at sizes it has no strike
    // for, which would pass for blank glyphs.
    if (!FT_IS_SCALABLE(face)) return nullptr;
    // Unhinted: a field is drawn scaled, where a fit to the pixel grid of
    // one size would only distort the shape.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    const FT_Outline& outline = face->glyph->outline;
    auto field = std::make_shared<VDistanceField>();
    field->spread = spread;
    field->channels = channels;
    field->advance = static_cast<int>(face->glyph->advance.x >> 6);
    field->preciseAdvance = static_cast<float>(face->glyph->advance.x);
    if (outline.n_points == 0 || outline.n_contours == 0) return field;

    FT_BBox box;
    if (FT_Outline_Get_BBox(const_cast<FT_Outline*>(&outline), &box) != 0) return nullptr;
    const long long pad = static_cast<long long>(std::ceil(spread));
    const long long left = static_cast<long long>(std::floor(box.xMin / 64.0)) - pad;
    const long long bottom = static_cast<long long>(std::floor(box.yMin / 64.0)) - pad;
    const long long right = static_cast<long long>(std::ceil(box.xMax / 64.0)) + pad;
    const long long top = static_cast<long long>(std::ceil(box.yMax / 64.0)) + pad;
    if (right - left > std::numeric_limits<int>::max() || top - bottom > std::numeric_limits<int>::max()) {
        throw std::length_error("distance field too large");
    }
    // Output and working memory must be addressable: on a 32-bit build a
    // single-channel field of up to about 536 million pixels.
    const std::size_t perPixel = channels == 1 ? kSingleChannelBytesPerPixel : kMultiChannelBytesPerPixel;
    const long double pixelCount = static_cast<long double>(right - left) * static_cast<long double>(top - bottom);
    if (pixelCount > static_cast<long double>(std::numeric_limits<std::ptrdiff_t>::max() / perPixel)) {
        throw std::length_error("distance field too large");
    }

    FlatOutline flat;
    try {
        FlattenOutline(outline, kFlatteningTolerance, flat);
    } catch (const std::runtime_error&) {
        return nullptr; // an outline FreeType cannot walk
    }
    DistancePolygon polygon;
    polygon.points.reserve(flat.points.size());
    for (const FlatPoint& p : flat.points) polygon.points.push_back({p.x / 64.0, p.y / 64.0});
    polygon.contourEnds = flat.contourEnds;
    if (channels > 1) polygon.onCurve = flat.onCurve;

    std::vector<BoundaryPiece> boundary;
    std::vector<double> sines;
    FilledBoundary(polygon, boundary, &sines, 2.0 * kFlatteningTolerance / 64.0);
    if (Refine(outline, ContourTolerances(polygon, sines), polygon)) {
        FilledBoundary(polygon, boundary);
        if (channels == 1) JoinFinePieces(boundary, kFlatteningTolerance / 128.0);
    }

    DistanceGrid grid;
    grid.originX = static_cast<double>(left);
    grid.originY = static_cast<double>(bottom);
    grid.width = static_cast<int>(right - left);
    grid.height = static_cast<int>(top - bottom);
    grid.spread = spread;
    if (channels == 1) {
        RasteriseDistanceField(polygon, boundary, grid, field->pixels);
    } else {
        RasteriseMultiChannelField(polygon, boundary, grid, channels, field->pixels);
    }
    field->width = grid.width;
    field->height = grid.height;
    field->offsetX = static_cast<float>(left);
    field->offsetY = static_cast<float>(bottom);
    return field;
}

} // namespace

std::shared_ptr<VDistanceField> VFontFT::CreateCharDistanceField(wchar_t character, float spread) const
{
    CheckSpread("CreateCharDistanceField", spread);
    FT_Face face = impl->face;
    using UnsignedChar = std::make_unsigned<wchar_t>::type;
    const FT_ULong code = impl->CodeInCharacterMap(static_cast<UnsignedChar>(character));
    return GlyphDistanceField(face, FT_Get_Char_Index(face, code), spread, 1);
}

std::shared_ptr<VDistanceField> VFontFT::CreateGlyphDistanceField(unsigned int glyphIndex, float spread) const
{
    CheckSpread("CreateGlyphDistanceField", spread);
    return GlyphDistanceField(impl->face, glyphIndex, spread, 1);
}

std::shared_ptr<VDistanceField> VFontFT::CreateGlyphDistanceField(unsigned int glyphIndex, float spread,
                                                                  VDistanceFieldType type) const
{
    CheckSpread("CreateGlyphDistanceField", spread);
    return GlyphDistanceField(impl->face, glyphIndex, spread, ChannelsOf(type));
}

} // namespace Velquin
