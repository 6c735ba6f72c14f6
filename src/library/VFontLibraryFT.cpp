#include <velquin/VFontLibraryFT.h>

#include <velquin/VFontFT.h>

#include "VFontFTImpl.h"
#include "VFontLibraryFTImpl.h"

namespace Velquin {

namespace {

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

} // namespace

VFontLibraryFTImpl::VFontLibraryFTImpl() : library(nullptr)
{
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
    }
}

VFontLibraryFTImpl::~VFontLibraryFTImpl()
{
    if (library != nullptr) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

std::shared_ptr<VFontFTImpl> VFontLibraryFTImpl::CreateFontFT(
    const std::shared_ptr<VFontLibraryFTImpl>& owner, const char* path, int pixelWidth,
    int pixelHeight)
{
    if (path == nullptr || owner == nullptr || owner->library == nullptr) {
        return nullptr;
    }
    FT_Face opened = nullptr;
    if (FT_New_Face(owner->library, path, 0, &opened) != 0) {
        return nullptr;
    }
    // FreeType selects only a Unicode map by itself. A face whose only map
    // is Microsoft Symbol would otherwise take character codes as glyph
    // indices; CreateCharBitmap moves codes into the symbol range for it.
    if (opened->charmap == nullptr) {
        FT_Select_Charmap(opened, FT_ENCODING_MS_SYMBOL);
    }
    // Held so that the face is closed if making the implementation throws.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(opened);
    auto font = std::make_shared<VFontFTImpl>(face.get(), owner);
    face.release();
    FT_Set_Pixel_Sizes(font->face, static_cast<FT_UInt>(pixelWidth),
                       static_cast<FT_UInt>(pixelHeight));
    return font;
}

VFontLibraryFT::VFontLibraryFT() : impl(std::make_shared<VFontLibraryFTImpl>()) {}

VFontLibraryFT::VFontLibraryFT(const VFontLibraryFT& other) = default;

VFontLibraryFT& VFontLibraryFT::operator=(const VFontLibraryFT& other) = default;

VFontLibraryFT::~VFontLibraryFT() = default;

std::shared_ptr<VFontFT> VFontLibraryFT::CreateFontFT(const char* path, int pixelWidth,
                                                      int pixelHeight)
{
    std::shared_ptr<VFontFTImpl> font =
        VFontLibraryFTImpl::CreateFontFT(impl, path, pixelWidth, pixelHeight);
    if (font == nullptr) {
        return nullptr;
    }
    return std::make_shared<VFontFT>(font);
}

} // namespace Velquin
