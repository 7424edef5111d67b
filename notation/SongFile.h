#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace plexa
{

// The song header as the song tab edits it.
struct SongInfo
{
    juce::String name;
    juce::String key;
    juce::String tempo;
    juce::String style;
    juce::String meter;
    bool autoMode = false; // chords advance at bar starts; else the pedal advances them

    bool operator== (const SongInfo& other) const
    {
        return name == other.name && key == other.key && tempo == other.tempo && style == other.style
            && meter == other.meter && autoMode == other.autoMode;
    }
    bool operator!= (const SongInfo& other) const { return ! operator== (other); }
};

// One section of a song: its name, its chord row and whether it is in the loop region.
struct SectionRow
{
    juce::String name;
    juce::String chords;
    bool loop = false;

    bool operator== (const SectionRow& other) const
    {
        return name == other.name && chords == other.chords && loop == other.loop;
    }
    bool operator!= (const SectionRow& other) const { return ! operator== (other); }
};

// The whole text of a .zsng file. fallbackStyle is written when the song names no style.
juce::String writeZsng (const SongInfo& info, const std::vector<SectionRow>& rows, const juce::String& fallbackStyle);

// Reads a .zsng text. False with the error set when it is no song or holds no section;
// when the first line is wrong, info and rows are left untouched.
bool readZsng (const juce::String& text, SongInfo& info, std::vector<SectionRow>& rows, juce::String& error);

} // namespace plexa
