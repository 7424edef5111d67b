#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// One queued chord, as extracted from a pasted sheet.
struct Chord
{
    int root = 0;         // 0-11
    int type = 0;         // device chord-type code 0-15
    juce::String name;    // canonical name; the chip's caption
    juce::String heading; // heading of the sheet block it came from
};

} // namespace plexa
