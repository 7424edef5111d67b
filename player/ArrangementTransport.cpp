// Transport, section selection and pedal stepping.

#include "player/ArrangementPlayer.h"

#include "device/DeviceLink.h"
#include "device/Protocol.h"
#include "notation/Sections.h"

#include <algorithm>

namespace plexa
{
// Starts and stops playback, puts the device on a section and steps through the chords by pedal.
// Whenever a section is sent, activeKind and activeVariation are set with it, so that
// onSyncSection() takes the device's matching report as the player's own doing and does not
// resync. Starting and direct selection also reset the follow position, which the next device beat
// then sets again. pedalStep() instead sets the position itself, and works only with follow and
// pedalMode both on, when followStep() stands still.
void ArrangementPlayer::setPlaying (bool on)
{
    const juce::ScopedLock sl (lock);

    if (! on)
    {
        playing = false;
        resetFollow();
        link->sendPlay (false);
        syncBar = -1;
        syncBeat = -1;
        deviceKind = -1; // the device announces its section again when it starts
        status ("Dur");
        changed();
        return;
    }

    playing = true;
    // Must come before the start section is chosen, because it sets arrIdx to 0.
    resetPosition();

    // The device receives the start section (at once), its first chord, then the start.
    if (follow && ! sections.empty())
    {
        // Deleting sections does not adjust startIdx, so it may point past the end by now.
        if (! isValidIndex (startIdx))
            startIdx = 0;
        arrIdx = startIdx;

        SectionId id;
        // A name that does not parse sends no section, but the player still starts there and sends
        // its chord.
        if (parseSectionName (sections[(size_t) arrIdx].name, id))
        {
            link->sendSection (id.kind, id.variation, protocol::switchAtOnce);
            activeKind = id.kind;
            activeVariation = id.variation;
        }

        const auto start = analysis (arrIdx, beatsPerBar());
        // This also fills lastKey, so followStep() does not send the same chord again as a missing
        // first one.
        if (const auto* first = changeInEffect (start->changes, 0))
            sendChordNowAndRemember (first->root, first->type);
    }

    link->sendPlay (true);
    status (juce::String::fromUTF8 ("Çal"));
    changed();
}

// The chord is remembered because appendSection() builds a new section's row from lastRoot and
// lastType.
void ArrangementPlayer::playChordNow (int root, int type)
{
    const juce::ScopedLock sl (lock);
    lastRoot = root;
    lastType = type;
    link->sendChordNow (root, type);
}

// The name only has to parse; it need not be in the arrangement, and arrIdx stays as it is. On
// failure nothing is sent and the follow is not reset.
bool ArrangementPlayer::selectSectionByName (const juce::String& name, int mode)
{
    SectionId id;
    if (! parseSectionName (name, id))
    {
        status ("[" + name + juce::String::fromUTF8 ("] bir ritim bölümüne karşılık gelmiyor"));
        return false;
    }

    {
        // The inner scope releases this lock before the final status line, though a caller such as
        // appendSection() may still hold it.
        const juce::ScopedLock sl (lock);
        link->sendSection (id.kind, id.variation, (std::uint8_t) mode);
        activeKind = id.kind;
        activeVariation = id.variation;
        resetFollow();
        changed();
    }

    status (juce::String::fromUTF8 ("Bölüm: [") + name + "]");
    return true;
}

void ArrangementPlayer::setDeviceSection (int kind, int variation, int mode)
{
    const juce::ScopedLock sl (lock);
    link->sendSection (kind, variation, (std::uint8_t) mode);
    activeKind = kind;
    activeVariation = variation;
    resetFollow();
    changed();
}

// Every chord change of the arrangement in play order; the analyses they point
// into are kept alive by the caller.
std::vector<ArrangementPlayer::PedalEntry>
    ArrangementPlayer::pedalEntries (std::vector<std::shared_ptr<const SectionInfo>>& keepAlive, int beatsInBar)
{
    std::vector<PedalEntry> entries;
    keepAlive.reserve (sections.size());

    for (int i = 0; i < (int) sections.size(); ++i)
    {
        // Entries point into the SectionInfo, not into this vector, so they last as long as the
        // caller keeps the shared pointers. A section without changes adds no entry and the pedal
        // passes over it.
        keepAlive.push_back (analysis (i, beatsInBar));
        for (const auto& change : keepAlive.back()->changes)
            entries.push_back ({ i, &change });
    }

    return entries;
}

int ArrangementPlayer::firstPedalEntryOutsideIntro (const std::vector<PedalEntry>& entries) const
{
    auto body = std::find_if (entries.begin(), entries.end(), [this] (const PedalEntry& e) {
        return ! isIntroName (sections[(size_t) e.section].name);
    });
    // If every entry belongs to an intro, the wrap goes to the very first one.
    return body == entries.end() ? 0 : (int) (body - entries.begin());
}

void ArrangementPlayer::pedalStep (int direction)
{
    const juce::ScopedLock sl (lock);

    if (! follow || ! pedalMode || sections.empty())
        return;

    if (! isValidIndex (arrIdx))
        arrIdx = 0;

    const auto beatsInBar = beatsPerBar();
    std::vector<std::shared_ptr<const SectionInfo>> analyses;
    const auto entries = pedalEntries (analyses, beatsInBar);
    if (entries.empty())
        return;

    // The entry at or before the current position; before the first step
    // position 0 counts as played.
    const auto position = std::max (followPos, 0);
    // Relies on the entries being ordered by section, then beat: the first one past the position
    // ends the search, and the one before it is current.
    auto after = std::find_if (entries.begin(), entries.end(), [&] (const PedalEntry& e) {
        return e.section > arrIdx || (e.section == arrIdx && e.change->beat > position);
    });
    // With changes on beats 0, 4 and 8 of the first section and position 5, `after` is entry 2 and
    // current is 1. Forward picks entry 2, back picks entry 0. It is -1 when no entry lies at or
    // before the position.
    const auto current = (int) (after - entries.begin()) - 1;

    // Zero counts as a step back. Forward wraps from the last entry to the first outside an intro,
    // while back stops at entry 0.
    const auto forward = direction > 0;
    int chosen = 0;
    if (followPos < 0 && current < 0)
        chosen = 0;
    else if (forward)
        chosen = current + 1 < (int) entries.size() ? current + 1 : firstPedalEntryOutsideIntro (entries);
    else
        chosen = std::max (current - 1, 0);

    const auto& entry = entries[(size_t) chosen];
    const auto& sectionRow = sections[(size_t) entry.section];

    // The device gets a section command only when the step crosses into another section.
    if (entry.section != arrIdx)
    {
        SectionId id;
        if (parseSectionName (sectionRow.name, id))
        {
            link->sendSection (id.kind, id.variation, protocol::switchAtBarEnd);
            activeKind = id.kind;
            activeVariation = id.variation;
        }
        arrIdx = entry.section;
    }

    // The next step searches from this beat, so it has to be the chosen chord's own.
    followPos = entry.change->beat;
    sendChordNowAndRemember (entry.change->root, entry.change->type);

    status ("Pedal " + juce::String (forward ? "ileri" : "geri") + ": [" + sectionRow.name + juce::String::fromUTF8 ("] ölçü ")
            + juce::String (entry.change->beat / beatsInBar + 1) + " " + entry.change->name);
    changed();
}

} // namespace plexa
