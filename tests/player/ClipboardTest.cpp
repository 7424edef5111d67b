/*
 * Checks the clipboard of the player: copying beats, bars or whole sections, and writing the
 * copied block into a row by insert, paste, append or replace. A copy stores changes with beats
 * counted from its own start, plus a length in beats, so a block can be longer than its last
 * change suggests. The tests compare the rewritten row text, the status line and the number of
 * change notifications. The fixture's statuses() and changes() hand over what has gathered since
 * the last call, so they are also called just to clear the count before the step under test. The
 * last test feeds extreme positions through the same operations.
 */
#include "tests/player/PlayerFixture.h"

#include <functional>
#include <limits>

namespace plexa::test
{
namespace
{
using Lines = std::vector<std::string>;

class ClipboardOps : public PlayerFixture
{
protected:
    std::string clipboardChanges()
    {
        const juce::ScopedLock sl (player.lock);
        juce::StringArray parts;
        // Each change is written as name@beat, with the beat relative to the start of the block
        // and not to the section it came from.
        for (auto& c : player.clipboard.changes)
            parts.add (c.name + "@" + juce::String (c.beat));
        return utf8 (parts.joinIntoString (" "));
    }

    std::string clipboardText()
    {
        const juce::ScopedLock sl (player.lock);
        return utf8 (player.clipboardText());
    }

    ArrangementPlayer::Clipboard clipboard()
    {
        const juce::ScopedLock sl (player.lock);
        // Returns a copy made under the lock, so the tests can look at the fields after the lock
        // is released.
        return player.clipboard;
    }
};

TEST_F (ClipboardOps, CopiesStartWithTheChordSoundingAtTheirFirstBeat)
{
    struct Case
    {
        const char* name;
        const char* row;
        std::function<void (ArrangementPlayer&)> copy;
        const char* changes;
        int beats;
        const char* label;
        const char* status;
        const char* text;
    };
    // Both ends of a range belong to it. Beats 2 to 5 of C G make 4 beats; C already sounds at
    // beat 2 and so opens the block at 0, while G moves from 4 to 2. The label counts bars from 1:
    // 2 / 4 + 1 = 1 and 5 / 4 + 1 = 2. Bar arguments count from 0, and reversed ends are swapped.
    const Case cases[] = {
        { "range inside two bars", "C G", [] (auto& p) { p.copyRange (0, 2, 5); }, "C@0 G@2", 4, "MainA 1-2",
          "Panoya alındı: [MainA] ölçü 1-2 (2 akor)", "Pano: 1 ölçü (MainA 1-2)" },
        { "range given in reverse", "C G", [] (auto& p) { p.copyRange (0, 5, 2); }, "C@0 G@2", 4, "MainA 1-2",
          "Panoya alındı: [MainA] ölçü 1-2 (2 akor)", "Pano: 1 ölçü (MainA 1-2)" },
        { "range starting on a change", "C G Am", [] (auto& p) { p.copyRange (0, 4, 9); }, "G@0 Am@4", 6, "MainA 2-3",
          "Panoya alındı: [MainA] ölçü 2-3 (2 akor)", "Pano: 6 vuruş (MainA 2-3)" },
        { "bars", "C G Am F", [] (auto& p) { p.copyBars (0, 2, 1); }, "G@0 Am@4", 8, "MainA 2-3",
          "Panoya alındı: [MainA] ölçü 2-3 (2 akor)", "Pano: 2 ölçü (MainA 2-3)" },
        { "whole section", "C:2 G:2 Am", [] (auto& p) { p.copySection (0); }, "C@0 G@2 Am@4", 8, "MainA 1-2",
          "Panoya alındı: [MainA] ölçü 1-2 (3 akor)", "Pano: 2 ölçü (MainA 1-2)" },
        { "section without chords", "", [] (auto& p) { p.copySection (0); }, "", 4, "MainA 1-1",
          "Panoya alındı: [MainA] ölçü 1-1 (0 akor)", "Pano: 1 ölçü (MainA 1-1)" },
        { "range past the end counts its beats", "C", [] (auto& p) { p.copyRange (0, 2, 9); }, "C@0", 8, "MainA 1-3",
          "Panoya alındı: [MainA] ölçü 1-3 (1 akor)", "Pano: 2 ölçü (MainA 1-3)" },
    };

    for (const auto& c : cases)
    {
        arrange ({ std::string ("MainA: ") + c.row });
        // Arranging may notify too; clearing the count here lets the check below see the copy
        // alone.
        changes();
        c.copy (player);
        EXPECT_EQ (clipboardChanges(), c.changes) << c.name;
        EXPECT_EQ (clipboard().beats, c.beats) << c.name;
        EXPECT_TRUE (clipboard().valid) << c.name;
        EXPECT_EQ (utf8 (clipboard().label), c.label) << c.name;
        EXPECT_EQ (statuses(), (Lines { c.status })) << c.name;
        EXPECT_EQ (clipboardText(), c.text) << c.name;
        EXPECT_EQ (changes(), 1) << c.name;
        // A copy still notifies once although no row changes, because the clipboard itself has.
        EXPECT_EQ (utf8 (rowOf (0)), c.row) << "a copy leaves the section as it was";
    }
}

TEST_F (ClipboardOps, StartsEmptyAndWritingOperationsWaitForACopy)
{
    arrange ({ "MainA: C G", "MainB:" });
    EXPECT_EQ (clipboardText(), "Pano: boş");
    changes();
    player.insertClipboard (0, 0);
    player.pasteOverwrite (0, 0);
    player.appendClipboard (1);
    player.replaceWithClipboard (0);
    // Section 5 does not exist, so this copy must not fill the clipboard either.
    player.copyRange (5, 0, 3);
    EXPECT_EQ (utf8 (rowOf (0)), "C G");
    EXPECT_EQ (utf8 (rowOf (1)), "");
    EXPECT_EQ (changes(), 0);
    EXPECT_TRUE (statuses().empty());
    EXPECT_EQ (clipboardText(), "Pano: boş");
}

TEST_F (ClipboardOps, WritesTheBlockIntoASection)
{
    struct Case
    {
        const char* name;
        const char* row;
        std::function<void (ArrangementPlayer&)> write;
        const char* expected;
        const char* status;
    };
    // The block is one bar holding F (copied from the section Block).
    const Case cases[] = {
        { "insert keeps the chord that sounded at the insert point", "C G", [] (auto& p) { p.insertClipboard (0, 2); },
          "C:2 F C:2 G", "Eklendi: 1 ölçü -> [MainA] ölçü 1'den itibaren (bölüm 3 ölçü)" },
        { "insert on a change moves it behind the block", "C G", [] (auto& p) { p.insertClipboard (0, 4); },
          "C F G", "Eklendi: 1 ölçü -> [MainA] ölçü 2'den itibaren (bölüm 3 ölçü)" },
        { "insert past the end inserts at the end", "C G", [] (auto& p) { p.insertClipboard (0, 99); },
          "C G F", "Eklendi: 1 ölçü -> [MainA] ölçü 3'den itibaren (bölüm 3 ölçü)" },
        { "insert before the start inserts at the start", "C G", [] (auto& p) { p.insertClipboard (0, -5); },
          "F C G", "Eklendi: 1 ölçü -> [MainA] ölçü 1'den itibaren (bölüm 3 ölçü)" },
        { "insert into a section without chords opens a gap", "", [] (auto& p) { p.insertClipboard (0, 0); },
          "F*2", "Eklendi: 1 ölçü -> [MainA] ölçü 1'den itibaren (bölüm 2 ölçü)" },
        { "paste over replaces the block's beats", "C G Am", [] (auto& p) { p.pasteOverwrite (0, 4); },
          "C F Am", "Yapıştırıldı: [MainA] ölçü 2'den itibaren" },
        { "paste over past the end grows the section", "C", [] (auto& p) { p.pasteOverwrite (0, 6); },
          "C:6 F", "Yapıştırıldı: [MainA] ölçü 2'den itibaren" },
        { "paste before the start pastes at the start", "C G", [] (auto& p) { p.pasteOverwrite (0, -3); },
          "F G", "Yapıştırıldı: [MainA] ölçü 1'den itibaren" },
        { "append to a section with chords inserts at its end", "C G", [] (auto& p) { p.appendClipboard (0); },
          "C G F", "Eklendi: 1 ölçü -> [MainA] ölçü 3'den itibaren (bölüm 3 ölçü)" },
        { "append to a section without chords replaces it", "- - -", [] (auto& p) { p.appendClipboard (0); },
          "F", "Eklendi: 1 ölçü -> boş [MainA]" },
        { "replace", "C G Am", [] (auto& p) { p.replaceWithClipboard (0); },
          "F", "Bölüm içeriği panodan alındı: [MainA]" },
    };

    for (const auto& c : cases)
    {
        arrange ({ std::string ("MainA: ") + c.row, "Block: F" });
        // The copy reports a status and a change of its own, which the next two calls clear away.
        player.copySection (1);
        statuses();
        changes();
        c.write (player);
        EXPECT_EQ (utf8 (rowOf (0)), c.expected) << c.name;
        EXPECT_EQ (statuses(), (Lines { c.status })) << c.name;
        EXPECT_EQ (changes(), 1) << c.name;
    }
}

TEST_F (ClipboardOps, InsertedBlockLetsTheInterruptedChordGoOnAfterIt)
{
    // A one-bar block of F inserted at beat 2 of a two-bar MainA.
    arrange ({ "MainA: C G", "Block: F" });
    player.copySection (1);
    player.insertClipboard (0, 2);
    const juce::ScopedLock sl (player.lock);
    auto info = player.analyseSection (0);
    ASSERT_EQ (info.changes.size(), 4u);
    // F covers beats 2 to 5. C must be stated again at 6, or F would sound on until G, which the
    // four new beats move from 4 to 8. The length becomes 8 + 4 = 12 beats.
    const int beats[] = { 0, 2, 6, 8 };
    const char* names[] = { "C", "F", "C", "G" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (info.changes[i].beat, beats[i]);
        EXPECT_EQ (info.changes[i].name, names[i]);
    }
    EXPECT_EQ (info.lengthBeats, 12);
}

TEST_F (ClipboardOps, PastingATwoBarBlockAtBeatFourOfAOneBarSectionMakesThreeBars)
{
    arrange ({ "MainA: C", "Block: G Am" });
    player.copySection (1);
    // Beat 4 is exactly the end of the one-bar section, so the 8-beat block follows C without a
    // gap: 4 + 8 = 12 beats.
    player.pasteOverwrite (0, 4);
    EXPECT_EQ (utf8 (rowOf (0)), "C G Am");
}

TEST_F (ClipboardOps, CutHalvesRemoveChangesWithoutMovingOthers)
{
    struct Case
    {
        const char* name;
        std::function<void (ArrangementPlayer&)> cut;
        const char* expected;
    };
    // The section keeps its 12 beats in these cases, and the chord before a removed change fills
    // the space. Beats 3 to 9 hold the changes at 4 and 8, so C remains alone as C*3. If the chord
    // at beat 0 goes, the next one is pulled to the start: G covers beats 0 to 7 and Am stays at
    // 8.
    const Case cases[] = {
        { "beats 4..7 remove G, C sounds through", [] (auto& p) { p.deleteRange (0, 4, 7); }, "C*2 Am" },
        { "reversed beats", [] (auto& p) { p.deleteRange (0, 9, 3); }, "C*3" },
        { "bars", [] (auto& p) { p.clearBars (0, 2, 1); }, "C*3" },
        { "first bar: the next change starts the section", [] (auto& p) { p.clearBars (0, 0, 0); }, "G*2 Am" },
    };
    for (const auto& c : cases)
    {
        arrange ({ "MainA: C G Am" });
        c.cut (player);
        EXPECT_EQ (utf8 (rowOf (0)), c.expected) << c.name;
        EXPECT_TRUE (statuses().empty());
    }
}

TEST_F (ClipboardOps, ClipboardDescriptionCountsBarsOrBeats)
{
    struct Case
    {
        int beatsInBar;
        int from, to;
        const char* text;
    };
    // The same six beats are a bar and a half, two bars or one bar, depending on the meter. Beats
    // are named only when the length is no whole number of bars. The label is worked out apart
    // from that: beat 5 lies in bar 2 under 3/4 and in bar 1 under 6.
    const Case cases[] = {
        { 4, 0, 5, "Pano: 6 vuruş (MainA 1-2)" },
        { 3, 0, 5, "Pano: 2 ölçü (MainA 1-2)" },
        { 6, 0, 5, "Pano: 1 ölçü (MainA 1-1)" },
    };
    for (const auto& c : cases)
    {
        const ScopedBeatsPerBar meter (c.beatsInBar);
        arrange ({ "MainA: C*4" });
        player.copyRange (0, c.from, c.to);
        EXPECT_EQ (clipboardText(), c.text);
    }
}

} // namespace
} // namespace plexa::test

namespace plexa::test
{
namespace
{
// Positions and lengths far outside any section: nothing crashes, the rows stay
// readable and no section grows without bound.
TEST_F (ClipboardOps, ExtremePositionsAndRangesAreHarmless)
{
    constexpr int big = std::numeric_limits<int>::max();
    constexpr int small = std::numeric_limits<int>::min();
    arrange ({ "MainA: C G", "MainB: F" });

    // From the smallest to the largest int there are more beats than an int can count, so a plain
    // end - start + 1 would overflow.
    player.copyRange (0, small, big);
    // The writes use whatever block the latest successful copy left, so the order of these calls
    // decides what is written.
    player.insertClipboard (1, big);
    player.pasteOverwrite (1, big);
    player.copyBars (0, small, big);
    player.appendClipboard (1);
    player.copyRange (0, big, big);
    // Section 0 is edited from here on after having served as the source, so both rows go through
    // extreme writes.
    player.pasteOverwrite (0, big);
    player.insertClipboard (0, small);
    player.placeChord (0, big, 0, 0);
    player.moveChange (0, 0, big);
    player.setBars (0, small);
    player.deleteRange (0, small, big);
    player.clearBars (1, small, big);

    const juce::ScopedLock sl (player.lock);
    for (int i = 0; i < 2; ++i)
    {
        auto info = player.analyseSection (i);
        EXPECT_GE (info.bars, 1);
        // Without a limit on the position, a row would need gaps of about two thousand million
        // beats; a bound on its text shows that nothing of that size was written.
        EXPECT_LE (player.sections[(size_t) i].chords.length(), 10000);
    }
}
} // namespace
} // namespace plexa::test
