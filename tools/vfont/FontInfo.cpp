// vfont info: face details that the library's interface does not give, read
// with FreeType directly. The only file of the tool that includes FreeType.

#include "Commands.h"

#include "DefaultFont.h"
#include "ToolError.h"

#include <velquin/VFontLibraryFT.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <iostream>
#include <memory>
#include <string>

namespace vfont {

namespace {

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

std::string EncodingName(FT_Encoding encoding)
{
    switch (encoding) {
    case FT_ENCODING_UNICODE: return "Unicode";
    case FT_ENCODING_MS_SYMBOL: return "Microsoft Symbol";
    case FT_ENCODING_SJIS: return "Shift JIS";
    case FT_ENCODING_PRC: return "PRC";
    case FT_ENCODING_BIG5: return "Big5";
    case FT_ENCODING_WANSUNG: return "Wansung";
    case FT_ENCODING_JOHAB: return "Johab";
    case FT_ENCODING_ADOBE_STANDARD: return "Adobe Standard";
    case FT_ENCODING_ADOBE_EXPERT: return "Adobe Expert";
    case FT_ENCODING_ADOBE_CUSTOM: return "Adobe Custom";
    case FT_ENCODING_ADOBE_LATIN_1: return "Adobe Latin-1";
    case FT_ENCODING_OLD_LATIN_2: return "Old Latin-2";
    case FT_ENCODING_APPLE_ROMAN: return "Apple Roman";
    case FT_ENCODING_NONE: return "none";
    default: break;
    }
    const auto tag = static_cast<unsigned long>(encoding);
    std::string name = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        name.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return name + "'";
}

std::string DescribeCharmap(FT_CharMap charmap)
{
    return EncodingName(charmap->encoding) + " (platform " + std::to_string(charmap->platform_id) +
           ", encoding " + std::to_string(charmap->encoding_id) + ")";
}

std::string OrNone(const char* text)
{
    return text != nullptr && *text != '\0' ? text : "(none)";
}

} // namespace

int RunInfo(const std::string& requestedPath)
{
    std::string path = requestedPath;
    if (path.empty()) {
        Velquin::VFontLibraryFT library;
        path = DefaultFontPath(library);
    }

    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        throw ToolError(kExitFailure, "cannot start FreeType");
    }
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    // Face 0, as the library opens it.
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
        throw ToolError(kExitFailure, "cannot open font: " + path);
    }
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);

    std::cout << "path:        " << path << "\n";
    std::cout << "format:      " << OrNone(FT_Get_Font_Format(face.get())) << "\n";
    std::cout << "family:      " << OrNone(face->family_name) << "\n";
    std::cout << "style:       " << OrNone(face->style_name) << "\n";
    std::cout << "faces:       " << face->num_faces << " (face 0 shown; the library opens face 0)\n";
    std::cout << "glyphs:      " << face->num_glyphs << "\n";
    if (FT_IS_SCALABLE(face.get())) {
        std::cout << "scalable:    yes, " << face->units_per_EM << " units per em\n";
    } else {
        std::cout << "scalable:    no\n";
    }
    std::cout << "fixed sizes:";
    if (face->num_fixed_sizes == 0) {
        std::cout << " none";
    }
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& size = face->available_sizes[i];
        std::cout << (i == 0 ? " " : ", ") << size.width << "x" << size.height << " px ("
                  << ((size.y_ppem + 32) >> 6) << " ppem)";
    }
    std::cout << "\n";
    std::cout << "charmap:     "
              << (face->charmap != nullptr ? DescribeCharmap(face->charmap)
                                           : std::string("none selected: character codes are "
                                                         "taken as glyph indices"))
              << "\n";
    std::cout << "charmaps:   ";
    if (face->num_charmaps == 0) {
        std::cout << " none";
    }
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        std::cout << (i == 0 ? " " : ", ") << DescribeCharmap(face->charmaps[i]);
    }
    std::cout << "\n";
    return kExitOk;
}

} // namespace vfont
