#include <velquin/VFontFT.h>

#include "distancefield/DistanceRaster.h"
#include "flatten/OutlineFlattening.h"
#include "library/VFontFTImpl.h"

#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Velquin {

namespace {

// 1/64 pixel: with the 8-bit steps of spread / 127 (half a step at most,
// 0.0315 pixels at a spread of 8), the encoded distance stays within 1/16
// pixel of the exact one up to a spread of about 11.9.
constexpr double kFlatteningTolerance = 1.0;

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

    DistanceGrid grid;
    grid.originX = static_cast<double>(left);
    grid.originY = static_cast<double>(bottom);
    grid.width = static_cast<int>(right - left);
    grid.height = static_cast<int>(top - bottom);
    grid.spread = spread;
    if (channels == 1) {
        RasteriseDistanceField(polygon, grid, field->pixels);
    } else {
        RasteriseMultiChannelField(polygon, grid, channels, field->pixels);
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
