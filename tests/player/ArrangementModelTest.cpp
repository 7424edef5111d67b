/*
 * Checks how the player turns the text rows of its sections into timed chord changes, and how it
 * finds its way from section to section. Rows are arranged through the fixture, then the player's
 * fields are read and set directly, with its lock held. The analysis depends on two things that
 * may change at any time, the row and the global meter, so several tests change one of them
 * between two readings. The remaining tests cover loop regions, the two resets and the state
 * before anything is loaded.
 */
#include "tests/player/PlayerFixture.h"

#include "notation/Sections.h"
#include "player/SectionAnalysisCache.h"
#include "player/SectionInfo.h"

namespace plexa::test
{
namespace
{
using ArrangementModel = PlayerFixture;

TEST_F (ArrangementModel, AnalysesRowsIntoWholeBarsOfAtLeastOne)
{
    struct Case
    {
        int beatsInBar;
        const char* row;
        int changes;
        int bars;
        int lengthBeats;
    };
    // A bare chord lasts one bar, :n gives beats and *n gives bars. The sum is then rounded up to
    // whole bars: under 3/4, C*2 G:1 is 6 + 1 = 7 beats, which makes 3 bars or 9 beats.
    const Case cases[] = {
        { 4, "", 0, 1, 4 },
        { 4, "C:5", 1, 2, 8 },     // five beats round up to two bars
        { 4, "C G", 2, 2, 8 },
        { 3, "C:7", 1, 3, 9 },
        { 3, "C*2 G:1", 2, 3, 9 }, // 7 beats under 3/4
        { 4, "X Y", 0, 1, 4 },     // nothing reads: one empty bar
        { 6, "Am*4", 1, 4, 24 },
    };

    for (const auto& c : cases)
    {
        // The meter has to be set before the row is analysed, since the length of a bare chord
        // comes from it.
        const ScopedBeatsPerBar meter (c.beatsInBar);
        arrange ({ std::string ("MainA: ") + c.row });
        const juce::ScopedLock sl (player.lock);
        auto info = player.analyseSection (0);
        EXPECT_EQ (info.index, 0) << c.row;
        EXPECT_EQ ((int) info.changes.size(), c.changes) << c.row;
        EXPECT_EQ (info.bars, c.bars) << c.row;
        EXPECT_EQ (info.lengthBeats, c.lengthBeats) << c.row;
    }
}

TEST_F (ArrangementModel, AnalysisOfAMissingSectionIsEmpty)
{
    arrange ({ "MainA: C G" });
    const juce::ScopedLock sl (player.lock);
    // With one section, 1 is the first index past the end. Index -1 marks the empty result, which
    // still reports one bar although its length is 0 beats.
    for (int index : { -1, 1, 1000 })
    {
        auto info = player.analyseSection (index);
        EXPECT_EQ (info.index, -1);
        EXPECT_TRUE (info.changes.empty());
        EXPECT_EQ (info.lengthBeats, 0);
        EXPECT_EQ (info.bars, 1);
    }
}

// Whatever is remembered between beats, a reader always sees the row as it
// stands now and under the meter as it stands now.
TEST_F (ArrangementModel, AnalysisFollowsEveryChangeOfRowOrMeter)
{
    arrange ({ "MainA: C G" });
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.analyseSection (0).changes.at (1).beat, 4);

    player.sections[0].chords = "C G:2";
    EXPECT_EQ (player.analyseSection (0).changes.at (1).name, "G");
    EXPECT_EQ (player.analyseSection (0).lengthBeats, 8); // 6 beats round up

    // This changes the string in place instead of assigning a new one, and the third chord must
    // show up all the same.
    player.sections[0].chords << " Am";
    EXPECT_EQ (player.analyseSection (0).changes.size(), 3u);

    {
        const ScopedBeatsPerBar meter (3);
        auto info = player.analyseSection (0);
        // A bare C now lasts 3 beats, so G moves from beat 4 to beat 3. The row sums to 3 + 2 + 3
        // = 8 beats and rounds up to 9.
        EXPECT_EQ (info.changes.at (1).beat, 3);
        EXPECT_EQ (info.lengthBeats, 9); // C:3 G:2 Am:3
    }
    EXPECT_EQ (player.analyseSection (0).changes.at (1).beat, 4);

    // The insertion moves the old row to index 1. An analysis remembered by index alone would
    // still answer with C for index 0.
    player.sections.insert (player.sections.begin(), { "Intro", "D", false });
    EXPECT_EQ (player.analyseSection (0).changes.at (0).name, "D");
    EXPECT_EQ (player.analyseSection (1).changes.size(), 3u);
}

// The meter may change while a row is read on another thread; what was read
// under another meter than the one asked for must not be kept for later readers.
TEST (SectionAnalysisCacheTest, KeepsNoAnalysisReadUnderAnotherMeter)
{
    const ScopedBeatsPerBar meter (4);
    const std::vector<SectionRow> sections { { "MainA", "C*2 G", false } };
    SectionAnalysisCache cache;

    // Read under 4/4, C*2 fills 8 beats and puts G at beat 8. Were that result kept under the
    // requested 3, the second call would return it instead of G at beat 6.
    cache.analyse (sections, 0, 3); // asked for 3/4 while the meter still reads 4/4

    setBeatsPerBar (3);
    const auto info = cache.analyse (sections, 0, 3);
    ASSERT_EQ (info->changes.size(), 2u);
    EXPECT_EQ (info->changes[1].beat, 6);
    EXPECT_EQ (info->bars, 3);
    EXPECT_EQ (info->lengthBeats, 9);
    EXPECT_EQ (info->index, 0);
}

TEST (ChangeInEffect, IsTheLastChangeAtOrBeforeThePositionElseTheLastOfTheList)
{
    // The fields are beat, root, type and name. The list starts at beat 2 on purpose: positions 0
    // and 1 have no change before them and fall back to the last one, Am, as if the row had just
    // come round again.
    const std::vector<Change> changes { { 2, 0, 0, "C" }, { 4, 7, 0, "G" }, { 9, 9, 1, "Am" } };
    struct Case
    {
        int position;
        const char* expected;
    };
    const Case cases[] = {
        { 0, "Am" }, { 1, "Am" }, { 2, "C" }, { 3, "C" }, { 4, "G" }, { 8, "G" }, { 9, "Am" }, { 500, "Am" }, { -3, "Am" },
    };
    for (const auto& c : cases)
    {
        const auto* found = changeInEffect (changes, c.position);
        ASSERT_NE (found, nullptr);
        EXPECT_EQ (found->name, c.expected) << "at " << c.position;
    }
    // An empty list has no last change to fall back on, so callers must be ready for a null
    // pointer.
    EXPECT_EQ (changeInEffect ({}, 0), nullptr);
}

TEST_F (ArrangementModel, NextSectionFollowsTheLoopRegionElseTheFirstBodySection)
{
    struct Case
    {
        std::vector<std::string> rows;
        std::vector<int> nextOf; // for arrIdx 0, 1, ...
    };
    // A step goes to the next index until the end of the loop region, or of the arrangement, is
    // reached. With MainA and MainB looped, 2 goes back to 1, and so does Ending, which lies
    // behind the region. Without a loop the last section leads to the first one that is no intro,
    // or to 0 if there are only intros. The intro test ignores case and accepts longer names such
    // as "introduction".
    const Case cases[] = {
        { { "Intro: C", "MainA: C", "MainB: C", "Ending: C" }, { 1, 2, 3, 1 } },
        { { "Intro: C", "MainA*: C", "MainB*: C", "Ending: C" }, { 1, 2, 1, 1 } },
        { { "Intro: C", "MainA: C", "MainB*: C", "Ending: C" }, { 1, 2, 2, 2 } },
        // Sections between the first and the last looped one belong to the region.
        { { "Intro: C", "MainA*: C", "Fill1: C", "MainB*: C", "Ending: C" }, { 1, 2, 3, 1, 1 } },
        { { "Intro: C", "Intro2: C" }, { 1, 0 } },
        { { "MainA: C" }, { 0 } },
        { { "introduction: C", "Verse: C" }, { 1, 1 } },
    };

    for (const auto& c : cases)
    {
        arrange (c.rows);
        const juce::ScopedLock sl (player.lock);
        for (int i = 0; i < (int) c.nextOf.size(); ++i)
        {
            player.arrIdx = i;
            EXPECT_EQ (player.nextSectionIndex(), c.nextOf[(size_t) i]) << c.rows[0] << " .. from " << i;
        }
    }

    arrange ({});
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.nextSectionIndex(), -1);
}

TEST_F (ArrangementModel, LoopIndicesAndDeviceSectionName)
{
    arrange ({ "Intro: C", "MainA*: C", "Fill1: C", "MainB*: C", "Ending: C" });
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.firstLoopIndex(), 1);
    EXPECT_EQ (player.lastLoopIndex(), 3);

    // No section kind is active yet, hence the empty name.
    EXPECT_EQ (player.deviceSectionName(), "");
    player.activeKind = SectionKind::Fill;
    player.activeVariation = 1;
    EXPECT_EQ (player.deviceSectionName(), "Fill2");
    player.activeKind = SectionKind::Main;
    // Variations count from 0, so 1 names Fill2. Main ends at D, and 6 is held to that last
    // variation.
    player.activeVariation = 6;
    EXPECT_EQ (player.deviceSectionName(), "MainD");

    player.sections[1].loop = player.sections[3].loop = false;
    EXPECT_EQ (player.firstLoopIndex(), -1);
    EXPECT_EQ (player.lastLoopIndex(), -1);
}

TEST_F (ArrangementModel, ResetsReachFurtherStepByStep)
{
    arrange ({ "MainA: C", "MainB: G" });
    const juce::ScopedLock sl (player.lock);
    // Moves five fields away from their reset values. It has to run again before the second reset,
    // or the fields cleared by the first would pass without being tested.
    const auto scatter = [this] {
        player.followPos = 5;
        player.lastKey = "7:0";
        player.lastArmedIdx = 1;
        player.arrIdx = 1;
        player.resyncCount = 3;
    };

    scatter();
    player.resetFollow();
    EXPECT_EQ (player.followPos, -1);
    EXPECT_TRUE (player.lastKey.isEmpty());
    EXPECT_EQ (player.lastArmedIdx, -1);
    // resetFollow forgets only what was being followed; the current section and the resync count
    // survive it. resetPosition clears these two as well.
    EXPECT_EQ (player.arrIdx, 1);
    EXPECT_EQ (player.resyncCount, 3);

    scatter();
    player.resetPosition();
    EXPECT_EQ (player.followPos, -1);
    EXPECT_TRUE (player.lastKey.isEmpty());
    EXPECT_EQ (player.lastArmedIdx, -1);
    EXPECT_EQ (player.arrIdx, 0);
    EXPECT_EQ (player.resyncCount, 0);
}

TEST_F (ArrangementModel, StartsWithTheInitialStateAndSendsNothing)
{
    const juce::ScopedLock sl (player.lock);
    EXPECT_TRUE (player.sections.empty());
    EXPECT_FALSE (player.follow);
    EXPECT_EQ (player.followPos, -1);
    EXPECT_EQ (player.followOffset, 0);
    EXPECT_EQ (player.arrIdx, 0);
    EXPECT_EQ (player.syncBar, -1);
    EXPECT_EQ (player.syncBeat, -1);
    // Here and in the fields above, -1 means nothing known yet, because 0 is a valid position,
    // index and kind.
    EXPECT_EQ (player.activeKind, -1);
    EXPECT_EQ (player.tempo, 120);
    EXPECT_EQ (player.lastArmedIdx, -1);
    EXPECT_FALSE (player.clipboard.valid);
    EXPECT_EQ (player.link, &link);
    EXPECT_TRUE (sent().empty());
}

} // namespace
} // namespace plexa::test
