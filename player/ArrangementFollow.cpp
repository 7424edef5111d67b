// The live follow: the device's bar, beat and section messages.

#include "player/ArrangementPlayer.h"

#include "device/DeviceLink.h"
#include "device/Protocol.h"
#include "notation/Sections.h"
#include "tracing/ActivityScope.h"

#include <algorithm>

namespace plexa
{
namespace
{
// Every section handed over to the follow is at least this long, so that a
// section always has a beat before its last.
constexpr int minimumFollowLength = 2;

juce::String mainLetter (int variation)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + std::min (variation, 3)));
}
} // namespace

void ArrangementPlayer::onSyncBar (int bar)
{
    const ActivityScope scope (midiInActivity, "onSyncBar");
    const juce::ScopedLock sl (lock);
    syncBar = bar;
    changed();
}

void ArrangementPlayer::onSyncBeat (int beat)
{
    const ActivityScope scope (midiInActivity, "onSyncBeat");
    const juce::ScopedLock sl (lock);
    syncBeat = beat - 1;
    followStep();
    changed();
}

void ArrangementPlayer::onSyncSection (int code)
{
    const ActivityScope scope (midiInActivity, "onSyncSection");
    const juce::ScopedLock sl (lock);

    const auto kind = (code / 8) % 4;
    const auto variation = code % 8;
    deviceKind = kind;
    deviceVariation = variation;

    // The device changing to a section the player armed or set itself.
    if (kind == activeKind && variation == activeVariation)
        return;

    activeKind = kind;
    activeVariation = variation;

    const auto name = sectionName (kind, variation);
    auto match = std::find_if (sections.begin(), sections.end(), [&] (const SectionRow& s) { return s.name == name; });
    const auto reported = match == sections.end() ? -1 : (int) (match - sections.begin());

    // While a looped section plays, the player keeps its own course.
    const auto keepsCourse = follow && isValidIndex (arrIdx) && sections[(size_t) arrIdx].loop;

    if (reported == arrIdx || keepsCourse)
    {
        changed();
        return;
    }

    followPos = -1;
    lastKey.clear();
    lastArmedIdx = -1;
    ++resyncCount;
    if (reported >= 0)
        arrIdx = reported;

    changed();
    status (juce::String::fromUTF8 ("Cihaz bölümü: ") + name);
}

void ArrangementPlayer::followStep()
{
    if (! follow || ! playing || pedalMode || sections.empty())
        return;

    if (! isValidIndex (arrIdx))
        arrIdx = 0;

    const auto beatsInBar = beatsPerBar();
    if (followPos < 0)
        followDeviceIntoArmedSection();

    auto current = analysis (arrIdx, beatsInBar);
    auto length = std::max (minimumFollowLength, current->lengthBeats);

    followPos = followPos < 0 ? std::max (syncBeat, 0) % length : followPos + 1;

    if (lastArmedIdx != arrIdx)
        armNextSectionIfDue (isEdgeSection (arrIdx), length, beatsInBar);

    if (followPos >= length)
    {
        advanceSection();
        current = analysis (arrIdx, beatsInBar);
        length = std::max (minimumFollowLength, current->lengthBeats);
        followPos = 0;
    }

    if (current->changes.empty())
        return;

    if (lastKey.isEmpty())
    {
        const auto& now = *changeInEffect (current->changes, followPos);
        sendChordNowAndRemember (now.root, now.type);
    }

    sendChordForNextBeat (*current, length, beatsInBar);
}

// A reset (follow or pedal mode switched) forgets the position, and with it the
// section end the player would have advanced at. When the device has meanwhile gone
// on into the section armed as the next one, the player goes there too instead of
// starting its old section again one section behind the device.
void ArrangementPlayer::followDeviceIntoArmedSection()
{
    if (deviceKind < 0)
        return;

    const auto next = nextSectionIndex();
    if (next < 0 || next == arrIdx)
        return;

    const auto deviceName = sectionName (deviceKind, deviceVariation);
    if (sections[(size_t) next].name == deviceName && sections[(size_t) arrIdx].name != deviceName)
        advanceSection();
}

// An edge section arms its successor on the first beat it is followed, to take
// over at the section's end; a body section arms it on the first beat of its
// last bar, to take over at the end of that bar.
void ArrangementPlayer::armNextSectionIfDue (bool edgeSection, int lengthBeats, int beatsInBar)
{
    if (! edgeSection && followPos < lengthBeats - beatsInBar)
        return;

    const auto next = nextSectionIndex();

    // A body section that is its own successor goes on without a command.
    if (next >= 0 && (next != arrIdx || edgeSection))
        armSection (next, edgeSection ? protocol::switchAtSectionEnd : protocol::switchAtBarEnd);

    lastArmedIdx = arrIdx;
}

// The chord of the coming beat, shifted by the alignment offset. Outside the
// section, past its end or before its start (a negative offset early in it), the
// look-ahead takes the first chord of the next section.
void ArrangementPlayer::sendChordForNextBeat (const SectionInfo& current, int lengthBeats, int beatsInBar)
{
    const auto target = (juce::int64) followPos + followOffset + 1;
    const Change* ahead = nullptr;
    std::shared_ptr<const SectionInfo> nextSection;

    if (target >= 0 && target < lengthBeats)
    {
        ahead = changeInEffect (current.changes, (int) target);
    }
    else
    {
        const auto next = nextSectionIndex();
        if (next < 0)
            return;

        nextSection = analysis (next, beatsInBar);
        if (nextSection->changes.empty())
            return;

        ahead = &nextSection->changes.front();
    }

    const auto key = chordKey (ahead->root, ahead->type);
    if (key == lastKey)
        return;

    link->sendChordNextBeat (ahead->root, ahead->type);
    lastRoot = ahead->root;
    lastType = ahead->type;
    lastKey = key;
}

bool ArrangementPlayer::advanceSection()
{
    const auto next = nextSectionIndex();
    if (next < 0)
        return false;

    const auto& name = sections[(size_t) next].name;

    if (next == arrIdx)
        status (juce::String::fromUTF8 ("Döngü: [") + name + "] tekrar");
    else if (firstLoopIndex() >= 0 && next == firstLoopIndex() && arrIdx == lastLoopIndex())
        status (juce::String::fromUTF8 ("Döngü başa: [") + name + "]");

    arrIdx = next;
    lastKey.clear();
    lastArmedIdx = -1;
    changed();
    return true;
}

void ArrangementPlayer::armSection (int index, int mode)
{
    SectionId id;
    if (! isValidIndex (index) || ! parseSectionName (sections[(size_t) index].name, id))
        return;

    if (id.kind == SectionKind::Fill)
        sendFillTarget (index, id.variation);

    if (id.kind == activeKind && id.variation == activeVariation)
        return;

    link->sendArmSection (id.kind, id.variation, (std::uint8_t) mode);
    activeKind = id.kind;
    activeVariation = id.variation;

    const auto when = mode == protocol::switchAtSectionEnd ? juce::String::fromUTF8 (" (bölüm sonunda)")
                                                 : juce::String::fromUTF8 (" (ölçü sonunda)");
    status (juce::String::fromUTF8 ("Sıradaki kuruldu: [") + sections[(size_t) index].name + "]" + when);
}

// A Fill leads into the section after it in the list (not by the loop region),
// or after the last section into the first one that is not an intro.
void ArrangementPlayer::sendFillTarget (int fillIndex, int fillVariation)
{
    const auto target = isValidIndex (fillIndex + 1) ? fillIndex + 1 : firstNonIntroIndex();

    SectionId targetId;
    if (target < 0 || ! parseSectionName (sections[(size_t) target].name, targetId) || targetId.kind != SectionKind::Main)
        return;

    link->sendFillTarget (fillVariation, targetId.variation);
    status ("Fill " + juce::String (fillVariation + 1) + juce::String::fromUTF8 (" → Main ")
            + mainLetter (targetId.variation) + " hedeflendi");
}

} // namespace plexa
