#ifndef VELQUIN_FLATTEN_SMOOTHOUTLINECACHE_H
#define VELQUIN_FLATTEN_SMOOTHOUTLINECACHE_H

#include <velquin/VFontChar.h>
#include <vqk/Vector2.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Velquin {

// The tolerance a smooth outline is made and cached at, in pixels. Finer than
// one 26.6 unit would be lost to the rounding of the points. Throws
// std::invalid_argument for one that is not finite or not above 0.
inline float EffectiveTolerance(float tolerance)
{
    constexpr float kFinestTolerance = 1.0f / 64.0f;
    if (!std::isfinite(tolerance) || !(tolerance > 0.0f)) {
        throw std::invalid_argument("smooth outline tolerance must be finite and above 0 pixels");
    }
    return tolerance < kFinestTolerance ? kFinestTolerance : tolerance;
}

// What a smooth outline depends on: the glyph (characters are mapped to
// glyphs first, so a character and its glyph share a record), the tolerance
// after its lower limit is applied, the face's scale at the call (one pair
// of scales per pixel size) and its design coordinates, by the number the
// font gives each distinct set (VFontFTImpl::variation).
struct SmoothOutlineKey {
    std::uint32_t glyphIndex;
    float tolerance;            // in pixels
    std::int64_t xScale, yScale; // FreeType's 16.16 size scales
    std::uint32_t variation;     // 0: the default coordinates

    bool operator==(const SmoothOutlineKey& other) const
    {
        return glyphIndex == other.glyphIndex && tolerance == other.tolerance &&
               xScale == other.xScale && yScale == other.yScale &&
               variation == other.variation;
    }
};

struct SmoothOutlineKeyHash {
    std::size_t operator()(const SmoothOutlineKey& key) const
    {
        std::uint64_t h = key.glyphIndex | static_cast<std::uint64_t>(key.variation) << 32;
        std::uint32_t toleranceBits = 0;
        static_assert(sizeof toleranceBits == sizeof key.tolerance, "32-bit float");
        std::memcpy(&toleranceBits, &key.tolerance, sizeof toleranceBits);
        h = h * 0x9E3779B97F4A7C15ull ^ toleranceBits;
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(key.xScale);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(key.yScale);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct SmoothOutlineCache {
    std::unordered_map<SmoothOutlineKey, std::shared_ptr<VFontChar>, SmoothOutlineKeyHash> records;
    // Working space of one call: the points of a glyph before they are copied
    // into a record of their exact size. Kept between calls (up to 16384
    // points) so that the first call for each glyph does not allocate it anew.
    std::vector<vqk::Vector2> points;
};

} // namespace Velquin

#endif
