// Measures the heap that one cached glyph record takes: the outline with its
// four vectors, the VFontChar, the VFontMetrics and their control blocks,
// and apart from these the cache's own node and buckets. Every operator new
// of the process is counted; FreeType allocates with malloc and is not.
#include "BenchFonts.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

struct HeapCount {
    long long allocations = 0;
    long long requestedBytes = 0; // what operator new was asked for
    long long chunkBytes = 0;     // what malloc really holds for it, header included
    long long unsizedReleases = 0; // deletes whose requested size is unknown
};
HeapCount live;

std::size_t ChunkSize(void* block)
{
    return malloc_usable_size(block) + sizeof(std::size_t);
}

// The standard containers release with sized deletes. An unsized one leaves
// the requested count too high, so they are counted and reported.
constexpr std::size_t kUnknownSize = 0;

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++live.allocations;
    live.requestedBytes += static_cast<long long>(size);
    live.chunkBytes += static_cast<long long>(ChunkSize(block));
    return block;
}

void Release(void* block, std::size_t size)
{
    if (block == nullptr) {
        return;
    }
    --live.allocations;
    if (size == kUnknownSize) {
        ++live.unsizedReleases;
    }
    live.requestedBytes -= static_cast<long long>(size);
    live.chunkBytes -= static_cast<long long>(ChunkSize(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block, kUnknownSize); }
void operator delete[](void* block) noexcept { Release(block, kUnknownSize); }
void operator delete(void* block, std::size_t size) noexcept { Release(block, size); }
void operator delete[](void* block, std::size_t size) noexcept { Release(block, size); }

int main()
{
    using namespace VelquinBench;
    const std::vector<BenchFont>& fonts = InstalledFonts();
    if (fonts.empty() || std::string(fonts.front().label) != "DejaVuSans") {
        std::printf("memory: DejaVu Sans not installed (run scripts/setup)\n");
        return 0;
    }
    const BenchFont& font = fonts.front();
    const std::vector<wchar_t>& characters = BenchCharacters(font);

    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    std::vector<std::shared_ptr<Velquin::VFontChar>> held;
    held.reserve(characters.size());

    const HeapCount before = live;
    for (wchar_t character : characters) {
        held.push_back(opened->Decompose(character));
    }
    const HeapCount withCache = live;
    opened.reset(); // frees the cache's nodes and buckets; the records stay held
    const HeapCount recordsOnly = live;

    long long points = 0;
    for (const auto& record : held) {
        points += static_cast<long long>(record->outline->points.size());
    }
    const double n = static_cast<double>(characters.size());
    std::printf("memory: %s, %zu cached glyph records at %d px (%.1f points each): "
                "%.0f bytes per record requested from operator new in %.2f allocations, "
                "%.0f bytes of heap with malloc's chunk headers; the cache's node and "
                "buckets add %.0f bytes (%.0f of heap)\n",
                font.label, characters.size(), kPixelHeight, static_cast<double>(points) / n,
                static_cast<double>(recordsOnly.requestedBytes - before.requestedBytes) / n,
                static_cast<double>(recordsOnly.allocations - before.allocations) / n,
                static_cast<double>(recordsOnly.chunkBytes - before.chunkBytes) / n,
                static_cast<double>(withCache.requestedBytes - recordsOnly.requestedBytes) / n,
                static_cast<double>(withCache.chunkBytes - recordsOnly.chunkBytes) / n);
    if (recordsOnly.unsizedReleases != before.unsizedReleases) {
        std::printf("memory: %lld unsized deletes while measuring; the requested bytes are "
                    "too high by what they released\n",
                    recordsOnly.unsizedReleases - before.unsizedReleases);
    }
    return 0;
}
