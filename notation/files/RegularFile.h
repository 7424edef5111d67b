#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace plexa
{

// Far above any song the device can hold (40 sections of 255 chord entries),
// and above what the song tab edits comfortably, yet small enough to hold in memory.
constexpr std::size_t songFileByteLimit = 32 * 1024 * 1024;

// What reading a file gave: its bytes, or why there are none.
struct FileContent
{
    enum class Outcome
    {
        read,
        unreadable, // missing, not a regular file, or failed to open or read
        tooLarge    // a regular file longer than the limit
    };

    Outcome outcome = Outcome::unreadable;
    juce::MemoryBlock bytes; // empty unless read
};

// The bytes of a regular file of at most maxBytes bytes; a missing file, a
// folder, a device, a FIFO or a socket, and a file that cannot be opened or read
// are unreadable, a longer file is too large. A FIFO without a writer never
// blocks, a device or a growing file is never read past maxBytes + 1 bytes, and
// no more than that is ever allocated.
FileContent readRegularFile (const juce::File& file, std::size_t maxBytes);

// Whether the path itself, a link not followed, is a regular file: what may be
// removed without touching a device, a FIFO, a socket or what a link names.
bool isRegularFileItself (const juce::File& file);

// The bytes decoded as juce::File::loadFileAsString decodes a file's.
juce::String decodedFileText (juce::MemoryBlock bytes);

// As readRegularFile, decoded; empty text when the file cannot be read.
juce::String readRegularFileText (const juce::File& file, std::size_t maxBytes);

} // namespace plexa
