/*
 * Lays out text with a font and its fallbacks: each font's shaper is made if needed and brought up
 * to date, then the font's own shaper does the layout with the fallbacks' shapers at hand.
 */
#include <velquin/VFontFT.h>

#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"
#include "text/LayOutText.h"
#include "text/TextShaper.h"

#include <memory>
#include <stdexcept>

namespace Velquin {

TextShaper& FollowingShaper(VFontFTImpl& font)
{
    if (font.textShaper == nullptr) {
        font.textShaper = std::make_shared<TextShaper>(font.face);
    }
    // Done on every call, since the shaper outlives the call and the font's size or variation may
    // change in between.
    font.textShaper->Follow(font.variation);
    return *font.textShaper;
}

VTextLayout VFontFT::LayOutText(const std::string& utf8)
{
    return LayOutText(utf8, VTextStyle());
}

VTextLayout VFontFT::LayOutText(const std::string& utf8, const VTextStyle& style)
{
    TextShaper& shaper = FollowingShaper(*impl);
    std::vector<TextShaper*> others;
    others.reserve(style.fallbacks.size());
    for (const std::shared_ptr<VFontFT>& fallback : style.fallbacks) {
        if (fallback == nullptr) {
            throw std::invalid_argument("a fallback font is null");
        }
        others.push_back(&FollowingShaper(*VFontFTAccess::Impl(*fallback)));
    }
    VTextLayout layout = shaper.LayOut(utf8, style, others);
    layout.pixelSize = static_cast<float>(impl->face->size->metrics.y_ppem);
    return layout;
}

} // namespace Velquin
