/*
 * Sizes, empties and doubles the table's slot block, keeping the capacity a power of two so that
 * capacity - 1 masks a hash to a slot.
 */
#include "mesh/KeyIndexTable.h"

#include <cstring>

namespace Velquin {

void KeyIndexTable::Reset(std::size_t expected)
{
    static_assert(~std::uint64_t{0} == kNoKey, "an empty slot's key has every bit set");
    std::size_t capacity = 16;
    // Inserting keeps the table at most half full, so 100 expected keys take 256 slots.
    while (capacity < 2 * expected) {
        capacity *= 2;
    }
    if (capacity_ < capacity) {
        slots_.reset(new Slot[capacity]);
        capacity_ = capacity;
    }
    std::memset(static_cast<void*>(slots_.get()), 0xff, capacity_ * sizeof(Slot));
    count_ = 0;
}

void KeyIndexTable::Grow()
{
    const std::size_t capacity = 2 * capacity_;
    std::unique_ptr<Slot[]> slots(new Slot[capacity]);
    std::memset(static_cast<void*>(slots.get()), 0xff, capacity * sizeof(Slot));
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < capacity_; ++i) {
        const Slot& from = slots_[i];
        if (from.key != kNoKey) {
            std::size_t slot = SlotOf(from.key, mask);
            // Stored keys are distinct, so the probe compares none and stops at the first free
            // slot; count_ stays as it was.
            while (slots[slot].key != kNoKey) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = from;
        }
    }
    slots_ = std::move(slots);
    capacity_ = capacity;
}

} // namespace Velquin
