#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// One rhythm style on the device's SD card.
struct StyleItem
{
    int id = 0;        // the device's 14-bit style number
    juce::String name; // as the device sends it, trimmed
};

} // namespace plexa
