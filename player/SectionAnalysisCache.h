#pragma once

#include "notation/SongFile.h"
#include "player/SectionInfo.h"

#include <memory>
#include <vector>

namespace plexa
{

// Remembers the last analysis of each section so that the beat handler does not
// parse a long row on every beat. An entry is used only while the section's row
// text and the beats per bar are exactly those it was made from, so no reader
// ever sees a row older than the last edit. Not thread-safe: its owner's lock guards it.
class SectionAnalysisCache
{
public:
    // The analysis of sections[index]; an index outside the list gives the empty analysis (index -1).
    // The result stays valid after later calls and edits.
    std::shared_ptr<const SectionInfo> analyse (const std::vector<SectionRow>& sections, int index, int beatsInBar);

private:
    struct Entry
    {
        juce::String row;
        int beatsInBar = 0;
        std::shared_ptr<const SectionInfo> info;
    };

    std::vector<Entry> entries;
    std::shared_ptr<const SectionInfo> noSection = std::make_shared<const SectionInfo>();
};

} // namespace plexa
