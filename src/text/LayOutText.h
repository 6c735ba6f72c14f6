#ifndef VELQUIN_TEXT_LAYOUTTEXT_H
#define VELQUIN_TEXT_LAYOUTTEXT_H

#include <velquin/VFontFT.h>
#include <velquin/VTextLayout.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin {

class TextShaper;

// The font's shaper, made on first use, brought up to the face's size and
// design coordinates.
TextShaper& FollowingShaper(VFontFTImpl& font);

// LayOutText with fallback fonts, tried in order for the characters the font
// does not map (see TextShaper::LayOut); each laid out at its own current
// size and variation. fallbacks empty: exactly LayOutText(utf8). Throws as
// LayOutText does, and std::invalid_argument for a null fallback.
VTextLayout LayOutTextWithFallbacks(VFontFTImpl& font, const std::string& utf8,
                                    const std::vector<std::shared_ptr<VFontFT>>& fallbacks);

// TextTo3DMesh and TextTo3DSolid over LayOutTextWithFallbacks: each glyph
// decomposed in its own font. Throws as those and LayOutTextWithFallbacks do.
VTextMesh TextTo3DMeshWithFallbacks(VFontFTImpl& font, const std::string& utf8,
                                    const std::vector<std::shared_ptr<VFontFT>>& fallbacks,
                                    float tolerance, float divisor,
                                    std::vector<vqk::Vector3>& vertices,
                                    std::vector<unsigned int>& indices);
VTextMesh TextTo3DSolidWithFallbacks(VFontFTImpl& font, const std::string& utf8,
                                     const std::vector<std::shared_ptr<VFontFT>>& fallbacks,
                                     float tolerance, float divisor, float depth,
                                     float creaseAngle, std::vector<vqk::Vector3>& vertices,
                                     std::vector<vqk::Vector3>& normals,
                                     std::vector<unsigned int>& indices);

} // namespace Velquin

#endif
