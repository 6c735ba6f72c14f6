#ifndef VELQUIN_TESTS_REFERENCEFACE_H
#define VELQUIN_TESTS_REFERENCEFACE_H

#include <ft2build.h>
#include FT_FREETYPE_H

namespace VelquinTest {

// A face opened on a FreeType instance of its own, the way the library opens
// one (face 0 unless told, the Microsoft Symbol map when FreeType selected
// none), so that tests can compare the library's results with FreeType's bare
// ones. face is null when the file does not open.
class ReferenceFace {
public:
    ReferenceFace(const char* path, int pixelWidth, int pixelHeight, int faceIndex = 0)
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, path, faceIndex, &face) != 0) {
            face = nullptr;
            return;
        }
        if (face->charmap == nullptr) {
            FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
        }
        sizeAccepted = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth),
                                          static_cast<FT_UInt>(pixelHeight)) == 0;
    }
    ~ReferenceFace()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool sizeAccepted = false;
};

} // namespace VelquinTest

#endif
