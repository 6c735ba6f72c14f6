#include "geometry/TriangulatorGuard.h"

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_set>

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

// The state of one guarded call, on its thread.
struct GuardedCall {
    std::jmp_buf exit;
    // Blocks that Triangle allocated during the call and has not freed.
    std::unordered_set<void*> blocks;
};

thread_local GuardedCall* activeCall = nullptr;

} // namespace

bool TriangulatorExitIsGuarded() { return true; }

bool RunTriangulatorGuarded(void (*body)(void*), void* context)
{
    // On the heap, so that what Triangle changes in it after setjmp is not
    // lost on the way back (automatic objects changed after setjmp are not
    // reliable after longjmp). Between setjmp and the longjmp that may come
    // back to it lie only body's and Triangle's frames, which hold no object
    // with a destructor.
    const std::unique_ptr<GuardedCall> call = std::make_unique<GuardedCall>();
    activeCall = call.get();
    if (setjmp(call->exit) != 0) {
        activeCall = nullptr;
        for (void* block : call->blocks) {
            std::free(block);
        }
        return false;
    }
    body(context);
    activeCall = nullptr;
    // What Triangle still holds now are its output arrays; the caller owns
    // them and frees them with free.
    return true;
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
    void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (block == nullptr) {
        triexit(1);
    }
    if (Velquin::GuardedCall* call = Velquin::activeCall) {
        bool recorded = true;
        try {
            call->blocks.insert(block);
        } catch (const std::bad_alloc&) {
            recorded = false;
        }
        if (!recorded) {
            std::free(block);
            triexit(1);
        }
    }
    return block;
}

__attribute__((visibility("default"))) void trifree(void* block)
{
    if (Velquin::GuardedCall* call = Velquin::activeCall) {
        call->blocks.erase(block);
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
