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

// One design axis of a variable font, in the axis's own design units
// (weight 100 to 900, width in percent, slant in degrees, ...).
struct VVariationAxis {
    std::string tag;      // four characters, such as "wght", "wdth", "slnt", "opsz"
    std::string name;     // as the font names it ("Weight"), UTF-8; empty where it has none
    float minimum = 0, defaultValue = 0, maximum = 0;
    float current = 0;    // the value in use now (SetVariation), within minimum..maximum
};

// A named instance of a variable font ("Bold", "Condensed Light").
struct VNamedInstance {
    std::string name;               // UTF-8; empty where the font gives none
    std::vector<float> coordinates; // one per axis, in the order of VFaceMetrics::axes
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
    // A variable font's design axes and named instances; both empty for a
    // font that is not variable.
    std::vector<VVariationAxis> axes;
    std::vector<VNamedInstance> instances;
};

} // namespace Velquin

#endif
