#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// Replaces the target with exactly these bytes, or leaves it as it was.
// The bytes go to a temporary file of a short name in the target's folder; only
// when every byte was written and reached the disk is it moved over the target.
// A link is followed (through a chain, a relative one from its own folder): the
// file it names is replaced and the link stays. An existing file keeps its
// rights (and, where the system allows, its owner); a new one gets the usual
// rights. Only a regular file is replaced: a folder, a device, a FIFO or a
// socket is refused without being opened, and so is a file that may not be
// written; both stay as they were. (juce::File::replaceWithData moves a
// truncated file over the target when the write fails part way, and still
// returns true.)
bool writeFileChecked (const juce::File& target, const void* data, size_t size);

// The text's UTF-8 bytes, without byte-order mark or terminating zero.
bool writeFileChecked (const juce::File& target, const juce::String& text);

} // namespace plexa
