#ifndef VELQUIN_OUTLINE_CACHEGROWTH_H
#define VELQUIN_OUTLINE_CACHEGROWTH_H

namespace Velquin {

// Makes room for one more record in a glyph cache (a std::unordered_map),
// growing its buckets four-fold rather than the standard library's two-fold:
// each growth walks every cached node, which by then are spread over memory
// that has left the processor's caches, so halving the walks saves more time
// than the at most four times 8 bytes per record of buckets costs.
template <typename Cache>
void GrowForOneMore(Cache& cache)
{
    if (static_cast<float>(cache.size() + 1) >
        static_cast<float>(cache.bucket_count()) * cache.max_load_factor()) {
        cache.reserve(4 * (cache.size() + 1));
    }
}

} // namespace Velquin

#endif
