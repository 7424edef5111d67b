// The arrangement model: analysis of sections, the resets and the loop region.

#include "player/ArrangementPlayer.h"

#include "device/DeviceLink.h"
#include "notation/Sections.h"

#include <algorithm>

namespace plexa
{

ArrangementPlayer::ArrangementPlayer (DeviceLink* deviceLink) : link (deviceLink) {}

ArrangementPlayer::~ArrangementPlayer() = default;

SectionInfo ArrangementPlayer::analyseSection (int index)
{
    return *analysis (index, beatsPerBar());
}

std::shared_ptr<const SectionInfo> ArrangementPlayer::analysis (int index, int beatsInBar)
{
    return analysisCache.analyse (sections, index, beatsInBar);
}

void ArrangementPlayer::resetFollow()
{
    followPos = -1;
    lastKey.clear();
    lastArmedIdx = -1;
}

void ArrangementPlayer::resetPosition()
{
    resetFollow();
    arrIdx = 0;
    resyncCount = 0;
    deviceKind = -1; // a start is announced afresh
}

int ArrangementPlayer::firstLoopIndex()
{
    auto looped = std::find_if (sections.begin(), sections.end(), [] (const SectionRow& s) { return s.loop; });
    return looped == sections.end() ? -1 : (int) (looped - sections.begin());
}

int ArrangementPlayer::lastLoopIndex()
{
    auto looped = std::find_if (sections.rbegin(), sections.rend(), [] (const SectionRow& s) { return s.loop; });
    return looped == sections.rend() ? -1 : (int) (sections.rend() - looped) - 1;
}

int ArrangementPlayer::nextSectionIndex()
{
    if (sections.empty())
        return -1;

    const auto firstLoop = firstLoopIndex();
    const auto hasLoopRegion = firstLoop >= 0;

    if (hasLoopRegion && arrIdx == lastLoopIndex())
        return firstLoop;

    if (isValidIndex (arrIdx + 1))
        return arrIdx + 1;

    if (hasLoopRegion)
        return firstLoop;

    return std::max (0, firstNonIntroIndex());
}

juce::String ArrangementPlayer::deviceSectionName()
{
    if (activeKind < 0)
        return {};

    return sectionName (activeKind, activeVariation);
}

bool ArrangementPlayer::isValidIndex (int index) const
{
    return index >= 0 && index < (int) sections.size();
}

// Intro, Fill and Ending end by themselves; their successor is armed at once,
// to take over at the end of the section.
bool ArrangementPlayer::isEdgeSection (int index) const
{
    SectionId id;
    if (! isValidIndex (index) || ! parseSectionName (sections[(size_t) index].name, id))
        return false;

    return id.kind == SectionKind::Intro || id.kind == SectionKind::Fill || id.kind == SectionKind::Ending;
}

int ArrangementPlayer::firstNonIntroIndex() const
{
    auto body = std::find_if (sections.begin(), sections.end(),
                              [] (const SectionRow& s) { return ! isIntroName (s.name); });
    return body == sections.end() ? -1 : (int) (body - sections.begin());
}

// The row is read back at once, on the editing thread, so that the next beat
// finds its analysis ready instead of parsing a long row itself.
void ArrangementPlayer::writeRow (int section, std::vector<Change> changes, int totalBeats)
{
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const Change& a, const Change& b) { return a.beat < b.beat; });
    sections[(size_t) section].chords = formatRow (std::move (changes), totalBeats);
    analysis (section, beatsPerBar());
}

void ArrangementPlayer::sendChordNowAndRemember (int root, int type)
{
    lastRoot = root;
    lastType = type;
    link->sendChordNow (root, type);
    lastKey = chordKey (root, type);
}

juce::String ArrangementPlayer::chordKey (int root, int type)
{
    return juce::String (root) + ":" + juce::String (type);
}

void ArrangementPlayer::status (const juce::String& line)
{
    if (onStatus)
        onStatus (line);
}

void ArrangementPlayer::changed()
{
    if (onChanged)
        onChanged();
}

} // namespace plexa
