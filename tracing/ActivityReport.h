#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// The three slot lines of the hang report, each "label: name  (age ms)\n",
// the labels padded so that the colons line up.
juce::String activityReport();

} // namespace plexa
