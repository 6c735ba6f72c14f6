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
    const std::shared_ptr<VFontLibraryFTImpl>& owner, const char* path, int faceIndex,
    int pixelWidth, int pixelHeight)
{
    if (path == nullptr || owner == nullptr || owner->library == nullptr) {
        return nullptr;
    }
    // FreeType reads a negative index as "only probe the format" and the
    // upper 16 bits as a named instance of a variable font; neither is a
    // face of the file.
    if (faceIndex < 0 || faceIndex > 0xFFFF) {
        return nullptr;
    }
    FT_Face opened = nullptr;
    if (FT_New_Face(owner->library, path, faceIndex, &opened) != 0) {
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
    font->Update(pixelWidth, pixelHeight);
    return font;
}

VFontLibraryFT::VFontLibraryFT() : impl(std::make_shared<VFontLibraryFTImpl>()) {}

VFontLibraryFT::VFontLibraryFT(const VFontLibraryFT& other) = default;

VFontLibraryFT& VFontLibraryFT::operator=(const VFontLibraryFT& other) = default;

VFontLibraryFT::~VFontLibraryFT() = default;

std::shared_ptr<VFontFT> VFontLibraryFT::CreateFontFT(const char* path, int pixelWidth,
                                                      int pixelHeight)
{
    return CreateFontFT(path, 0, pixelWidth, pixelHeight);
}

std::shared_ptr<VFontFT> VFontLibraryFT::CreateFontFT(const char* path, int faceIndex,
                                                      int pixelWidth, int pixelHeight)
{
    std::shared_ptr<VFontFTImpl> font =
        VFontLibraryFTImpl::CreateFontFT(impl, path, faceIndex, pixelWidth, pixelHeight);
    if (font == nullptr) {
        return nullptr;
    }
    return std::make_shared<VFontFT>(font);
}

} // namespace Velquin
