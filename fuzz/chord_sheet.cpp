/*
 * Parses arbitrary text as a chord sheet and traps when the counts, blocks or chord names are
 * inconsistent, then tries the same whole text as a single heading.
 */
#include "notation/ChordSheet.h"

#include "FuzzText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace plexa;

    const auto text = fuzzText (data, size);
    const auto sheet = parseSheet (text);

    FUZZ_CHECK (sheet.chordLines >= 0 && sheet.lyricLines >= 0 && sheet.unparsedTokens >= 0);
    // Each block has to account for a chord line: 2 chord lines allow at most 2 blocks.
    FUZZ_CHECK ((int) sheet.blocks.size() <= sheet.chordLines);

    for (auto& block : sheet.blocks)
    {
        FUZZ_CHECK (! block.chords.empty());
        FUZZ_CHECK (block.title.isNotEmpty());
        FUZZ_CHECK (block.sectionName == "Intro" || block.sectionName == "MainA" || block.sectionName == "MainB"
                    || block.sectionName == "MainC" || block.sectionName == "Ending");

        for (auto& chord : block.chords)
            FUZZ_CHECK (chord.name == chordName (chord.root, chord.type));
    }

    // Both are checked only when the heading is accepted; a refusal promises nothing about them
    // here.
    juce::String title, sectionName;
    if (parseSheetHeading (text, title, sectionName))
        FUZZ_CHECK (title.isNotEmpty() && title.length() <= 24 && sectionName.isNotEmpty());

    return 0;
}
