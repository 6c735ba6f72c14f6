#include <velquin/VFontFT.h>

#include "outline/CacheGrowth.h"
#include "outline/OutlineChecks.h"
#include "library/VFontFTImpl.h"

#include <cstdint>
#include <memory>

namespace Velquin {

namespace {

// The first call for a character: extracts the outline and the metrics and
// caches the record. Kept out of line so that a cache hit in Decompose saves
// and restores none of the registers that this path needs.
#if defined(__GNUC__)
__attribute__((noinline))
#elif defined(_MSC_VER)
__declspec(noinline)
#endif
std::shared_ptr<VFontChar> DecomposeUncached(VFontFTImpl& font, wchar_t character)
{
    // Throws one of GlyphOutline's messages before anything is cached.
    const auto outline = std::make_shared<GlyphOutline>(character, font.face);
    auto record = std::make_shared<VFontChar>(outline);

    // The slot still holds the glyph that the outline was loaded from.
    SetSlotMetrics(font.face->glyph->metrics, *record->metrics);

    GrowForOneMore(font.glyphCache);
    font.glyphCache.emplace(character, record);
    return record;
}

} // namespace

std::shared_ptr<VFontChar> VFontFTImpl::Decompose(wchar_t character)
{
    // The space has no outline worth keeping; callers place it by advance.
    if (character == L' ') {
        return nullptr;
    }
    const auto cached = glyphCache.find(character);
    if (cached != glyphCache.end()) {
        return cached->second;
    }
    return DecomposeUncached(*this, character);
}

std::shared_ptr<VFontChar> VFontFT::Decompose(wchar_t character)
{
    return impl->Decompose(character);
}

} // namespace Velquin
