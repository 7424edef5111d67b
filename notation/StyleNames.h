#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// A style name as the device's list is searched for it: cut before the last
// ".zvk" (any case), only ASCII letters and digits kept, lower-cased.
// "Pop 16.ZVK", "pop16.zvk" and "Pop16" are one style.
juce::String normalisedStyleName (const juce::String& name);

} // namespace plexa
