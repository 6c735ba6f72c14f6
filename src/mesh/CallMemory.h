#ifndef VELQUIN_MESH_CALLMEMORY_H
#define VELQUIN_MESH_CALLMEMORY_H

// The working memory of one mesh call. A glyph's steps fill about a dozen
// small arrays that all live until the call returns; taking them from one
// block on the caller's stack instead of the heap saves an allocation and a
// release each, about a hundred instructions apiece. Nothing outlives the
// call: the block goes with the frame that holds it.

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace Velquin {

// The arrays of the records that the steps hand one another. Default-made,
// they take memory from the heap, as std::vector does; given a CallMemory's
// resource, from its block.
template <class T>
using CallVector = std::pmr::vector<T>;

class CallMemory {
public:
    CallMemory() = default;
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    std::pmr::memory_resource* Resource() { return &resource_; }

private:
    // Room for the arrays of an outline of about 150 points; beyond, the
    // heap, in blocks of growing size.
    alignas(std::max_align_t) unsigned char block_[8192];
    std::pmr::monotonic_buffer_resource resource_{block_, sizeof block_, std::pmr::new_delete_resource()};
};

} // namespace Velquin

#endif
