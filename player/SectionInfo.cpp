#include "player/SectionInfo.h"

#include <algorithm>
#include <limits>

namespace plexa
{

SectionInfo analyseRow (int index, const juce::String& row, int beatsInBar)
{
    auto parsed = parseRow (row);

    SectionInfo info;
    info.index = index;
    info.changes = std::move (parsed.changes);
    // Whole bars, rounded up, in integers: the same as the division in floating point.
    // Held so that the length in beats still fits an int for absurdly long rows.
    auto bars = ((juce::int64) parsed.totalBeats + beatsInBar - 1) / beatsInBar;
    info.bars = (int) std::clamp<juce::int64> (bars, 1, std::numeric_limits<int>::max() / beatsInBar);
    info.lengthBeats = info.bars * beatsInBar;
    return info;
}

const Change* changeInEffect (const std::vector<Change>& changes, int position)
{
    if (changes.empty())
        return nullptr;

    auto after = std::upper_bound (changes.begin(), changes.end(), position,
                                   [] (int p, const Change& change) { return p < change.beat; });

    return after == changes.begin() ? &changes.back() : &*(after - 1);
}

} // namespace plexa
