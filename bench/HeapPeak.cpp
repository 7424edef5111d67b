/*
 * Replaces the global operator new and delete to keep a count of live heap bytes and the highest
 * value it has reached. A measurement notes the live count, resets the peak, runs its work and
 * then reads the peak. The counters are process-wide, so other threads' allocations count too.
 */
#include "bench/HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of the benchmark process passes through here, so a parser's
// peak can be read as the most that was live at once while it ran.
namespace
{
std::atomic<std::size_t> liveBytes { 0 };
std::atomic<std::size_t> peakBytes { 0 };

void* allocate (std::size_t size)
{
    auto* p = std::malloc (size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    // fetch_add returns the total before the addition, so the size is added once more. The usable
    // size is counted because release has only the pointer to work it out from.
    const auto live = liveBytes.fetch_add (malloc_usable_size (p)) + malloc_usable_size (p);
    auto peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a value at
    // least as high.
    while (live > peak && ! peakBytes.compare_exchange_weak (peak, live))
    {
    }
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    liveBytes.fetch_sub (malloc_usable_size (p));
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace plexa::bench
{
std::size_t heapLiveBytes() { return liveBytes.load(); }

void resetHeapPeak() { peakBytes.store (liveBytes.load()); }

std::size_t heapPeakBytes() { return peakBytes.load(); }
} // namespace plexa::bench
