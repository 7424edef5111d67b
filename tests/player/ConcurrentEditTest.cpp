// A second thread edits the arrangement while the device plays and the player
// follows it on the MIDI input thread. Run under ThreadSanitizer too.

#include "tests/player/LiveRig.h"
#include "tests/player/PlayerFixture.h"

#include "notation/Chords.h"
#include "notation/Sections.h"
#include "player/SectionInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

namespace plexa::test
{
namespace
{
// What one followed beat left behind, taken at its end while the player's lock
// was still held.
struct BeatRecord
{
    bool following = false;
    int position = -1;
    int offset = 0;
    juce::String row;
    juce::String lastKey;
};

// Set only on the thread inside the beat handler: edits notify on their own thread.
thread_local bool handlingBeat = false;

class Editor
{
public:
    Editor (ArrangementPlayer& p, unsigned seed) : player (p), random (seed) {}

    void editOnce()
    {
        const auto sections = [this] { const juce::ScopedLock sl (player.lock); return (int) player.sections.size(); }();
        const auto section = pick (0, std::max (0, sections - 1));
        const auto beat = pick (0, 15);

        switch (pick (0, 10))
        {
            case 0: case 1: player.placeChord (section, beat, pick (0, 11), pick (0, 15)); break;
            case 2: player.moveChange (section, beat, pick (0, 15)); break;
            case 3: player.deleteChange (section, beat); break;
            case 4: player.setBars (section, pick (1, 4)); break;
            case 5:
                if (sections < 6)
                    player.appendSection (sectionChoices[(size_t) pick (0, (int) sectionChoices.size() - 1)], pick (1, 3));
                break;
            case 6:
                if (sections > 1)
                    player.deleteSection (section);
                break;
            case 7: player.copyRange (section, beat, beat + pick (0, 8)); break;
            case 8: player.insertClipboard (section, beat); break;
            case 9: player.pasteOverwrite (section, beat); break;
            case 10: player.moveSection (section, pick (0, 1) == 0 ? -1 : 1); break;
        }

        // Keep the arrangement short enough to stay playable.
        const juce::ScopedLock sl (player.lock);
        for (int i = 0; i < (int) player.sections.size(); ++i)
            if (player.analyseSection (i).bars > 4)
                player.setBars (i, 4);
    }

private:
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

    ArrangementPlayer& player;
    std::mt19937 random;
};

TEST (ConcurrentEdits, EveryBeatSeesAWholeRowWhileAnotherThreadEdits)
{
    const ScopedBeatsPerBar meter (4);
    LiveRig rig (1200, 4, 2);
    rig.arrange ({ { "Intro", "D A", false }, { "MainA", "C G Am F", true }, { "MainB", "Am Dm", true }, { "Ending", "G C", false } });

    // The beat handler's last notification runs inside its hold of the lock.
    std::mutex recordsMutex;
    std::vector<BeatRecord> records;
    BeatRecord current;
    rig.player.onChanged = [&] {
        if (! handlingBeat)
            return;
        auto& p = rig.player;
        current.following = p.follow && p.playing && ! p.pedalMode && p.arrIdx >= 0 && p.arrIdx < (int) p.sections.size();
        current.position = p.followPos;
        current.offset = p.followOffset;
        current.row = current.following ? p.sections[(size_t) p.arrIdx].chords : juce::String();
        current.lastKey = p.lastKey;
    };
    rig.link.onBeat = [&] (int beat) {
        handlingBeat = true;
        rig.player.onSyncBeat (beat);
        handlingBeat = false;
        const std::lock_guard<std::mutex> guard (recordsMutex);
        records.push_back (current);
    };

    rig.play();

    std::atomic<bool> editing { true };
    std::atomic<int> edits { 0 };
    std::thread editorThread ([&] {
        Editor editor (rig.player, 20261221);
        while (editing)
        {
            editor.editOnce();
            ++edits;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // Meanwhile the user interface moves the alignment, as its slider does.
    for (int i = 0; i < 60; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const juce::ScopedLock sl (rig.player.lock);
        rig.player.followOffset = (i / 20) - 1;
        rig.player.lastKey.clear();
    }

    editing = false;
    editorThread.join();
    rig.stop();
    rig.link.close();

    const std::lock_guard<std::mutex> guard (recordsMutex);
    EXPECT_GT (edits.load(), 100);
    ASSERT_GT (records.size(), 30u);

    // After each beat the last chord sent is the one the beat's own row gives for
    // the coming beat: the beat read one whole row, before or after any edit.
    int checked = 0;
    for (const auto& r : records)
    {
        if (! r.following)
            continue;
        const auto info = analyseRow (0, r.row, 4);
        const auto target = r.position + r.offset + 1;
        if (info.changes.empty() || target >= info.lengthBeats)
            continue;
        const auto* ahead = changeInEffect (info.changes, std::max (target, 0));
        EXPECT_EQ (r.lastKey, juce::String (ahead->root) + ":" + juce::String (ahead->type))
            << "row " << r.row << " at " << r.position;
        ++checked;
    }
    EXPECT_GT (checked, 20);
}

// Whether another thread finds the lock taken at this moment.
bool lockedForOthers (juce::CriticalSection& lock)
{
    bool free = false;
    std::thread probe ([&] {
        if (lock.tryEnter())
        {
            free = true;
            lock.exit();
        }
    });
    probe.join();
    return ! free;
}

using LockedCallbacks = PlayerFixture;

// The handlers only post their work, so every operation may call them under its
// lock; selecting a section by name gives its status line only after releasing it.
TEST_F (LockedCallbacks, StatusLinesComeUnderTheLockExceptFromSelectingASectionByName)
{
    struct Case
    {
        const char* name;
        std::function<void (ArrangementPlayer&)> operation;
        std::vector<bool> statusLocked;
        bool notifies = true;
    };
    const Case cases[] = {
        { "select by name", [] (auto& p) { p.selectSectionByName ("MainB", 0); }, { false } },
        { "select by a name that is none", [] (auto& p) { p.selectSectionByName ("Verse", 0); }, { false }, false },
        { "play", [] (auto& p) { p.setPlaying (true); }, { true } },
        { "stop", [] (auto& p) { p.setPlaying (false); }, { true } },
        { "append a section", [] (auto& p) { p.appendSection ("MainC", 1); }, { true, true } },
        { "delete a section", [] (auto& p) { p.deleteSection (1); }, { true } },
        { "rename a section", [] (auto& p) { p.renameSection (0, "MainD"); }, { true } },
        { "toggle the loop", [] (auto& p) { p.toggleLoop (0); }, { true } },
        { "copy", [] (auto& p) { p.copySection (0); }, { true } },
        { "device section report", [] (auto& p) { p.onSyncSection (SectionKind::Ending * 8); }, { true } },
    };

    for (const auto& c : cases)
    {
        arrange ({ "MainA: C G", "MainB: F" });
        std::vector<bool> statusLocked;
        std::vector<bool> changeLocked;
        player.onStatus = [&] (const juce::String&) { statusLocked.push_back (lockedForOthers (player.lock)); };
        player.onChanged = [&] { changeLocked.push_back (lockedForOthers (player.lock)); };

        c.operation (player);

        EXPECT_EQ (statusLocked, c.statusLocked) << c.name;
        EXPECT_EQ (! changeLocked.empty(), c.notifies) << c.name;
        for (auto locked : changeLocked)
            EXPECT_TRUE (locked) << c.name << ": notified without the lock";
    }
}

} // namespace
} // namespace plexa::test
