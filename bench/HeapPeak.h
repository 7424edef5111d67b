#pragma once

#include <cstddef>

// The benchmark replaces operator new and delete to follow the heap.
namespace plexa::bench
{
std::size_t heapLiveBytes();
void resetHeapPeak(); // the peak starts again from what is live now
std::size_t heapPeakBytes();
} // namespace plexa::bench
