#ifndef VELQUIN_TESTS_CHARACTERMAP_H
#define VELQUIN_TESTS_CHARACTERMAP_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace VelquinTest {

struct MappedCharacter {
    FT_ULong code;
    FT_UInt glyphIndex;
};

// Every entry of the face's selected character map, in code order; none
// when the face has no character map selected.
inline std::vector<MappedCharacter> CharacterMap(FT_Face face)
{
    std::vector<MappedCharacter> characters;
    FT_UInt glyphIndex = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyphIndex); glyphIndex != 0;
         code = FT_Get_Next_Char(face, code, &glyphIndex)) {
        characters.push_back({code, glyphIndex});
    }
    return characters;
}

} // namespace VelquinTest

#endif
