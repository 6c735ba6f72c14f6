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
    font.textShaper->Follow(font.variation);
    return *font.textShaper;
}

VTextLayout LayOutTextWithFallbacks(VFontFTImpl& font, const std::string& utf8,
                                    const std::vector<std::shared_ptr<VFontFT>>& fallbacks)
{
    TextShaper& shaper = FollowingShaper(font);
    if (fallbacks.empty()) {
        return shaper.LayOut(utf8);
    }
    std::vector<TextShaper*> others;
    others.reserve(fallbacks.size());
    for (const std::shared_ptr<VFontFT>& fallback : fallbacks) {
        if (fallback == nullptr) {
            throw std::invalid_argument("a fallback font is null");
        }
        others.push_back(&FollowingShaper(*VFontFTAccess::Impl(*fallback)));
    }
    return shaper.LayOut(utf8, others);
}

VTextLayout VFontFT::LayOutText(const std::string& utf8)
{
    return FollowingShaper(*impl).LayOut(utf8);
}

} // namespace Velquin
