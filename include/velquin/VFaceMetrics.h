#ifndef VELQUIN_VFACEMETRICS_H
#define VELQUIN_VFACEMETRICS_H

#include <string>
#include <vector>

namespace Velquin {

// One bitmap strike of a face: the pixel size that selects it in
// CreateFontFT or Update (FreeType's x_ppem and y_ppem, rounded to whole
// pixels).
struct VFixedSize {
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// Font-wide information about one face. Plain value record.
struct VFaceMetrics {
    std::string familyName, styleName;   // empty where the face has none
    int faceIndex = 0, faceCount = 0;
    int unitsPerEm = 0;                  // 0 for a face that is not scalable
    bool scalable = false;
    std::vector<VFixedSize> fixedSizes;  // bitmap strikes, as FreeType lists them
    int pixelWidth = 0, pixelHeight = 0; // the size in use now (x_ppem, y_ppem of the face's size)
    bool sizeAccepted = false;           // whether FreeType accepted the last size request
    // At the current size, 26.6 as float (64 = 1 px), y up:
    float ascender = 0, descender = 0, lineHeight = 0, underlinePosition = 0, underlineThickness = 0;
};

} // namespace Velquin

#endif
