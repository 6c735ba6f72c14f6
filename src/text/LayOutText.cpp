#include <velquin/VFontFT.h>

#include "library/VFontFTImpl.h"
#include "text/TextShaper.h"

#include <memory>

namespace Velquin {

VTextLayout VFontFT::LayOutText(const std::string& utf8)
{
    if (impl->textShaper == nullptr) {
        impl->textShaper = std::make_shared<TextShaper>(impl->face);
    }
    VTextLayout layout = impl->textShaper->LayOut(utf8);
    layout.pixelSize = static_cast<float>(impl->face->size->metrics.y_ppem);
    return layout;
}

} // namespace Velquin
