#ifndef VELQUIN_MESH_BANDINDEX_H
#define VELQUIN_MESH_BANDINDEX_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace Velquin {

// Items (segments) in bands along one axis: the band of a coordinate holds
// every item whose range along the axis meets it, so that what a line across
// the axis at that coordinate can meet is found among its band's items
// rather than all of them. A band lists its items in increasing order, as a
// scan of all of them would visit them.
class BandIndex {
public:
    // range(i) gives item i's lowest and highest coordinate along the axis,
    // as a pair of doubles; there are about sqrt(count) bands, at most
    // maxBands.
    template <typename Range>
    BandIndex(std::size_t count, std::size_t maxBands, Range range)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = range(i);
            low_ = std::min(low_, l);
            high_ = std::max(high_, h);
        }
        bands_ = std::max<std::size_t>(1, std::min(maxBands, static_cast<std::size_t>(std::sqrt(double(count)))));
        SetBandWidth();
        // Long items go into many bands; fewer bands keep the memberships
        // (memory and time) within a few per item.
        while (bands_ > 1 && Memberships(count, range) > 8 * count) {
            bands_ /= 2;
            SetBandWidth();
        }
        begin_.assign(bands_ + 1, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = range(i);
            for (std::size_t b = Band(l); b <= Band(h); ++b) {
                ++begin_[b + 1];
            }
        }
        for (std::size_t b = 0; b < bands_; ++b) {
            begin_[b + 1] += begin_[b];
        }
        members_.resize(begin_[bands_]);
        std::vector<std::size_t> fill(begin_.begin(), begin_.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = range(i);
            for (std::size_t b = Band(l); b <= Band(h); ++b) {
                members_[fill[b]++] = i;
            }
        }
    }

    // Whether v lies within some item's range.
    bool Covers(double v) const { return low_ <= v && v <= high_; }

    // The items of v's band, in increasing order.
    const std::size_t* begin(double v) const { return BandBegin(Band(v)); }
    const std::size_t* end(double v) const { return BandEnd(Band(v)); }

    // The bands one by one, 0 ... Bands() - 1 in increasing coordinate: Band
    // grows with v, and an item with range [l, h] is in bands Band(l) ...
    // Band(h) and no other, so that the bands Band(l) ... Band(h) hold every
    // item whose range meets [l, h].
    std::size_t Bands() const { return bands_; }
    std::size_t Band(double v) const
    {
        const double position = (v - low_) / width_;
        if (!(position > 0.0)) {
            return 0;
        }
        if (position >= static_cast<double>(bands_ - 1)) {
            return bands_ - 1;
        }
        return static_cast<std::size_t>(position);
    }
    const std::size_t* BandBegin(std::size_t band) const { return members_.data() + begin_[band]; }
    const std::size_t* BandEnd(std::size_t band) const { return members_.data() + begin_[band + 1]; }

private:
    void SetBandWidth()
    {
        width_ = (high_ - low_) / static_cast<double>(bands_);
        if (!(width_ > 0.0) || !std::isfinite(width_)) {
            bands_ = 1;
            width_ = 1.0;
        }
    }

    template <typename Range>
    std::size_t Memberships(std::size_t count, Range range) const
    {
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto [l, h] = range(i);
            total += Band(h) - Band(l) + 1;
        }
        return total;
    }

    double low_ = std::numeric_limits<double>::infinity();
    double high_ = -std::numeric_limits<double>::infinity();
    double width_ = 1.0;
    std::size_t bands_ = 1;
    std::vector<std::size_t> begin_;
    std::vector<std::size_t> members_;
};

} // namespace Velquin

#endif
