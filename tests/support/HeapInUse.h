#pragma once

#include <cstddef>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  #define PLEXA_SANITIZER_HEAP 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define PLEXA_SANITIZER_HEAP 1
#endif

#if defined(PLEXA_SANITIZER_HEAP)
// The sanitizer runtime's own count; not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
 #include <malloc.h>
#endif

namespace plexa::test
{
// Bytes the process holds on the heap right now, from the allocator's own count
// (the sanitizer's when one replaces the allocator). Only differences mean anything.
inline std::size_t heapInUse()
{
#if defined(PLEXA_SANITIZER_HEAP)
    return __sanitizer_get_current_allocated_bytes();
#else
    malloc_trim (0); // counts freed small blocks, which the allocator otherwise keeps aside, as free
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
} // namespace plexa::test
