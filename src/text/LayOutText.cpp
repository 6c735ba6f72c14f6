#include <velquin/VFontFT.h>

#include "library/VFontFTImpl.h"
#include "text/TextShaper.h"

#include <memory>

namespace Velquin {

VTextLayout VFontFT::LayOutText(const std::string& utf8)
{
    return LayOutText(utf8, VTextStyle());
}

VTextLayout VFontFT::LayOutText(const std::string& utf8, const VTextStyle& style)
{
    if (impl->textShaper == nullptr) {
        impl->textShaper = std::make_shared<TextShaper>(impl->face);
    }
    return impl->textShaper->LayOut(utf8, style);
}

} // namespace Velquin
