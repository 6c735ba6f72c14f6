#ifndef VELQUIN_MESH_TRIANGULATORGUARD_H
#define VELQUIN_MESH_TRIANGULATORGUARD_H

// Keeps the host process alive when the Triangle library gives up.
//
// Triangle ends the process through its hook triexit() (after an internal
// inconsistency, or when its allocator trimalloc() finds no memory). The
// library is linked as a shared object that calls triexit, trimalloc and
// trifree through its symbol table, so this library defines all three and
// they take the place of Triangle's own:
// - trimalloc and trifree allocate with malloc and free, as Triangle's do,
//   and record every block that is live while a guarded call runs (in a
//   table per thread that allocates nothing for a glyph's few dozen blocks);
// - triexit returns to the guarded call with longjmp, which then frees every
//   block that Triangle still held. Only Triangle's C frames lie between the
//   two, and they own nothing but those blocks, so nothing leaks.
// Triangle's warnings and internal-error messages are printed before it
// gives up; keeping those away is the job of the input cleaning, which makes
// these paths unreachable for every input it lets through. The guard is the
// last line behind it.
//
// Where Triangle is linked statically (its own triexit then sits in the same
// link), the hooks are left out and Triangle's exit stays; see
// VELQUINFONT_TRIANGLE_HOOKS.

namespace Velquin {

// Runs body(context) on this thread; body calls the triangulator once.
// Returns true when body returned, false when the triangulator gave up, in
// which case every block it allocated during the call, including the arrays
// of its output record, has been freed: the caller must drop, not free, the
// pointers in that record. Calls on different threads are independent.
bool RunTriangulatorGuarded(void (*body)(void* context), void* context);

// Whether the hooks are in place, so that RunTriangulatorGuarded can return
// false instead of the process ending.
bool TriangulatorExitIsGuarded();

} // namespace Velquin

#endif
