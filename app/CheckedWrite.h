#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// Replaces the target with exactly these bytes, or leaves it as it was.
// The bytes go to a temporary file beside the target; only when the stream
// reported no error after the write and after the flush, and the file on disk
// holds every byte, is it moved over the target. A target that exists but may
// not be written is refused. (juce::File::replaceWithData moves a truncated file
// over the target when the write fails part way, and still returns true.)
bool writeFileChecked (const juce::File& target, const void* data, size_t size);

// The text's UTF-8 bytes, without byte-order mark or terminating zero.
bool writeFileChecked (const juce::File& target, const juce::String& text);

} // namespace plexa
