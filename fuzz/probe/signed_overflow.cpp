// Built and run like a fuzz target, but overflows a signed int on every input:
// the fuzz stage checks that this run fails, so a sanitizer report can never
// pass unnoticed.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t*, size_t size)
{
    volatile int largest = INT_MAX;
    volatile int sum = largest + (int) (size % 2 + 1);
    return sum == 0 ? 1 : 0;
}
