// Where the music is: the playing bar and beat, and the one-line follow status.

#include "player/ArrangementPlayer.h"

#include <algorithm>

namespace plexa
{

// While following, the position is the player's own; otherwise the device's,
// shown in every section that bears the device section's name.
bool ArrangementPlayer::isPlayingBar (int section, int bar)
{
    // The test for a known position is needed because -1 / 4 is 0 in C++, which would mark bar 0
    // as playing.
    if (follow)
        return section == arrIdx && followPos >= 0 && bar == followPos / beatsPerBar();

    // activeKind also changes when the player arms a section, so the name can match before the
    // device gets there. After a stop syncBar is -1 and no bar from 0 up matches.
    return isValidIndex (section) && activeKind >= 0 && sections[(size_t) section].name == deviceSectionName()
           && bar == syncBar;
}

bool ArrangementPlayer::isPlayingBeat (int section, int beat)
{
    // No test for -1 is needed here, as beats count from 0 and never equal it.
    if (follow)
        return section == arrIdx && beat == followPos;

    // Splits the section beat into the device's terms: with 4 beats in a bar, beat 6 is bar 1,
    // beat 2. onSyncBeat() stores the device beat less one, so that matches a reported beat 3.
    const auto beatsInBar = beatsPerBar();
    return isValidIndex (section) && activeKind >= 0 && sections[(size_t) section].name == deviceSectionName()
           && beat / beatsInBar == syncBar && beat % beatsInBar == syncBeat;
}

juce::String ArrangementPlayer::diagnosticLine()
{
    if (! follow || ! isValidIndex (arrIdx))
        return {};

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (arrIdx, beatsInBar);
    // An unknown position is shown as the first beat, while device values of -1 appear as 0.
    const auto position = std::max (followPos, 0);
    const auto* sounding = changeInEffect (info->changes, position);

    auto line = juce::String::fromUTF8 ("tanı: cihaz ölçü ") + juce::String (syncBar + 1)
                + juce::String::fromUTF8 (" vuruş ") + juce::String (syncBeat + 1);
    line << " | dizilim [" << sections[(size_t) arrIdx].name << "] " << (arrIdx + 1) << "/" << (int) sections.size();
    line << juce::String::fromUTF8 (" ölçü ") << (position / beatsInBar + 1) << "/" << info->bars
         << juce::String::fromUTF8 (" vuruş ") << (position % beatsInBar + 1);
    line << juce::String::fromUTF8 (" | çalan ") << (sounding != nullptr ? sounding->name : juce::String::fromUTF8 ("—"));

    // A negative offset prints its own sign, so only the plus is added.
    if (followOffset != 0)
        line << " | hizalama " << (followOffset > 0 ? "+" : "") << followOffset;

    if (resyncCount != 0)
        line << juce::String::fromUTF8 (" | sıfırlama ") << resyncCount;

    return line;
}

} // namespace plexa
