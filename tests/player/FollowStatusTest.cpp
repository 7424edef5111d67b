/*
 * Checks how the player reports its current position: which bar and beat cells count as playing,
 * and the diagnostic text line. The tests write the follow and sync fields directly instead of
 * sending beats, so every answer depends on known state alone. With follow on, the marked cell
 * comes from arrIdx and followPos; with follow off, from the device's section, syncBar and
 * syncBeat.
 */
#include "tests/player/PlayerFixture.h"

#include "notation/Sections.h"

namespace plexa::test
{
namespace
{
using FollowStatus = PlayerFixture;

TEST_F (FollowStatus, PlayingCellsWhileFollowingAreThePlayersOwnPosition)
{
    arrange ({ "MainA: C G", "MainB: F" });
    const juce::ScopedLock sl (player.lock);
    player.follow = true;
    player.arrIdx = 0;
    player.followPos = -1;
    // The device counters hold a valid bar 0, beat 0, so a query that fell back on them would mark
    // a cell and fail here.
    player.syncBar = 0;
    player.syncBeat = 0;
    for (int bar = 0; bar < 2; ++bar)
        EXPECT_FALSE (player.isPlayingBar (0, bar)) << "nothing is marked right after a reset";
    EXPECT_FALSE (player.isPlayingBeat (0, 0));

    // Positions count beats from the section's start: at four beats a bar, 5 falls in bar 5 / 4 =
    // 1.
    player.followPos = 5;
    EXPECT_TRUE (player.isPlayingBar (0, 1));
    EXPECT_FALSE (player.isPlayingBar (0, 0));
    EXPECT_FALSE (player.isPlayingBar (1, 1));
    EXPECT_TRUE (player.isPlayingBeat (0, 5));
    EXPECT_FALSE (player.isPlayingBeat (0, 4));
    EXPECT_FALSE (player.isPlayingBeat (1, 5));
}

TEST_F (FollowStatus, PlayingCellsWithoutFollowComeFromTheDevice)
{
    arrange ({ "MainA: C G", "MainB: F", "MainA: D*2", "" });
    const juce::ScopedLock sl (player.lock);
    player.follow = false;
    // Both counters start from zero, so they select beat cell 1 * 4 + 2 = 6.
    player.syncBar = 1;
    player.syncBeat = 2;
    player.sections[3].name = "";

    player.activeKind = -1;
    for (int s = 0; s < 4; ++s)
        EXPECT_FALSE (player.isPlayingBar (s, 1)) << "no device section known";

    player.activeKind = SectionKind::Main;
    player.activeVariation = 0;
    EXPECT_TRUE (player.isPlayingBar (0, 1));
    EXPECT_TRUE (player.isPlayingBar (2, 1)) << "every section of that name";
    EXPECT_FALSE (player.isPlayingBar (1, 1));
    EXPECT_FALSE (player.isPlayingBar (0, 0));
    // Index 7 lies beyond the four rows and must give false.
    EXPECT_FALSE (player.isPlayingBar (7, 1));
    EXPECT_TRUE (player.isPlayingBeat (0, 6));
    EXPECT_TRUE (player.isPlayingBeat (2, 6));
    EXPECT_FALSE (player.isPlayingBeat (0, 5));
    EXPECT_FALSE (player.isPlayingBeat (1, 6));
}

TEST_F (FollowStatus, DiagnosticLine)
{
    struct Case
    {
        const char* name;
        bool follow;
        int arrIdx, followPos, syncBar, syncBeat, offset, resyncs;
        const char* line;
    };
    // Stored device counters print one higher, so -1 shows as 0. A followPos of 6 shows as bar 6 /
    // 4 + 1 = 2, beat 6 % 4 + 1 = 3, while -1 shows as the first beat. An alignment or reset count
    // of zero is left out.
    const Case cases[] = {
        { "playing, second section, positive alignment", true, 1, 6, 1, 2, 1, 0,
          "tanı: cihaz ölçü 2 vuruş 3 | dizilim [MainA] 2/5 ölçü 2/2 vuruş 3 | çalan G | hizalama +1" },
        { "before any device message, just reset", true, 0, -1, -1, -1, 0, 0,
          "tanı: cihaz ölçü 0 vuruş 0 | dizilim [Intro] 1/5 ölçü 1/1 vuruş 1 | çalan D" },
        { "section without chords", true, 2, 3, 0, 3, -2, 4,
          "tanı: cihaz ölçü 1 vuruş 4 | dizilim [Fill1] 3/5 ölçü 1/1 vuruş 4 | çalan — | hizalama -2 | sıfırlama 4" },
        { "follow off", false, 1, 6, 1, 2, 1, 0, "" },
        { "current section out of range", true, 5, 0, 0, 0, 0, 0, "" },
    };

    arrange ({ "Intro: D", "MainA: C G", "Fill1:", "MainB: F", "Ending: C" });
    for (const auto& c : cases)
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = c.follow;
        player.arrIdx = c.arrIdx;
        player.followPos = c.followPos;
        player.syncBar = c.syncBar;
        player.syncBeat = c.syncBeat;
        player.followOffset = c.offset;
        player.resyncCount = c.resyncs;
        EXPECT_EQ (utf8 (player.diagnosticLine()), c.line) << c.name;
    }
}

} // namespace
} // namespace plexa::test
