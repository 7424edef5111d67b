#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as the program holds a file's or a paste's text: taken as
// UTF-8, whatever they are.
inline juce::String fuzzText (const uint8_t* data, size_t size)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
}

// Stops the run at a broken promise, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition) do { if (! (condition)) __builtin_trap(); } while (false)
