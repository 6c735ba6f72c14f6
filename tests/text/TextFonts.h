#ifndef VELQUIN_TESTS_TEXTFONTS_H
#define VELQUIN_TESTS_TEXTFONTS_H

// Fonts from Debian packages that scripts/setup installs, for shaping:
// DejaVu Sans (fonts-dejavu-core) also covers Hebrew and Arabic.
namespace VelquinTest {

constexpr const char* kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
constexpr const char* kLohitDevanagari =
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
constexpr const char* kFreeSerif = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";

} // namespace VelquinTest

#endif
