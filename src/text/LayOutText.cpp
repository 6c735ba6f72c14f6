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
    impl->textShaper->Follow(impl->variation);
    return impl->textShaper->LayOut(utf8);
}

} // namespace Velquin
