#include "mesh/TriangulatorGuard.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The hooks replace Triangle's own through ELF symbol interposition: the
// shared libtriangle calls them through its procedure linkage table, and the
// definitions here come first in the lookup order (the executable, then this
// library, then its dependencies). Elsewhere, or with
// VELQUINFONT_TRIANGLE_HOOKS=0 (a static Triangle, which brings its own
// definitions), Triangle keeps its exit.
#ifndef VELQUINFONT_TRIANGLE_HOOKS
#if defined(__ELF__)
#define VELQUINFONT_TRIANGLE_HOOKS 1
#else
#define VELQUINFONT_TRIANGLE_HOOKS 0
#endif
#endif

#if VELQUINFONT_TRIANGLE_HOOKS

namespace Velquin {
namespace {

// The blocks that Triangle allocated during a guarded call and has not freed:
// an open-addressing set of pointers with linear probing, so that recording
// a block costs no allocation of its own. The first slots sit inline (a
// glyph's call needs a few dozen); beyond them the table moves to the heap.
class LiveBlocks {
public:
    LiveBlocks() = default;
    LiveBlocks(const LiveBlocks&) = delete;
    LiveBlocks& operator=(const LiveBlocks&) = delete;
    ~LiveBlocks() { Reset(); }

    // False when the table could not grow.
    bool Insert(void* block)
    {
        if (2 * (count_ + 1) > capacity_ && !Grow()) {
            return false;
        }
        std::size_t slot = SlotOf(block);
        while (slots_[slot] != nullptr) {
            slot = (slot + 1) & (capacity_ - 1);
        }
        slots_[slot] = block;
        ++count_;
        return true;
    }

    void Erase(void* block)
    {
        if (block == nullptr || count_ == 0) {
            return;
        }
        std::size_t slot = SlotOf(block);
        while (slots_[slot] != block) {
            if (slots_[slot] == nullptr) {
                return; // not Triangle's, or allocated outside the call
            }
            slot = (slot + 1) & (capacity_ - 1);
        }
        // Backward-shift deletion: later entries of the probe run move up, so
        // that no lookup stops early at the freed slot.
        const std::size_t mask = capacity_ - 1;
        std::size_t hole = slot;
        for (std::size_t next = (hole + 1) & mask; slots_[next] != nullptr; next = (next + 1) & mask) {
            const std::size_t home = SlotOf(slots_[next]);
            // Move the entry when its home does not lie cyclically in (hole, next].
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = nullptr;
        --count_;
    }

    // Frees every recorded block.
    void FreeAll()
    {
        for (std::size_t i = 0; i < capacity_ && count_ > 0; ++i) {
            if (slots_[i] != nullptr) {
                std::free(slots_[i]);
                slots_[i] = nullptr;
                --count_;
            }
        }
    }

    // Forgets every block (they now belong to the caller) and returns to the
    // inline table.
    void Reset()
    {
        if (slots_ != inline_) {
            std::free(slots_);
            slots_ = inline_;
            capacity_ = kInline;
        }
        std::fill(inline_, inline_ + kInline, nullptr);
        count_ = 0;
    }

private:
    static constexpr std::size_t kInline = 128;

    std::size_t SlotOf(void* block) const
    {
        const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity_ - 1);
    }

    bool Grow()
    {
        const std::size_t capacity = 2 * capacity_;
        auto* slots = static_cast<void**>(std::calloc(capacity, sizeof(void*)));
        if (slots == nullptr) {
            return false;
        }
        void** old = slots_;
        const std::size_t oldCapacity = capacity_;
        slots_ = slots;
        capacity_ = capacity;
        count_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i] != nullptr) {
                std::size_t slot = SlotOf(old[i]);
                while (slots_[slot] != nullptr) {
                    slot = (slot + 1) & (capacity_ - 1);
                }
                slots_[slot] = old[i];
                ++count_;
            }
        }
        if (old != inline_) {
            std::free(old);
        }
        return true;
    }

    void* inline_[kInline] = {};
    void** slots_ = inline_;
    std::size_t capacity_ = kInline;
    std::size_t count_ = 0;
};

// The state of one guarded call, on its thread.
struct GuardedCall {
    std::jmp_buf exit;
    LiveBlocks blocks;
    GuardedCall* outer = nullptr; // the call this one runs within, if any
};

// Static storage, reused by every call on the thread: what Triangle changes
// in it after setjmp is not lost on the way back (automatic objects changed
// after setjmp are not reliable after longjmp).
thread_local GuardedCall threadCall;
thread_local GuardedCall* activeCall = nullptr;

// Runs body in call. After the longjmp, everything is read back from
// activeCall, which is not an automatic object. Between setjmp and the
// longjmp lie only body's and Triangle's frames, which hold no object with a
// destructor.
bool RunIn(GuardedCall& call, void (*body)(void*), void* context)
{
    call.outer = activeCall;
    activeCall = &call;
    if (setjmp(call.exit) != 0) {
        GuardedCall* const failed = activeCall;
        activeCall = failed->outer;
        failed->blocks.FreeAll();
        failed->blocks.Reset();
        return false;
    }
    body(context);
    activeCall = call.outer;
    // What Triangle still holds now are its output arrays; the caller owns
    // them and frees them with free.
    call.blocks.Reset();
    return true;
}

} // namespace

bool TriangulatorExitIsGuarded() { return true; }

bool RunTriangulatorGuarded(void (*body)(void*), void* context)
{
    if (activeCall == nullptr) {
        return RunIn(threadCall, body, context);
    }
    // A call nested in another (body itself calling a guarded
    // triangulation) gets a state of its own.
    const std::unique_ptr<GuardedCall> nested = std::make_unique<GuardedCall>();
    return RunIn(*nested, body, context);
}

} // namespace Velquin

extern "C" {

// Triangle's exit hook. Outside a guarded call it ends the process with the
// status, as Triangle's own does.
__attribute__((visibility("default"))) void triexit(int status)
{
    if (Velquin::activeCall != nullptr) {
        std::longjmp(Velquin::activeCall->exit, 1);
    }
    std::exit(status);
}

// Triangle's allocator. An exhausted allocation gives up through triexit, as
// Triangle's own does, only without the message.
__attribute__((visibility("default"))) void* trimalloc(int size)
{
    // A negative size is Triangle's own size computation overflowing: give
    // up rather than hand it a block smaller than it will write.
    if (size < 0) {
        triexit(1);
    }
    void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (block == nullptr) {
        triexit(1);
    }
    if (Velquin::GuardedCall* call = Velquin::activeCall) {
        if (!call->blocks.Insert(block)) {
            std::free(block);
            triexit(1);
        }
    }
    return block;
}

__attribute__((visibility("default"))) void trifree(void* block)
{
    if (Velquin::GuardedCall* call = Velquin::activeCall) {
        call->blocks.Erase(block);
    }
    std::free(block);
}

} // extern "C"

#else // !VELQUINFONT_TRIANGLE_HOOKS

namespace Velquin {

bool TriangulatorExitIsGuarded() { return false; }

bool RunTriangulatorGuarded(void (*body)(void*), void* context)
{
    body(context);
    return true;
}

} // namespace Velquin

#endif
