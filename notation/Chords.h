#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace plexa
{

// A chord root is 0-11, C being 0, one semitone per step; names use sharps only.
inline constexpr std::array<const char*, 12> noteNames {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"
};

// One of the device's chord types: its code on the wire, the caption of its
// button and the suffix that follows the root in a chord name.
struct ChordTypeInfo
{
    int type;
    const char* label;
    const char* suffix;
};

// In button order, which is not code order.
inline constexpr std::array<ChordTypeInfo, 16> chordTypes { {
    { 0, "Maj", "" },
    { 1, "min", "m" },
    { 6, "7", "7" },
    { 8, "m7", "m7" },
    { 7, "maj7", "maj7" },
    { 5, "sus4", "sus4" },
    { 4, "sus2", "sus2" },
    { 2, "dim", "dim" },
    { 9, "dim7", "dim7" },
    { 10, "m7b5", "m7b5" },
    { 3, "aug", "aug" },
    { 11, "5", "5" },
    { 12, "6", "6" },
    { 13, "m6", "m6" },
    { 14, "9", "9" },
    { 15, "add9", "add9" },
} };

// A spelling of a chord quality that the parser accepts, and the suffix it stands for.
struct ChordAlias
{
    const char* alias;
    const char* suffix;
};

inline constexpr std::array<ChordAlias, 20> chordAliases { {
    { "maj7", "maj7" },
    { "M7", "maj7" },
    { "m7b5", "m7b5" },
    { "dim7", "dim7" },
    { "add9", "add9" },
    { "m6", "m6" },
    { "sus2", "sus2" },
    { "sus4", "sus4" },
    { "min7", "m7" },
    { "dim", "dim" },
    { "aug", "aug" },
    { "sus", "sus4" },
    { "min", "m" },
    { "m7", "m7" },
    { "m", "m" },
    { "7", "7" },
    { "6", "6" },
    { "9", "9" },
    { "5", "5" },
    { "+", "aug" },
} };

struct ParsedChord
{
    int root = 0;
    int type = 0;
    juce::String name;
};

// The table entry with this code, or nullptr.
const ChordTypeInfo* findChordType (int type);

// Root name (any root wraps into 0-11) followed by the type's suffix; an
// unknown type adds nothing.
juce::String chordName (int root, int type);

// Reads a chord as typed, written in a row or pasted from a sheet. On failure
// the record is left exactly as it was.
bool parseChord (const juce::String& text, ParsedChord& chord);

// The same over a view of valid UTF-8 (see TextReading.h), for readers that cut
// one buffer. Chords of the same name share one name string.
bool parseChordView (std::string_view validText, ParsedChord& chord);

// A chord in one byte: root * chordTypes.size() + its place in chordTypes. Readers
// that hold many chords before they know where they go keep these, and make the
// full records once, into storage of the right size.
using ChordCode = std::uint8_t;

// parseChordView's reading, to a code; on failure the code is left as it was.
bool readChordCode (std::string_view validText, ChordCode& code);

// The record parseChordView gives for the chord of this code.
ParsedChord chordOfCode (ChordCode code);

} // namespace plexa
