#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// Replaces the target's bytes with exactly these, or leaves it as it was; nothing
// else about an existing file changes. A link is followed (through a chain, a
// relative one from its own folder): the file it names is written and the link
// stays. Only a regular file is written: a folder, a device, a FIFO or a socket
// is refused without being opened, and so is a file that may not be written;
// both stay as they were. A new file gets the usual rights.
//
// The bytes go to a temporary file of a short name in the target's folder,
// which is moved over the target once every byte reached the disk, when that
// file can carry everything the target has: its owner, group, rights, access
// list and attributes, and the target has no second name. Otherwise (a song of
// the band's folder saved by another member, a hard-linked song, a folder we
// may not write) the bytes are written into the target itself, and its old
// bytes are put back should that fail part way. (On Windows the temporary file
// always takes the target's place.)
//
// Going past the file size limit must fail the write, not end the process:
// the program ignores SIGXFSZ. (juce::File::replaceWithData moves a truncated
// file over the target when the write fails part way, and still returns true.)
bool writeFileChecked (const juce::File& target, const void* data, size_t size);

// The text's UTF-8 bytes, without byte-order mark or terminating zero.
bool writeFileChecked (const juce::File& target, const juce::String& text);

} // namespace plexa
