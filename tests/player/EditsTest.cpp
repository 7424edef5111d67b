/*
 * Checks the edits that rewrite a section's chords and those that change the list of sections
 * itself. A chord edit reads the row into timed changes, alters them and writes the row back as
 * text, so even a small edit can bring the whole row into its shortest form. Edits to the list
 * must also keep arrIdx, the index of the current section, within the list. Refused edits leave
 * the data alone and send neither a status nor a change notification. The fixture's statuses(),
 * changes() and sent() return what has gathered since their last call, so the order of these calls
 * matters.
 */
#include "tests/player/PlayerFixture.h"

#include <functional>

namespace plexa::test
{
namespace
{
using Lines = std::vector<std::string>;
using Edits = PlayerFixture;

TEST_F (Edits, ChordEditsRewriteTheRow)
{
    struct Case
    {
        const char* name;
        const char* row;
        std::function<void (ArrangementPlayer&)> edit;
        const char* expected;
    };
    // placeChord takes section, beat, root and type, so 9, 1 is Am. At beat 2 it cuts C to 2 beats
    // and lasts until G at 4. At beat 9 of an 8-beat row, G is stretched from 4 to 9 and D gets a
    // single beat. A move from 8 to 4 drops G and lets Am fill beats 4 to 11, hence Am*2. setBars
    // holds its count between 1 and 64.
    const Case cases[] = {
        { "place on an empty beat", "C G", [] (auto& p) { p.placeChord (0, 2, 9, 1); }, "C:2 Am:2 G" },
        { "place replaces the change on the beat", "C G", [] (auto& p) { p.placeChord (0, 4, 5, 7); }, "C Fmaj7" },
        { "place past the end grows the section", "C G", [] (auto& p) { p.placeChord (0, 9, 2, 0); }, "C G:5 D:1" },
        { "place rounds a row to whole bars", "C:3", [] (auto& p) { p.placeChord (0, 0, 0, 0); }, "C" },
        { "delete the first change: the next starts the section", "C G", [] (auto& p) { p.deleteChange (0, 0); }, "G*2" },
        { "delete the only change leaves an empty row", "C*4", [] (auto& p) { p.deleteChange (0, 0); }, "" },
        { "delete on an empty beat still rounds", "C:3", [] (auto& p) { p.deleteChange (0, 2); }, "C" },
        { "move onto an empty beat", "C G", [] (auto& p) { p.moveChange (0, 4, 6); }, "C:6 G:2" },
        { "move onto another change replaces it", "C G Am", [] (auto& p) { p.moveChange (0, 8, 4); }, "C Am*2" },
        { "move from an empty beat does nothing", "C G", [] (auto& p) { p.moveChange (0, 3, 6); }, "C G" },
        { "bars 0 gives one bar", "C G", [] (auto& p) { p.setBars (0, 0); }, "C" },
        { "bars 100 gives 64", "C", [] (auto& p) { p.setBars (0, 100); }, "C*64" },
        { "lengthening extends the last change", "C G", [] (auto& p) { p.setBars (0, 4); }, "C G*3" },
        { "shortening keeps the first change, moved to 0", "- - C", [] (auto& p) { p.setBars (0, 1); }, "C" },
        { "bars of a section without chords", "", [] (auto& p) { p.setBars (0, 3); }, "" },
    };

    for (const auto& c : cases)
    {
        arrange ({ std::string ("MainA: ") + c.row });
        changes();
        c.edit (player);
        EXPECT_EQ (utf8 (rowOf (0)), c.expected) << c.name;
        EXPECT_TRUE (statuses().empty()) << c.name;
        // The expectation is taken from the case name: the words "does nothing" mean no
        // notification. Changing the wording of a name therefore changes what is tested. Deleting
        // on an empty beat does notify, since it still rewrites the row.
        const auto expectChange = std::string (c.name).find ("does nothing") == std::string::npos;
        EXPECT_EQ (changes(), expectChange ? 1 : 0) << c.name;
    }
}

TEST_F (Edits, RefuseInvalidSectionsAndBeatsBeforeTheStart)
{
    arrange ({ "MainA: C G" });
    changes();
    // There is one section, so -1 and 1 are the nearest invalid indices on both sides.
    for (int section : { -1, 1 })
    {
        player.placeChord (section, 0, 7, 0);
        player.deleteChange (section, 0);
        player.moveChange (section, 0, 4);
        player.setBars (section, 2);
        player.moveSection (section, 1);
        player.deleteSection (section);
        player.renameSection (section, "MainB");
        player.toggleLoop (section);
    }
    // A beat before the start would shift every chord of the row when written back.
    player.placeChord (0, -2, 7, 0);
    // The source beat 4 does hold a change; it is the target before the start that makes the
    // player refuse the move.
    player.moveChange (0, 4, -1);

    EXPECT_EQ (utf8 (rowOf (0)), "C G");
    EXPECT_EQ (changes(), 0);
    EXPECT_TRUE (statuses().empty());
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.sections.size(), 1u);
    EXPECT_EQ (player.sections[0].name, "MainA");
    EXPECT_FALSE (player.sections[0].loop);
}

TEST_F (Edits, MoveSectionSwapsWholeSectionsAndKeepsTheCurrentOne)
{
    struct Case
    {
        int section, step, arrIdxBefore;
        const char* order;
        int arrIdxAfter;
    };
    // The section changes places with the one at section + step, and those between stay put: 0
    // with step 3 exchanges Intro and Ending only. A target outside the list changes nothing.
    // arrIdx follows the current section, so with MainB current at 2, moving Ending up by one
    // gives 3.
    const Case cases[] = {
        { 0, -1, 0, "Intro MainA MainB Ending", 0 }, // nothing to swap with
        { 3, 1, 0, "Intro MainA MainB Ending", 0 },
        { 1, 1, 1, "Intro MainB MainA Ending", 2 },
        { 3, -1, 2, "Intro MainA Ending MainB", 3 },
        { 0, 3, 1, "Ending MainA MainB Intro", 1 },
        { 0, 2147483647, 0, "Intro MainA MainB Ending", 0 },
    };

    for (const auto& c : cases)
    {
        arrange ({ "Intro: D", "MainA: C", "MainB*: G", "Ending: A" });
        {
            const juce::ScopedLock sl (player.lock);
            player.arrIdx = c.arrIdxBefore;
        }
        player.moveSection (c.section, c.step);

        const juce::ScopedLock sl (player.lock);
        juce::StringArray names;
        for (auto& s : player.sections)
            names.add (s.name);
        EXPECT_EQ (utf8 (names.joinIntoString (" ")), c.order);
        EXPECT_EQ (player.arrIdx, c.arrIdxAfter) << c.order;
        for (auto& s : player.sections)
            EXPECT_EQ (s.loop, s.name == "MainB") << "the loop flag moves with its section";
    }
}

TEST_F (Edits, DeleteSectionKeepsTheCurrentIndexWhileItIsValid)
{
    struct Case
    {
        int section, arrIdxBefore, arrIdxAfter;
        const char* currentAfter;
    };
    // Unlike a move, a deletion keeps the number and not the section. Only when the number falls
    // outside the shorter list does it go back to 0, as with index 3 once three sections are left.
    const Case cases[] = {
        { 3, 3, 0, "Intro" },  // the current, last section: back to the first
        { 1, 2, 2, "Ending" }, // an earlier section: the index stays, naming the section that moved up
        { 2, 1, 1, "MainA" },  // a later section
        { 1, 1, 1, "MainB" },  // the current one: the next moves into its place
    };

    for (const auto& c : cases)
    {
        arrange ({ "Intro: D", "MainA: C", "MainB: G", "Ending: A" });
        {
            const juce::ScopedLock sl (player.lock);
            player.arrIdx = c.arrIdxBefore;
        }
        // The name has to be copied before the deletion, because afterwards the index refers to
        // another section or to none.
        const juce::String name = [this, &c] { const juce::ScopedLock sl (player.lock); return player.sections[(size_t) c.section].name; }();
        player.deleteSection (c.section);
        EXPECT_EQ (statuses(), (Lines { "[" + utf8 (name) + "] bölümü silindi" }));

        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.sections.size(), 3u);
        EXPECT_EQ (player.arrIdx, c.arrIdxAfter);
        EXPECT_EQ (utf8 (player.sections[(size_t) player.arrIdx].name), c.currentAfter);
    }
}

TEST_F (Edits, AppendSectionHoldsTheLastChordAndSelectsIt)
{
    struct Case
    {
        const char* name;
        int bars;
        int lastRoot, lastType;
        const char* row;
        Lines statuses;
        Lines sent;
    };
    // The new row holds the last chord for the requested bars: root 9 and type 1 over 4 bars give
    // Am*4. The count is held to 1 to 64, and the fill asked for with 4 bars gets 2. A name
    // already in use, such as MainA, is accepted again. Verse matches no device section, so it is
    // added but nothing is sent, and the second status says so.
    const Case cases[] = {
        { "MainB", 1, 0, 0, "C", { "[MainB] bölümü eklendi (1 ölçü)", "Bölüm: [MainB]" }, { "section MainB mode 0" } },
        { "MainC", 4, 9, 1, "Am*4", { "[MainC] bölümü eklendi (4 ölçü)", "Bölüm: [MainC]" }, { "section MainC mode 0" } },
        { "Fill1", 4, 7, 6, "G7*2", { "[Fill1] bölümü eklendi (2 ölçü)", "Bölüm: [Fill1]" }, { "section Fill1 mode 0" } },
        { "MainA", 0, 2, 1, "Dm", { "[MainA] bölümü eklendi (1 ölçü)", "Bölüm: [MainA]" }, { "section MainA mode 0" } },
        { "MainD", 99, 4, 0, "E*64", { "[MainD] bölümü eklendi (64 ölçü)", "Bölüm: [MainD]" }, { "section MainD mode 0" } },
        { "Verse", 2, 5, 0, "F*2", { "[Verse] bölümü eklendi (2 ölçü)", "[Verse] bir ritim bölümüne karşılık gelmiyor" }, {} },
    };

    arrange ({ "MainA: C" });
    // The list keeps growing from case to case; the count starts with the one section arranged
    // above.
    size_t count = 1;
    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock sl (player.lock);
            player.lastRoot = c.lastRoot;
            // The last chord is set before appending, since that is where the new row takes it
            // from.
            player.lastType = c.lastType;
        }
        player.appendSection (c.name, c.bars);
        EXPECT_EQ (statuses(), c.statuses) << c.name;
        EXPECT_EQ (sent(), c.sent) << c.name;

        const juce::ScopedLock sl (player.lock);
        // This stops the test if the section is missing, before back() is read below.
        ASSERT_EQ (player.sections.size(), ++count);
        EXPECT_EQ (player.sections.back().name, c.name);
        EXPECT_EQ (utf8 (player.sections.back().chords), c.row);
        EXPECT_FALSE (player.sections.back().loop);
    }
}

TEST_F (Edits, RenameTrimsAndRefusesEmptyNames)
{
    arrange ({ "MainA: C" });
    player.renameSection (0, "  MainB \t");
    EXPECT_EQ (statuses(), (Lines { "[MainA] -> [MainB]" }));
    // Only spaces are left to trim, so this counts as empty. The next status still gives MainB as
    // the old name, which shows that both refusals kept it.
    player.renameSection (0, "   ");
    player.renameSection (0, "");
    EXPECT_TRUE (statuses().empty());
    // Names need not match a device section.
    player.renameSection (0, "Nakarat");
    EXPECT_EQ (statuses(), (Lines { "[MainB] -> [Nakarat]" }));
    const juce::ScopedLock sl (player.lock);
    EXPECT_EQ (player.sections[0].name, "Nakarat");
}

TEST_F (Edits, ToggleLoopDescribesTheLoopRegion)
{
    arrange ({ "Intro: D", "MainA: C", "MainB: G", "Ending: A" });
    struct Step
    {
        int section;
        const char* status;
    };
    // The steps build on one another. The looped sections are in turn {1}, {1, 2}, {2}, none, {3}
    // and {0, 3}. The last status therefore names Intro to Ending, although the two sections
    // between them carry no loop flag.
    const Step steps[] = {
        { 1, "Döngü: [MainA] tekrar eder" },
        { 2, "Döngü bölgesi: [MainA] .. [MainB] (son bitince ilke döner)" },
        { 1, "Döngü: [MainB] tekrar eder" },
        { 2, "Döngü bölgesi kaldırıldı" },
        { 3, "Döngü: [Ending] tekrar eder" },
        { 0, "Döngü bölgesi: [Intro] .. [Ending] (son bitince ilke döner)" },
    };
    for (const auto& s : steps)
    {
        // Clears what arranging left behind, so that exactly one notification can be asked of the
        // toggle.
        changes();
        player.toggleLoop (s.section);
        EXPECT_EQ (statuses(), (Lines { s.status }));
        EXPECT_EQ (changes(), 1);
    }
}

} // namespace
} // namespace plexa::test
