/*
 * Drives the player with device beats, bars and section reports by direct calls, and compares what
 * it sends and shows after each one. A beat moves the position, arms the next section near the end
 * of the current one and announces the chord one beat ahead; a section report can move the follow
 * elsewhere and reset it. In the expected lines, mode 1 switches at once, mode 0 at the end of the
 * bar and mode 2 at the end of the section. The sent, statuses and changes helpers return what
 * came since their last call, so a call whose result is dropped clears earlier output before the
 * next check.
 */
#include "tests/player/PlayerFixture.h"

#include "notation/Sections.h"
#include "tracing/ActivitySlot.h"

namespace plexa::test
{
namespace
{
using Lines = std::vector<std::string>;

class LiveFollow : public PlayerFixture
{
protected:
    // Sends one device beat and returns what the player sent on it.
    Lines beat (int deviceBeat)
    {
        player.onSyncBeat (deviceBeat);
        return sent();
    }

    // Takes the lock only for the read, so a test can look at the position between beats without
    // holding the lock while the player works.
    int followPos()
    {
        const juce::ScopedLock sl (player.lock);
        return player.followPos;
    }

    int arrIdx()
    {
        const juce::ScopedLock sl (player.lock);
        return player.arrIdx;
    }
};

// Follows one pass of a two-bar section and the step into the next. At position 3 the look-ahead
// reaches beat 4 and announces G; position 4 opens the last bar, which arms MainB; at position 7
// the look-ahead passes the end and takes F. On entry F is sent again as the current chord.
TEST_F (LiveFollow, TwoSectionsBeatByBeat)
{
    arrange ({ "MainA: C G", "MainB: F" });
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
    }
    player.setPlaying (true);
    EXPECT_EQ (sent(), (Lines { "section MainA mode 1", "now C", "play" }));
    statuses();

    struct Step
    {
        // Device beats count from 1 within a bar, while the position counts from 0 over the whole
        // section.
        int deviceBeat;
        int position;
        Lines sent;
        Lines statuses;
    };
    const Step steps[] = {
        { 1, 0, {}, {} },
        { 2, 1, {}, {} },
        { 3, 2, {}, {} },
        { 4, 3, { "next G" }, {} },
        { 1, 4, { "section MainB mode 0" }, { "Sıradaki kuruldu: [MainB] (ölçü sonunda)" } },
        { 2, 5, {}, {} },
        { 3, 6, {}, {} },
        { 4, 7, { "next F" }, {} },
        { 1, 0, { "now F" }, {} },
    };

    for (const auto& s : steps)
    {
        EXPECT_EQ (beat (s.deviceBeat), s.sent) << "position " << s.position;
        EXPECT_EQ (followPos(), s.position);
        EXPECT_EQ (statuses(), s.statuses) << "position " << s.position;
    }
    EXPECT_EQ (arrIdx(), 1);
}

// After a reset the position is derived from the device beat instead of starting at 0, so the
// follow can join in mid-bar. Beat 3 is stored as 2 and gives position 2; beat 0 is stored as -1
// but gives position 0; beat 11 is stored as 10, beyond the eight beats of the section, and wraps
// to 2.
TEST_F (LiveFollow, FirstFollowedBeatTakesThePositionFromTheDeviceBeat)
{
    struct Case
    {
        int deviceBeat;
        int syncBeat;
        int position;
    };
    const Case cases[] = { { 3, 2, 2 }, { 1, 0, 0 }, { 0, -1, 0 }, { 11, 10, 2 } }; // 2 bars of 4 beats

    for (const auto& c : cases)
    {
        arrange ({ "MainA: C G" });
        startFollowing();
        player.onSyncBeat (c.deviceBeat);
        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.syncBeat, c.syncBeat);
        EXPECT_EQ (player.followPos, c.position) << "device beat " << c.deviceBeat;
    }
}

// With follow off, playback stopped or pedal mode on, a beat still updates syncBeat and notifies a
// change, but the position stays at -1 and nothing is sent.
TEST_F (LiveFollow, BeatsOutsideTheFollowOnlyStoreTheBeat)
{
    arrange ({ "MainA: C G" });
    struct Case
    {
        bool follow, playing, pedal;
    };
    const Case cases[] = { { false, true, false }, { true, false, false }, { true, true, true } };

    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock sl (player.lock);
            player.follow = c.follow;
            player.playing = c.playing;
            player.pedalMode = c.pedal;
            player.resetFollow();
        }
        changes();
        beats ({ 1, 2, 3, 4, 1 });
        EXPECT_TRUE (sent().empty());
        // One change per beat. The last beat was 1, which leaves syncBeat at 0.
        EXPECT_EQ (changes(), 5);
        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.followPos, -1);
        EXPECT_EQ (player.syncBeat, 0);
    }

    // An empty arrangement has no section to follow, so the position must stay at -1 even with
    // follow and playback on. The lock is re-entrant, so this thread may hold it across the call.
    arrange ({});
    const juce::ScopedLock sl (player.lock);
    player.follow = player.playing = true;
    player.pedalMode = false;
    player.onSyncBeat (2);
    EXPECT_EQ (player.followPos, -1);
}

TEST_F (LiveFollow, HandlersMarkTheirWorkInTheMidiInputSlot)
{
    arrange ({ "MainA: C", "MainB: G" });
    std::vector<std::string> seen;
    // The callback runs inside the handler, so it reads the slot while the handler's name is still
    // in it. Afterwards the earlier name must be back.
    player.onChanged = [&] { seen.push_back (midiInActivity.name.load()); };
    const std::string before = midiInActivity.name.load();

    player.onSyncBar (0);
    player.onSyncBeat (1);
    player.onSyncSection (9);
    EXPECT_EQ (seen, (Lines { "onSyncBar", "onSyncBeat", "onSyncSection" }));
    EXPECT_EQ (midiInActivity.name.load(), before);
}

// The bar is stored as received, unlike the beat, which is stored one lower.
TEST_F (LiveFollow, BarMessageStoresTheBar)
{
    player.onSyncBar (7);
    EXPECT_EQ (changes(), 1);
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.syncBar, 7);
}

// A section followed by itself reports a repeat, and the end of a loop region reports a jump to
// its start. Going from the end of the list back to the first body section is no loop and reports
// nothing.
TEST_F (LiveFollow, LoopStatusesAtTheEndOfSections)
{
    struct Case
    {
        std::vector<std::string> rows;
        int start;
        Lines statusAtEnd;
        int nextSection;
    };
    const Case cases[] = {
        { { "MainA: C" }, 0, { "Döngü: [MainA] tekrar" }, 0 },
        { { "MainA*: C", "MainB*: G" }, 1, { "Döngü başa: [MainA]" }, 0 },
        { { "Intro: C", "MainA: D", "MainB: G" }, 2, {}, 1 }, // past the end: the first body section
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        startFollowing (c.start);
        // Four beats fill the one-bar section; the following beat 1 then crosses its end.
        beatsInBars (4);
        statuses(); // arming
        player.onSyncBeat (1);
        EXPECT_EQ (statuses(), c.statusAtEnd) << c.rows[0];
        EXPECT_EQ (arrIdx(), c.nextSection);
    }
}

// The successor of a lone section is itself, which the device already has, so no section command
// goes out. Later passes begin with the current chord, although it was announced on the last beat
// of the pass before; the first followed beat does not send it.
TEST_F (LiveFollow, OneSectionLoopIsNeverArmedAndRepeatsItsChordsEachPass)
{
    arrange ({ "MainA: C G" });
    startFollowing();
    for (int pass = 0; pass < 3; ++pass)
    {
        Lines all;
        for (int i = 0; i < 8; ++i)
            for (auto& line : beat (i % 4 + 1))
                all.push_back (line);

        if (pass == 0)
            EXPECT_EQ (all, (Lines { "next G", "next C" }));
        else
            EXPECT_EQ (all, (Lines { "now C", "next G", "next C" })) << "pass " << pass;
    }
}

// An Intro arms its successor at once with mode 2, so the device plays the Intro to its end. A
// Main section waits for its last bar, because mode 0 switches at the next bar line and would cut
// it short if sent earlier.
TEST_F (LiveFollow, EdgeSectionArmsItsSuccessorOnItsFirstFollowedBeat)
{
    arrange ({ "Intro: C*2", "MainA: G" });
    startFollowing();
    EXPECT_EQ (beat (1), (Lines { "section MainA mode 2" }));
    EXPECT_EQ (statuses(), (Lines { "Sıradaki kuruldu: [MainA] (bölüm sonunda)" }));
    for (int i = 1; i < 8; ++i)
        player.onSyncBeat (i % 4 + 1);
    EXPECT_EQ (sent(), (Lines { "next G" }));
    EXPECT_EQ (beat (1), (Lines { "now G" }));
    EXPECT_EQ (arrIdx(), 1);
}

// MainA has two bars of the same chord, so nothing is due in the first. Arming comes at position
// 4, and the Fill's target has to go out before the Fill itself.
TEST_F (LiveFollow, FillTargetPrecedesTheFillAndTheFillArmsItsTargetOnItsSecondBeat)
{
    arrange ({ "MainA: C*2", "Fill1: D", "MainB: G" });
    startFollowing();
    beats ({ 1, 2, 3, 4 });
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (beat (1), (Lines { "fill 1 -> MainB", "section Fill1 mode 0" }));
    EXPECT_EQ (statuses(), (Lines { "Fill 1 → Main B hedeflendi", "Sıradaki kuruldu: [Fill1] (ölçü sonunda)" }));
    beats ({ 2, 3 });
    EXPECT_EQ (beat (4), (Lines { "next D" }));

    // Into the Fill: its chord at once, then its successor armed on its second beat.
    EXPECT_EQ (beat (1), (Lines { "now D" }));
    EXPECT_EQ (beat (2), (Lines { "section MainB mode 2" }));
    EXPECT_EQ (statuses(), (Lines { "Sıradaki kuruldu: [MainB] (bölüm sonunda)" }));
}

// The target is the section after the Fill in list order, and it is sent only if that is a Main
// section.
TEST_F (LiveFollow, FillTargetFollowsTheListOrder)
{
    struct Case
    {
        std::vector<std::string> rows;
        int start;
        Lines sentOnArming;
    };
    const Case cases[] = {
        // The last section is a Fill: its target is the first section that is no intro.
        { { "Intro: C", "MainC: E", "Fill2: D" }, 1, { "fill 2 -> MainC", "section Fill2 mode 0" } },
        // The section after the Fill is no Main: no target.
        { { "MainA: C", "Fill1: D", "Ending: G" }, 0, { "section Fill1 mode 0" } },
        { { "MainA: C", "Fill1: D", "Verse: G" }, 0, { "section Fill1 mode 0" } },
        // Not the loop region: the list.
        { { "MainA*: C", "Fill1*: D", "MainB: G" }, 0, { "fill 1 -> MainB", "section Fill1 mode 0" } },
    };
    for (const auto& c : cases)
    {
        arrange (c.rows);
        startFollowing (c.start);
        // The starting section has one bar, so its first beat already lies in the last bar and
        // arms.
        EXPECT_EQ (beat (1), c.sentOnArming) << c.rows[0];
    }
}

// The two rows share a name, so the device needs no command to go from one to the other. The armed
// index then stays at the starting section.
TEST_F (LiveFollow, ArmingIsSkippedWhenTheDeviceAlreadyHasTheSection)
{
    arrange ({ "MainA: C", "MainA: G" });
    startFollowing();
    EXPECT_EQ (beat (1), Lines {});
    EXPECT_TRUE (statuses().empty());
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.lastArmedIdx, 0);
}

// The look-ahead reads the chord at position + 1 + offset. With offset 2, G at beat 4 is announced
// at position 1, since 1 + 1 + 2 = 4. With offset -2 the same chord waits until position 5, since
// 5 + 1 - 2 = 4.
TEST_F (LiveFollow, OffsetShiftsTheLookAhead)
{
    struct Case
    {
        int offset;
        std::vector<std::pair<int, Lines>> sentAtPosition; // positions with something sent, from the start of MainA
    };
    const Case cases[] = {
        { 0, { { 3, { "next G" } }, { 7, { "next F" } }, { 8, { "now F" } } } },
        { 2, { { 1, { "next G" } }, { 5, { "next F" } }, { 8, { "now F" } } } },
        // Before the section start the look-ahead takes the next section's first chord.
        { -2, { { 0, { "next F" } }, { 1, { "next C" } }, { 5, { "next G" } }, { 8, { "now F", "next C" } } } },
    };

    for (const auto& c : cases)
    {
        arrange ({ "MainA: C G", "MainB: F D" });
        {
            const juce::ScopedLock sl (player.lock);
            player.followOffset = c.offset;
        }
        startFollowing();
        {
            // The device already has MainB: nothing to arm.
            const juce::ScopedLock sl (player.lock);
            player.activeKind = SectionKind::Main;
            player.activeVariation = 1;
        }
        for (int position = 0; position <= 8; ++position)
        {
            Lines expected;
            for (const auto& [p, lines] : c.sentAtPosition)
                if (p == position)
                    expected = lines;
            EXPECT_EQ (beat (position % 4 + 1), expected) << "offset " << c.offset << " position " << position;
        }
    }
}

// Early in a section a negative offset points before its start; the look-ahead
// then takes the first chord of the next section, as it does past the end.
TEST_F (LiveFollow, NegativeOffsetBeforeTheSectionStartLooksIntoTheNextSection)
{
    arrange ({ "MainA: C", "MainB: G D" });
    {
        const juce::ScopedLock sl (player.lock);
        player.followOffset = -2;
    }
    startFollowing();
    EXPECT_EQ (beat (1), (Lines { "section MainB mode 0", "next G" }));
    // The look-ahead is now at beat 0 of MainA. C is announced although it is the section's own
    // chord, because the last one sent was G; beats 3 and 4 find C again and stay silent.
    EXPECT_EQ (beat (2), (Lines { "next C" }));
    beats ({ 3, 4 });
    EXPECT_TRUE (sent().empty());

    // The section the follow moves to: its chord at once, then the next section's first.
    EXPECT_EQ (beat (1), (Lines { "now G", "next C" }));
    EXPECT_EQ (beat (2), (Lines { "next G" }));
}

// A section without chords still lasts one bar, so it arms and hands over like others. The next
// chord gets no announcement and is first sent when its section begins.
TEST_F (LiveFollow, SectionWithoutChordsSendsNoChordButGoesOn)
{
    arrange ({ "MainA:", "MainB: G" });
    startFollowing();
    EXPECT_EQ (beat (1), (Lines { "section MainB mode 0" }));
    beats ({ 2, 3 });
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (beat (4), Lines {}); // the look-ahead is not reached in a section without chords
    EXPECT_EQ (beat (1), (Lines { "now G" }));
    EXPECT_EQ (beat (2), (Lines { "section MainA mode 0" })); // entered by the follow: tested from its second beat
}

// The chords and length are read afresh on each beat. Am placed on beat 3 is found from position
// 2; once the section is cut to four beats, the look-ahead from position 3 passes the end and
// takes C.
TEST_F (LiveFollow, EditOfTheFollowedSectionTakesEffectOnTheNextBeat)
{
    arrange ({ "MainA: C G" });
    startFollowing();
    beats ({ 1, 2 });
    player.placeChord (0, 3, 9, 1);
    EXPECT_EQ (beat (3), (Lines { "next Am" }));
    player.setBars (0, 1); // now one bar: position 3 is its last beat
    EXPECT_EQ (beat (4), (Lines { "next C" }));
    statuses();
    EXPECT_EQ (beat (1), (Lines { "now C" }));
    EXPECT_EQ (statuses(), (Lines { "Döngü: [MainA] tekrar" }));
    EXPECT_EQ (followPos(), 0);
}

// A report holds kind * 8 + variation: 9 is kind 1, variation 1, MainB. The kind is taken modulo
// 4, so 6 * 8 + 2 = 50 gives kind 2, variation 2, Fill3. If no row has that exact name, the follow
// is still reset and counted, but the section index stays.
TEST_F (LiveFollow, DeviceSectionChange)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        int code;
        bool follow;
        int arrIdxBefore;
        int arrIdxAfter;
        bool resynchronised;
        Lines statuses;
    };
    const Case cases[] = {
        { "moves to the reported section", { "MainA: C", "MainB: G" }, 1 * 8 + 1, true, 0, 1, true, { "Cihaz bölümü: MainB" } },
        { "no section of that exact name", { "MainA: C", "Main B: G" }, 1 * 8 + 1, true, 0, 0, true, { "Cihaz bölümü: MainB" } },
        { "current section looped keeps its course", { "MainA*: C", "MainB: G" }, 1 * 8 + 1, true, 0, 0, false, {} },
        { "looped but follow off", { "MainA*: C", "MainB: G" }, 1 * 8 + 1, false, 0, 1, true, { "Cihaz bölümü: MainB" } },
        { "already the current section", { "MainA: C", "MainB: G" }, 1 * 8 + 1, true, 1, 1, false, {} },
        { "kind bits beyond 4 wrap", { "Intro: C", "Fill3: G" }, 6 * 8 + 2, true, 0, 1, true, { "Cihaz bölümü: Fill3" } },
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        {
            const juce::ScopedLock sl (player.lock);
            player.follow = c.follow;
            player.arrIdx = c.arrIdxBefore;
            player.activeKind = -1;
            // Position 3 and a filled key show afterwards whether a reset took place: it sets the
            // position to -1 and empties the key. The armed index equals the current section, so
            // the report cannot pass for a change the player armed.
            player.followPos = 3;
            player.lastKey = "0:0";
            player.lastArmedIdx = c.arrIdxBefore;
            player.resyncCount = 0;
        }
        changes();
        player.onSyncSection (c.code);

        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.activeKind, (c.code / 8) % 4) << c.name;
        EXPECT_EQ (player.activeVariation, c.code % 8) << c.name;
        EXPECT_EQ (player.arrIdx, c.arrIdxAfter) << c.name;
        EXPECT_EQ (player.resyncCount, c.resynchronised ? 1 : 0) << c.name;
        EXPECT_EQ (player.followPos, c.resynchronised ? -1 : 3) << c.name;
        EXPECT_EQ (player.lastKey.isEmpty(), c.resynchronised) << c.name;
        EXPECT_EQ (statuses(), c.statuses) << c.name;
        EXPECT_EQ (changes(), 1) << c.name;
        EXPECT_TRUE (sent().empty());
    }
}

// Once armed, the section is expected, so the report must not reset the follow. The player stays
// in MainA until its own beats reach the end.
TEST_F (LiveFollow, DeviceReportingTheSectionThePlayerArmedIsIgnored)
{
    arrange ({ "MainA: C", "MainB: G" });
    startFollowing();
    beat (1); // arms MainB
    changes();
    player.onSyncSection (1 * 8 + 1);
    EXPECT_EQ (changes(), 0);
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.resyncCount, 0);
    EXPECT_EQ (player.arrIdx, 0);
}

// Switching follow or pedal mode resets the follow. On the last beat of a section
// whose successor is armed, the device moves on at the bar's end; the player must
// go with it instead of starting the old section again.
TEST_F (LiveFollow, AResetAfterTheNextSectionWasArmedFollowsTheDeviceIntoIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        int beatsBeforeReset;
        int deviceSection;
        Lines sentOnItsFirstBeat;
    };
    const Case cases[] = {
        { "body section armed on its last bar", { "MainA: C G", "MainB: F" }, 8, 1 * 8 + 1,
          { "section MainA mode 0", "now F" } }, // MainB is one bar: its last bar arms what follows it
        { "edge section armed on its first beat", { "Intro: C", "MainA: G D" }, 4, 1 * 8 + 0, { "now G" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        arrange (c.rows);
        startFollowing();
        beatsInBars (c.beatsBeforeReset);
        {
            const juce::ScopedLock sl (player.lock);
            player.resetFollow();
        }
        sent();

        // The section report comes before its first beat, so that beat already counts in the new
        // section. A first beat after a reset is also tested for arming, unlike one that enters a
        // section in the normal course.
        player.onSyncSection (c.deviceSection);
        EXPECT_EQ (beat (1), c.sentOnItsFirstBeat);
        EXPECT_EQ (arrIdx(), 1);
        EXPECT_EQ (followPos(), 0);

        player.setPlaying (false);
    }
}

// The device changes in mid-bar, so beat 3 puts the follow at position 2 of MainB. G is sent at
// once instead of waiting for the next chord change.
TEST_F (LiveFollow, ResynchronisedFollowStartsAtTheMatchingSectionWithItsChordAtOnce)
{
    arrange ({ "MainA: C*2", "MainB: G*2" });
    startFollowing();
    beats ({ 1, 2 });
    sent();
    player.onSyncSection (1 * 8 + 1);
    EXPECT_EQ (beat (3), (Lines { "now G" }));
    EXPECT_EQ (followPos(), 2);
    EXPECT_EQ (arrIdx(), 1);
}

// The bar length sets both moments: with 3 beats the section arms at position 3 and announces G at
// 5, with 6 beats at 6 and 11.
TEST_F (LiveFollow, ThreeFourAndSixEightBarsArmOnTheirLastBar)
{
    for (int bpb : { 3, 6 })
    {
        const ScopedBeatsPerBar meter (bpb);
        arrange ({ "MainA: C*2", "MainB: G" });
        startFollowing();
        for (int position = 0; position < 2 * bpb; ++position)
        {
            const auto lines = beat (position % bpb + 1);
            if (position == bpb)
                EXPECT_EQ (lines, (Lines { "section MainB mode 0" })) << bpb;
            else if (position == 2 * bpb - 1)
                EXPECT_EQ (lines, (Lines { "next G" })) << bpb;
            else
                EXPECT_TRUE (lines.empty()) << bpb << " position " << position;
        }
        EXPECT_EQ (beat (1), (Lines { "now G" }));
    }
}

} // namespace
} // namespace plexa::test
