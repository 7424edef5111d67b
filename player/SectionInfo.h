#pragma once

#include "notation/ChordRow.h"

#include <vector>

namespace plexa
{

// The analysis of one section of the arrangement, made from its row text.
struct SectionInfo
{
    int index = -1;              // -1: no such section
    std::vector<Change> changes; // ascending beat from the section start
    int lengthBeats = 0;         // bars * beats per bar; 0 for no section
    int bars = 1;                // whole bars, at least 1
};

// Analyses a row under the given beats per bar: the row's length rounded up to
// whole bars, at least one.
SectionInfo analyseRow (int index, const juce::String& row, int beatsInBar);

// The change sounding at a position: the last one at or before it, else the
// last of the list (the chord left over from the previous pass, which repeats).
// nullptr for an empty list. The list must be in ascending beat order.
const Change* changeInEffect (const std::vector<Change>& changes, int position);

} // namespace plexa
