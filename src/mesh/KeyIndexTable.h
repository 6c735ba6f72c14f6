#ifndef VELQUIN_MESH_KEYINDEXTABLE_H
#define VELQUIN_MESH_KEYINDEXTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Velquin {

// An open-addressing table from 64-bit keys to indices, with linear
// probing: the repair looks up a key per point and per segment, and a table
// of nodes would allocate for each. kNoKey is never a key.
class KeyIndexTable {
public:
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

    explicit KeyIndexTable(std::size_t expected = 0) { Reset(expected); }

    // Empties the table, with room for expected keys before it grows; keeps
    // its block when that is large enough.
    void Reset(std::size_t expected);

    // The index stored under key, and false; or, when there is none, stores
    // index under it and gives it back with true.
    std::pair<int, bool> FindOrInsert(std::uint64_t key, int index)
    {
        if (2 * (count_ + 1) > capacity_) {
            Grow();
        }
        for (std::size_t slot = SlotOf(key, capacity_ - 1);; slot = (slot + 1) & (capacity_ - 1)) {
            Slot& at = slots_[slot];
            if (at.key == key) {
                return {at.index, false};
            }
            if (at.key == kNoKey) {
                at = {key, index};
                ++count_;
                return {index, true};
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        int index;
    };

    static std::size_t SlotOf(std::uint64_t key, std::size_t mask)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    void Grow();

    // Keys and indices side by side: a probe reads one cache line. Every
    // byte of an empty slot is 0xff, so that emptying is one fill.
    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

} // namespace Velquin

#endif
