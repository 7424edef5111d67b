#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// Replaces the file with exactly these bytes, or leaves it as it was and returns
// false: the bytes go to a temporary file beside it, which is moved over the
// target only once every byte is known to be written. A folder is never replaced.
bool writeWholeFile (const juce::File& target, const juce::String& utf8Text);

} // namespace plexa
