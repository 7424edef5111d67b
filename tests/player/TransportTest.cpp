/*
 * Checks what the player sends, reports and remembers when it starts, stops, changes section or is
 * stepped by pedal. Most tests are tables: each row sets up player fields under the lock, makes
 * one call, then compares the wire output, the status lines, the number of change callbacks and
 * the fields left behind. Reading the output also clears it, so changes() is often called just
 * before the step to drop what came earlier. The calls into the player are made with the test's
 * own lock released, and the lock is taken again to read the fields.
 */
#include "tests/player/PlayerFixture.h"

#include "notation/Sections.h"

namespace plexa::test
{
namespace
{
using Lines = std::vector<std::string>;
using Transport = PlayerFixture;

// The order on the wire is part of the check: section, then chord, then play, so the device has
// its start state before it runs.
TEST_F (Transport, PlayWithFollowSendsStartSectionFirstChordThenStart)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        bool follow;
        int startIdx;
        Lines sent;
        int startIdxAfter;
        int arrIdxAfter;
    };
    // With three rows, a start index of 5 falls back to 0 and is written back as 0. With follow
    // off, startIdx stays 1 but arrIdx still goes from 1 to 0, and only "play" is sent.
    const Case cases[] = {
        { "start section", { "Intro: D", "MainB: G*2 C" }, true, 1, { "section MainB mode 1", "now G", "play" }, 1, 1 },
        { "start index out of range", { "MainA: C", "MainB: G", "Ending: D" }, true, 5, { "section MainA mode 1", "now C", "play" }, 0, 0 },
        { "start section that is no device section", { "Verse: Am", "MainA: C" }, true, 0, { "now Am", "play" }, 0, 0 },
        { "start section without chords", { "MainA:" }, true, 0, { "section MainA mode 1", "play" }, 0, 0 },
        { "follow off", { "MainA: C", "MainB: G" }, false, 1, { "play" }, 1, 0 },
        { "no sections", {}, true, 0, { "play" }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        {
            const juce::ScopedLock sl (player.lock);
            player.follow = c.follow;
            player.startIdx = c.startIdx;
            // Leftovers of an earlier run. They differ from the values expected for resyncCount
            // and followPos below, so the checks show that starting resets them.
            player.arrIdx = 1;
            player.resyncCount = 4;
            player.followPos = 3;
        }
        changes();
        player.setPlaying (true);
        EXPECT_EQ (sent(), c.sent) << c.name;
        EXPECT_EQ (statuses(), (Lines { "Çal" })) << c.name;
        EXPECT_EQ (changes(), 1) << c.name;

        const juce::ScopedLock sl (player.lock);
        EXPECT_TRUE (player.playing);
        EXPECT_EQ (player.startIdx, c.startIdxAfter) << c.name;
        EXPECT_EQ (player.arrIdx, c.arrIdxAfter) << c.name;
        EXPECT_EQ (player.resyncCount, 0);
        EXPECT_EQ (player.followPos, -1);
        // Set directly rather than through setPlaying (false), so the next case starts from a
        // stopped player with no "stop" in its output.
        player.playing = false;
    }
}

// Starting must also record what it sent, not just send it.
TEST_F (Transport, PlayRemembersTheStartChordAndSection)
{
    arrange ({ "MainC: C#m7 F" });
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
    }
    player.setPlaying (true);
    const juce::ScopedLock sl (player.lock);
    // The key is root and type joined by a colon: C# is root 1 and m7 is type 8, giving "1:8".
    EXPECT_EQ (player.lastKey, "1:8");
    EXPECT_EQ (player.lastRoot, 1);
    EXPECT_EQ (player.lastType, 8);
    EXPECT_EQ (player.activeKind, SectionKind::Main);
    // Variations count from 0, so MainC is 2.
    EXPECT_EQ (player.activeVariation, 2);
}

// The sync fields and followPos return to -1 and the last key is emptied, while arrIdx survives
// the stop.
TEST_F (Transport, StopForgetsTheDevicePositionButKeepsTheSection)
{
    arrange ({ "MainA: C", "MainB: G" });
    startFollowing();
    // Gives the player a bar and a beat from the device, so that there is a position to forget.
    player.onSyncBar (3);
    player.onSyncBeat (2);
    sent();
    statuses();
    {
        const juce::ScopedLock sl (player.lock);
        // Moved off the start section, so an arrIdx reset to 0 would be noticed.
        player.arrIdx = 1;
    }
    player.setPlaying (false);
    EXPECT_EQ (sent(), (Lines { "stop" }));
    EXPECT_EQ (statuses(), (Lines { "Dur" }));

    const juce::ScopedLock sl (player.lock);
    EXPECT_FALSE (player.playing);
    EXPECT_EQ (player.syncBar, -1);
    EXPECT_EQ (player.syncBeat, -1);
    EXPECT_EQ (player.followPos, -1);
    EXPECT_TRUE (player.lastKey.isEmpty());
    EXPECT_EQ (player.arrIdx, 1);
}

// A chord played directly updates the last root and type but raises neither a status line nor a
// change callback.
TEST_F (Transport, PlayChordNowSendsAndRemembersWithoutStatus)
{
    changes();
    player.playChordNow (9, 1);
    EXPECT_EQ (sent(), (Lines { "now Am" }));
    EXPECT_TRUE (statuses().empty());
    EXPECT_EQ (changes(), 0);
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.lastRoot, 9);
    EXPECT_EQ (player.lastType, 1);
}

TEST_F (Transport, SelectSectionByName)
{
    struct Case
    {
        const char* name;
        int mode;
        bool accepted;
        Lines sent;
        Lines statuses;
    };
    // Matching ignores case and outer spaces, so " fill2 " selects Fill2, while the status line
    // quotes the text as it was given. A space inside the name, as in "Intro 2", is not accepted.
    const Case cases[] = {
        { "MainB", 0, true, { "section MainB mode 0" }, { "Bölüm: [MainB]" } },
        { " fill2 ", 1, true, { "section Fill2 mode 1" }, { "Bölüm: [ fill2 ]" } },
        { "Verse", 0, false, {}, { "[Verse] bir ritim bölümüne karşılık gelmiyor" } },
        { "Intro 2", 0, false, {}, { "[Intro 2] bir ritim bölümüne karşılık gelmiyor" } },
    };

    arrange ({ "MainA: C" });
    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock sl (player.lock);
            // A value other than -1, so the check below can tell a reset from an untouched field:
            // an accepted name gives -1, a refused one leaves 2.
            player.followPos = 2;
            player.activeKind = -1;
        }
        changes();
        EXPECT_EQ (player.selectSectionByName (juce::String::fromUTF8 (c.name), c.mode), c.accepted) << c.name;
        EXPECT_EQ (sent(), c.sent) << c.name;
        EXPECT_EQ (statuses(), c.statuses) << c.name;
        EXPECT_EQ (changes(), c.accepted ? 1 : 0) << c.name;
        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.followPos, c.accepted ? -1 : 2) << c.name;
        EXPECT_EQ (player.arrIdx, 0);
    }
}

// Unlike selection by name, this call gives no status line. It forgets the follow position and the
// last key but leaves arrIdx alone, even though Ending2 is not in the arrangement.
TEST_F (Transport, SetDeviceSectionSendsAndResetsTheFollowSilently)
{
    arrange ({ "MainA: C", "MainB: G" });
    {
        const juce::ScopedLock sl (player.lock);
        player.followPos = 2;
        player.lastKey = "0:0";
    }
    player.setDeviceSection (SectionKind::Ending, 1, 1);
    EXPECT_EQ (sent(), (Lines { "section Ending2 mode 1" }));
    EXPECT_TRUE (statuses().empty());
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.activeKind, SectionKind::Ending);
    EXPECT_EQ (player.activeVariation, 1);
    EXPECT_EQ (player.followPos, -1);
    EXPECT_TRUE (player.lastKey.isEmpty());
    EXPECT_EQ (player.arrIdx, 0);
}

// Adds two helpers that take the lock for themselves, so tests can set and read the pedal's place
// in a single call.
class Pedal : public PlayerFixture
{
protected:
    // Turns follow and pedal mode on together. A test that needs either one off must change it
    // after this call.
    void pedalMode (int arrIdx, int followPos)
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.pedalMode = true;
        player.arrIdx = arrIdx;
        player.followPos = followPos;
        player.activeKind = -1;
    }

    // Both values are read under one lock, so they belong to the same moment.
    std::pair<int, int> position()
    {
        const juce::ScopedLock sl (player.lock);
        return { player.arrIdx, player.followPos };
    }
};

// One walk through the whole arrangement: forward past the end, then back to the very first chord.
TEST_F (Pedal, StepsThroughEveryChordForwardThenBack)
{
    arrange ({ "Intro: D", "MainA: C G Am F", "Ending: C" });
    pedalMode (1, -1);

    struct Step
    {
        int direction;
        Lines sent;
        const char* status;
        std::pair<int, int> position;
    };
    // The second number is a beat offset within the section, four per chord here: Am is the third
    // chord, so it lies at 8, and the status shows bar 8 / 4 + 1 = 3. A section command appears
    // only where the step enters another section. Direction 0 acts like a step back.
    const Step steps[] = {
        { +1, { "now G" }, "Pedal ileri: [MainA] ölçü 2 G", { 1, 4 } },
        { +1, { "now Am" }, "Pedal ileri: [MainA] ölçü 3 Am", { 1, 8 } },
        { +1, { "now F" }, "Pedal ileri: [MainA] ölçü 4 F", { 1, 12 } },
        { +1, { "section Ending mode 0", "now C" }, "Pedal ileri: [Ending] ölçü 1 C", { 2, 0 } },
        // Past the last chord: the first chord outside the intros.
        { +1, { "section MainA mode 0", "now C" }, "Pedal ileri: [MainA] ölçü 1 C", { 1, 0 } },
        { -1, { "section Intro mode 0", "now D" }, "Pedal geri: [Intro] ölçü 1 D", { 0, 0 } },
        // No wrap backwards: the first chord again.
        { -1, { "now D" }, "Pedal geri: [Intro] ölçü 1 D", { 0, 0 } },
        { 0, { "now D" }, "Pedal geri: [Intro] ölçü 1 D", { 0, 0 } },
        { +1, { "section MainA mode 0", "now C" }, "Pedal ileri: [MainA] ölçü 1 C", { 1, 0 } },
    };

    // The steps share one player and each starts where the last one ended, so their order matters
    // and one wrong step can make later ones fail too.
    for (const auto& s : steps)
    {
        changes();
        player.pedalStep (s.direction);
        EXPECT_EQ (sent(), s.sent) << s.status;
        EXPECT_EQ (statuses(), (Lines { s.status }));
        EXPECT_EQ (changes(), 1);
        EXPECT_EQ (position(), s.position) << s.status;
    }
}

// Covers starting places where no chord lies at or before the position, or where the neighbouring
// section can't be played.
TEST_F (Pedal, ChoosesTheFirstEntryBeforeAnyStep)
{
    struct Case
    {
        std::vector<std::string> rows;
        int arrIdx;
        int followPos;
        int direction;
        Lines sent;
        std::pair<int, int> position;
    };
    // A "-" holds its bar without a chord, so in "- G C" the first change is G at beat 4. In the
    // wrap case the position is already in Intro2, the last chord, and with no section outside the
    // intros the step lands on (0, 0).
    const Case cases[] = {
        // The only section's first change lies on beat 4: the first entry of the arrangement.
        { { "MainA: - G C" }, 0, -1, +1, { "now G" }, { 0, 4 } },
        { { "MainA: - G C" }, 0, -1, -1, { "now G" }, { 0, 4 } },
        // Position 0 counts as played: the first forward step plays the second change.
        { { "MainA: C G" }, 0, -1, +1, { "now G" }, { 0, 4 } },
        // Nothing at or before position 2 once stepping: back stays on the first entry.
        { { "MainA: - G C" }, 0, 2, -1, { "now G" }, { 0, 4 } },
        // An arrangement made only of intros wraps to its first chord.
        { { "Intro: C", "Intro2: G" }, 1, 0, +1, { "section Intro mode 0", "now C" }, { 0, 0 } },
        // A section name that is no device section: no section command.
        { { "MainA: C", "Verse: Am" }, 0, 0, +1, { "now Am" }, { 1, 0 } },
        // Chordless sections are passed over.
        { { "MainA: C", "MainB:", "MainC: E" }, 0, 0, +1, { "section MainC mode 0", "now E" }, { 2, 0 } },
        // An out-of-range current section counts as the first.
        { { "MainA: C G", "MainB: F" }, 9, 0, +1, { "now G" }, { 0, 4 } },
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        pedalMode (c.arrIdx, c.followPos);
        player.pedalStep (c.direction);
        EXPECT_EQ (sent(), c.sent) << c.rows[0];
        EXPECT_EQ (position(), c.position) << c.rows[0];
        // Only drained: the wording of the status lines is checked in the test above.
        statuses();
    }
}

// Both switches must be on and at least one chord must exist; otherwise a step sends nothing,
// reports nothing and leaves the position alone.
TEST_F (Pedal, DoesNothingOutsidePedalModeOrWithoutChords)
{
    struct Case
    {
        std::vector<std::string> rows;
        bool follow;
        bool pedal;
    };
    const Case cases[] = {
        { { "MainA: C G" }, false, true },
        { { "MainA: C G" }, true, false },
        { { "MainA:", "MainB:" }, true, true },
        { {}, true, true },
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        // Must come before the block below, because it sets both switches to true and would
        // overwrite the case's values.
        pedalMode (0, 0);
        {
            const juce::ScopedLock sl (player.lock);
            player.follow = c.follow;
            player.pedalMode = c.pedal;
        }
        changes();
        player.pedalStep (+1);
        EXPECT_TRUE (sent().empty());
        EXPECT_TRUE (statuses().empty());
        EXPECT_EQ (changes(), 0);
        EXPECT_EQ (position(), std::make_pair (0, 0));
    }
}

// In pedal mode, incoming beats must not advance the arrangement.
TEST_F (Pedal, FollowStepDoesNothingInPedalMode)
{
    arrange ({ "MainA: C G", "MainB: F" });
    // Starts normally first, which also clears the start output; pedal mode is then switched on
    // while playing.
    startFollowing();
    pedalMode (0, 0);
    // At four beats to the bar this is three bars, more than the two of MainA, so ordinary
    // following would have had to send G by then.
    beatsInBars (12);
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (position(), std::make_pair (0, 0));
}

} // namespace
} // namespace plexa::test
