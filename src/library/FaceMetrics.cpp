/*
 * Fills a VFaceMetrics from the open FreeType face: names, counts and embedded sizes belong to the
 * face itself, while the pixel size and vertical metrics describe whatever size is currently set
 * on it.
 */
#include "library/VFontFTImpl.h"

namespace Velquin {

namespace {

// Adding 32, half a pixel in 26.6, makes the shift round to nearest: 800 (12.5 pixels) gives 832
// >> 6 = 13.
int RoundedPixels(FT_Pos value26dot6)
{
    return static_cast<int>((value26dot6 + 32) >> 6);
}

} // namespace

VFaceMetrics VFontFTImpl::GetFaceMetrics() const
{
    VFaceMetrics metrics;
    if (face->family_name != nullptr) {
        metrics.familyName = face->family_name;
    }
    if (face->style_name != nullptr) {
        metrics.styleName = face->style_name;
    }
    // FreeType keeps a named instance's number in the upper bits, so 0x20001 yields face 1.
    metrics.faceIndex = static_cast<int>(face->face_index & 0xFFFF);
    metrics.faceCount = static_cast<int>(face->num_faces);
    metrics.scalable = FT_IS_SCALABLE(face);
    metrics.unitsPerEm = metrics.scalable ? face->units_per_EM : 0;
    metrics.fixedSizes.reserve(static_cast<std::size_t>(face->num_fixed_sizes));
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        metrics.fixedSizes.push_back({RoundedPixels(strike.x_ppem), RoundedPixels(strike.y_ppem)});
    }
    metrics.sizeAccepted = sizeAccepted;
    const FT_Size_Metrics& size = face->size->metrics;
    metrics.pixelWidth = size.x_ppem;
    metrics.pixelHeight = size.y_ppem;
    // These stay in 26.6 units, not whole pixels: 12 pixels is stored as 768.0.
    metrics.ascender = static_cast<float>(size.ascender);
    metrics.descender = static_cast<float>(size.descender);
    metrics.lineHeight = static_cast<float>(size.height);
    // FreeType gives the underline in font units, and only for scalable
    // faces; scaled the way it scales the size's own metrics.
    if (metrics.scalable) {
        // y_scale is 16.16, so the product is 26.6 like the ascender.
        metrics.underlinePosition =
            static_cast<float>(FT_MulFix(face->underline_position, size.y_scale));
        metrics.underlineThickness =
            static_cast<float>(FT_MulFix(face->underline_thickness, size.y_scale));
    }
    ReadVariation(metrics);
    return metrics;
}

} // namespace Velquin
