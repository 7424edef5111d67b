#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace plexa
{

// Far above any song the device can hold (40 sections of 255 chord entries),
// and above what the song tab edits comfortably, yet small enough to hold in memory.
constexpr std::size_t songFileByteLimit = 32 * 1024 * 1024;

// The bytes of a regular file of at most maxBytes bytes; nothing for a missing
// file, a folder, a device, a FIFO or a socket, a file that cannot be opened or
// read, and a file longer than maxBytes. A FIFO without a writer never blocks,
// a device or a growing file is never read past maxBytes + 1 bytes, and no more
// than that is ever allocated.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes);

// As readRegularFile, decoded as juce::File::loadFileAsString decodes; empty
// text when the file cannot be read.
juce::String readRegularFileText (const juce::File& file, std::size_t maxBytes);

} // namespace plexa
