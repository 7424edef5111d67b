#pragma once

#include "notation/Chords.h"
#include "notation/TextReading.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace plexa
{

// The chords of one section of a pasted sheet.
struct SheetBlock
{
    juce::String title;       // the heading as written, or "Bölüm N"
    juce::String sectionName; // "Intro", "MainA", "MainB", "MainC" or "Ending"
    std::vector<ParsedChord> chords;
};

struct ParsedSheet
{
    std::vector<SheetBlock> blocks; // only blocks holding chords, in sheet order
    int chordLines = 0;
    int lyricLines = 0;
    int unparsedTokens = 0;
};

// A heading word (UTF-8) and the device section that fits it.
struct SheetHeadingKeyword
{
    const char* keyword;
    const char* sectionName;
};

// Tested in this order; the first that prefixes a heading wins.
inline constexpr std::array<SheetHeadingKeyword, 21> sheetHeadingKeywords { {
    { "intro", "Intro" },
    { "giris", "Intro" },
    { "giri\xc5\x9f", "Intro" },
    { "verse", "MainA" },
    { "kita", "MainA" },
    { "k\xc4\xb1ta", "MainA" },
    { "couplet", "MainA" },
    { "nakarat", "MainB" },
    { "chorus", "MainB" },
    { "koro", "MainB" },
    { "refrain", "MainB" },
    { "bridge", "MainC" },
    { "baglanti", "MainC" },
    { "ba\xc4\x9flant\xc4\xb1", "MainC" },
    { "ara", "MainC" },
    { "solo", "MainC" },
    { "enstrumantal", "MainC" },
    { "outro", "Ending" },
    { "ending", "Ending" },
    { "final", "Ending" },
    { "coda", "Ending" },
} };

// Turns a pasted chord sheet into blocks of chords and counts what it saw.
ParsedSheet parseSheet (const juce::String& text);

// True when the line is a section heading, with its title and section name filled.
bool parseSheetHeading (const juce::String& line, juce::String& title, juce::String& sectionName);

// Appends a block and makes it the current (last) one. An empty title becomes
// "Bölüm " and the block's number, an empty section name "MainA".
void openSheetBlock (ParsedSheet& sheet, const juce::String& title, const juce::String& sectionName);

} // namespace plexa
