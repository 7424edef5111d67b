#include "player/SectionAnalysisCache.h"

namespace plexa
{

std::shared_ptr<const SectionInfo> SectionAnalysisCache::analyse (const std::vector<SectionRow>& sections,
                                                                  int index, int beatsInBar)
{
    if (index < 0 || index >= (int) sections.size())
        return noSection;

    if (entries.size() != sections.size())
        entries.resize (sections.size());

    auto& entry = entries[(size_t) index];
    const auto& row = sections[(size_t) index].chords;

    if (entry.info != nullptr && entry.beatsInBar == beatsInBar && entry.row == row)
        return entry.info;

    auto info = std::make_shared<const SectionInfo> (analyseRow (index, row, beatsInBar));

    // The row reader takes the meter itself: keep the result only when the meter
    // did not change while it read, so a stale parse is never remembered.
    if (beatsPerBar() == beatsInBar)
        entry = { row, beatsInBar, info };
    else
        entry = {};

    return info;
}

} // namespace plexa
