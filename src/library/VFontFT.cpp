// VFontFT's and VFontFTImpl's methods live with the subsystem that does the
// work; this file holds the handle itself (construction, copies, Update):
// - Decompose (both classes): src/outline/Decompose.cpp
// - CharTo3DSegements: src/outline/OutlineSegments.cpp
// - DecomposeSmooth, DecomposeSmoothGlyph, DecomposeGlyph: src/flatten/DecomposeSmooth.cpp
// - CharTo3DMesh: src/mesh/OutlineMesh.cpp (its steps: OutlineMesh.h)
// - CharTo3DSolid: src/solid/SolidGlyph.cpp (its steps: SolidWalls.h)
// - CreateCharBitmap (both classes), CreateGlyphBitmap: src/bitmap/CreateCharBitmap.cpp
// - GetFaceMetrics: VFontFTImpl's in src/library/FaceMetrics.cpp (the handle forwards here)
// - SetVariation (both classes), the axes of GetFaceMetrics: src/library/Variation.cpp
// - LayOutText: src/text/LayOutText.cpp (runs by font: src/text/FontRuns.h)
// - TextTo3DMesh, TextTo3DSolid: src/text/TextMesh.cpp
// - CreateCharDistanceField, CreateGlyphDistanceField:
//   src/distancefield/CreateCharDistanceField.cpp
#include <velquin/VFontFT.h>

#include "VFontFTImpl.h"
#include "VFontLibraryFTImpl.h"

#include <stdexcept>
#include <utility>

namespace Velquin {

VFontFTImpl::VFontFTImpl(FT_Face face_, std::shared_ptr<VFontLibraryFTImpl> owner)
    : library(std::move(owner)), face(face_)
{
}

VFontFTImpl::~VFontFTImpl()
{
    FT_Done_Face(face);
}

void VFontFTImpl::Update(int pixelWidth, int pixelHeight)
{
    sizeAccepted = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth),
                                      static_cast<FT_UInt>(pixelHeight)) == 0;
}

VFontFT::VFontFT(const std::shared_ptr<VFontFTImpl>& impl_) : impl(impl_)
{
    if (impl == nullptr) {
        throw std::invalid_argument("VFontFT needs an open font implementation");
    }
}

VFontFT::VFontFT(const VFontFT& other) = default;

VFontFT& VFontFT::operator=(const VFontFT& other) = default;

VFontFT::~VFontFT() = default;

void VFontFT::Update(int pixelWidth, int pixelHeight)
{
    impl->Update(pixelWidth, pixelHeight);
}

VFaceMetrics VFontFT::GetFaceMetrics() const
{
    return impl->GetFaceMetrics();
}

} // namespace Velquin
