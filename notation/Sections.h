#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace plexa
{

// The device's own numbers, sent on the wire unchanged.
enum SectionKind : int
{
    Intro = 0,
    Main = 1,
    Fill = 2,
    Ending = 3
};

struct SectionId
{
    int kind = SectionKind::Intro;
    int variation = 0; // from 0: Main A is 0, Main B is 1, ...

    bool operator== (const SectionId& other) const { return kind == other.kind && variation == other.variation; }
    bool operator!= (const SectionId& other) const { return ! operator== (other); }
};

// The canonical names offered by the section choosers, in their order.
inline constexpr std::array<const char*, 15> sectionChoices {
    "Intro", "Intro2", "Intro3",
    "MainA", "MainB", "MainC", "MainD",
    "Fill1", "Fill2", "Fill3", "Fill4", "Fill5",
    "Ending", "Ending2", "Ending3"
};

// True when the name denotes a device section; on failure the record is left as it was.
bool parseSectionName (const juce::String& name, SectionId& id);

// "Intro", "Intro2", "MainA".."MainD", "Fill1", "Ending", "Ending2", ...; empty for an unknown kind.
juce::String sectionName (int kind, int variation);

// "Intro 1", "Main A", "Fill 1", "End 1"; "?" for an unknown kind.
juce::String sectionLabel (int kind, int variation);

// The trimmed name starts with "intro", whatever its case.
bool isIntroName (const juce::String& name);

} // namespace plexa
