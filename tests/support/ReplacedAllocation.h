#ifndef VELQUIN_TEST_REPLACEDALLOCATION_H
#define VELQUIN_TEST_REPLACEDALLOCATION_H

// Replaces the global operator new and delete for a test program of its own
// (include it in one file of the program only): the allocation that
// FailThisAllocation, defined by the test, picks throws std::bad_alloc; the
// others go to malloc and free.

#include <cstdlib>
#include <new>

bool FailThisAllocation(std::size_t size);

void* operator new(std::size_t size)
{
    if (FailThisAllocation(size)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// GCC, optimising with the sanitizers, sees operator new's result reach
// free() here and calls it a mismatch; the pair above and below is the
// matching malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
