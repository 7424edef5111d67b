#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace plexa
{

// Beats (grid cells) per bar for the whole process: 2-16, initially 4.
// Set on the message thread, read anywhere; read it once per operation.
int beatsPerBar();
void setBeatsPerBar (int n);

// Beats per bar of a meter text such as "6/8": its numerator when 2-16, else 4.
int meterBeats (const juce::String& meter);

// One chord change inside a section.
struct Change
{
    int beat = 0; // from the section start
    int root = 0;
    int type = 0;
    juce::String name;

    bool operator== (const Change& other) const
    {
        return beat == other.beat && root == other.root && type == other.type && name == other.name;
    }
    bool operator!= (const Change& other) const { return ! operator== (other); }
};

struct ParsedRow
{
    std::vector<Change> changes; // ascending beat order
    int totalBeats = 0;
};

// Reads a chord row such as "C G:2 Am:2 F*2 - C/G". Never fails: what does not read is skipped.
ParsedRow parseRow (const juce::String& row);

// Writes changes (ascending by beat) of a section of totalBeats beats as a chord row.
juce::String formatRow (std::vector<Change> changes, int totalBeats);

// Length of a row in bars, from the form of its tokens alone.
double rowBars (const juce::String& row);

} // namespace plexa
