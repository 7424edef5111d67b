#pragma once

#include "notation/ChordRow.h"
#include "notation/SongFile.h"
#include "player/SectionAnalysisCache.h"
#include "player/SectionInfo.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace plexa
{

class DeviceLink;

// Holds the song arrangement and everything the live follow needs, follows the
// device beat by beat, arms the next section, sends chords in time, steps chords
// by pedal and performs every edit of the arrangement and its clipboard.
//
// Every field is guarded by `lock`, which is re-entrant: operations call each
// other while holding it, and the user interface takes it before it reads or
// writes fields. Operations documented as "caller holds lock" do not take it.
// The lock is always taken before any of the link's locks.
class ArrangementPlayer
{
public:
    // A block of chord changes copied from a section; beats count from the block start.
    struct Clipboard
    {
        std::vector<Change> changes;
        int beats = 0;
        bool valid = false;
        juce::String label; // "MainA 3-4": section name, first and last bar from 1
    };

    juce::CriticalSection lock;
    std::function<void (const juce::String&)> onStatus; // one complete status line; must return at once
    std::function<void()> onChanged;                    // something the views show changed; must return at once
    std::vector<SectionRow> sections;
    bool follow = false;
    int followPos = -1; // beat inside the current section; -1: taken from the next device beat
    int followOffset = 0;
    int arrIdx = 0;
    int resyncCount = 0;
    juce::String lastKey; // "root:type" of the last chord sent; empty: none since the last reset
    int syncBar = -1;
    int syncBeat = -1;
    int activeKind = -1;
    int activeVariation = 0;
    int lastRoot = 0;
    int lastType = 0;
    bool playing = false;
    bool pedalMode = false;
    int tempo = 120;
    int startIdx = 0;
    int lastArmedIdx = -1;
    Clipboard clipboard;
    DeviceLink* link;

    // The link is not owned and must outlive the player.
    explicit ArrangementPlayer (DeviceLink* deviceLink);
    ~ArrangementPlayer();

    ArrangementPlayer (const ArrangementPlayer&) = delete;
    ArrangementPlayer& operator= (const ArrangementPlayer&) = delete;

    // Model and analysis; caller holds lock.
    SectionInfo analyseSection (int index);
    void resetFollow();
    void resetPosition();
    int nextSectionIndex();
    int firstLoopIndex();
    int lastLoopIndex();
    juce::String deviceSectionName();

    // Device sync, called on the MIDI input thread with the controller values.
    void onSyncBar (int bar);
    void onSyncBeat (int beat);
    void onSyncSection (int code);

    // Transport, section selection and pedal.
    void setPlaying (bool on);
    void playChordNow (int root, int type);
    bool selectSectionByName (const juce::String& name, int mode);
    void setDeviceSection (int kind, int variation, int mode);
    void pedalStep (int direction);

    // Chord and section edits.
    void placeChord (int section, int beat, int root, int type);
    void deleteChange (int section, int beat);
    void moveChange (int section, int fromBeat, int toBeat);
    void setBars (int section, int bars);
    void moveSection (int section, int step);
    void deleteSection (int section);
    void appendSection (const juce::String& name, int bars);
    void renameSection (int section, const juce::String& newName);
    void toggleLoop (int section);

    // Clipboard; bars count from 0, beats from the section start.
    void copyRange (int section, int fromBeat, int toBeat);
    void copyBars (int section, int fromBar, int toBar);
    void copySection (int section);
    void insertClipboard (int section, int beat);
    void pasteOverwrite (int section, int beat);
    void appendClipboard (int section);
    void replaceWithClipboard (int section);
    void deleteRange (int section, int fromBeat, int toBeat);
    void clearBars (int section, int fromBar, int toBar);
    juce::String clipboardText(); // caller holds lock

    // Playing position and follow status; caller holds lock.
    bool isPlayingBar (int section, int bar);
    bool isPlayingBeat (int section, int beat);
    juce::String diagnosticLine();

private:
    // The follow's steps, run inside onSyncBeat.
    void followStep();
    bool advanceSection();
    void armSection (int index, int mode);

    void armNextSectionIfDue (bool edgeSection, int lengthBeats, int beatsInBar);
    void sendChordForNextBeat (const SectionInfo& current, int lengthBeats, int beatsInBar);
    void sendFillTarget (int fillIndex, int fillVariation);
    void followDeviceIntoArmedSection();

    struct PedalEntry
    {
        int section;
        const Change* change;
    };
    std::vector<PedalEntry> pedalEntries (std::vector<std::shared_ptr<const SectionInfo>>& keepAlive, int beatsInBar);
    int firstPedalEntryOutsideIntro (const std::vector<PedalEntry>& entries) const;

    std::shared_ptr<const SectionInfo> analysis (int index, int beatsInBar);
    void writeRow (int section, std::vector<Change> changes, int totalBeats);
    bool isValidIndex (int index) const;
    bool isEdgeSection (int index) const;
    int firstNonIntroIndex() const;
    void sendChordNowAndRemember (int root, int type);
    static juce::String chordKey (int root, int type); // the form of lastKey
    void status (const juce::String& line);
    void changed();

    SectionAnalysisCache analysisCache;

    // The section the device last announced; activeKind also moves when the player arms one.
    int deviceKind = -1;
    int deviceVariation = 0;
};

} // namespace plexa
