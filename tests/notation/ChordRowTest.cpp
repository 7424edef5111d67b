/*
 * Pins down the chord row notation: how a text becomes changes with beat, root, type and name plus
 * a total length, and how such changes are written back. describe and changesOf convert between
 * changes and a short form like "C@0 G@4", which keeps the tables readable. Results depend on the
 * process-wide beats per bar, so the tables set it for each case and the fixture restores 4. The
 * last test joins writer and reader on random rows within the limits of the notation.
 */
#include "notation/ChordRow.h"

#include "notation/Chords.h"

#include <gtest/gtest.h>

#include <random>

namespace plexa
{
namespace
{

// Beats per bar is process-wide: every test starts from 4 and puts it back.
class ChordRow : public testing::Test
{
protected:
    void SetUp() override { setBeatsPerBar (4); }
    void TearDown() override { setBeatsPerBar (4); }
};

// "C@0 G@4": the names and beats of a row's changes.
juce::String describe (const std::vector<Change>& changes)
{
    // Root and type are left out, so tests that care about them compare the Change values
    // themselves.
    juce::StringArray parts;
    for (auto& change : changes)
        parts.add (change.name + "@" + juce::String (change.beat));
    return parts.joinIntoString (" ");
}

std::vector<Change> changesOf (const juce::String& description)
{
    std::vector<Change> changes;
    for (auto& part : juce::StringArray::fromTokens (description, " ", ""))
    {
        // Root, type and name all come from the parser, so the table gives just a name and a beat.
        // A name it can't read fails the test here rather than later as a puzzling difference.
        ParsedChord chord;
        EXPECT_TRUE (parseChord (part.upToFirstOccurrenceOf ("@", false, false), chord)) << part;
        changes.push_back ({ part.fromFirstOccurrenceOf ("@", false, false).getIntValue(), chord.root, chord.type, chord.name });
    }
    return changes;
}

TEST_F (ChordRow, setBeatsPerBarHoldsTheValueTo2To16)
{
    // Values outside the range move to the nearer end, so 1 becomes 2 and 40 becomes 16.
    const std::pair<int, int> cases[] = {
        { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 3 }, { 7, 7 }, { 16, 16 }, { 17, 16 }, { 40, 16 }, { -5, 2 },
        { std::numeric_limits<int>::min(), 2 }, { std::numeric_limits<int>::max(), 16 },
    };

    for (auto [n, stored] : cases)
    {
        setBeatsPerBar (n);
        EXPECT_EQ (beatsPerBar(), stored) << n;
    }
}

TEST_F (ChordRow, meterBeatsReadsTheNumerator)
{
    // Unlike the setter, this doesn't move a value to the nearer end: a numerator outside 2 to 16
    // or without leading digits gives 4. So "17/8" is 4, not 16, while "5x/4" is still 5.
    const std::pair<const char*, int> cases[] = {
        { "4/4", 4 }, { "6/8", 6 }, { "12", 12 }, { "", 4 }, { "1/4", 4 }, { "17/8", 4 },
        { " 3 /4", 3 }, { "x/4", 4 }, { "16/16", 16 }, { "2/2", 2 }, { "-3/4", 4 }, { "5x/4", 5 },
        { "99999999999/4", 4 }, { "/4", 4 },
    };

    for (auto [meter, beats] : cases)
        EXPECT_EQ (meterBeats (meter), beats) << meter;
}

TEST_F (ChordRow, parseRowReadsTokensByTheirForm)
{
    struct Case { int beatsPerBar; const char* row; const char* changes; int totalBeats; };
    // A plain token lasts one bar, "*n" gives 1 to 64 bars and ":n" 1 to 255 beats, so "C*2 G:2 D"
    // is 8 + 2 + 4 = 14. A dash adds a bar without a change, but an unreadable token takes no
    // time. A bar split by slashes gives its spare beats to the first parts: "C/G/Am" gets 2, 1
    // and 1. Five parts in a 4-beat bar get one beat each, so the total grows to 5.
    const Case cases[] = {
        { 4, "", "", 0 },
        { 4, "   \t\r\n ", "", 0 },
        { 4, "C G", "C@0 G@4", 8 },
        { 4, "C - G", "C@0 G@8", 12 },
        { 4, "- - C", "C@8", 12 },
        { 4, "C/G", "C@0 G@2", 4 },
        { 4, "C/G/Am", "C@0 G@2 Am@3", 4 },
        { 3, "C/G", "C@0 G@2", 3 },
        { 4, "C//G", "C@0 G@3", 4 },
        { 4, "/", "", 4 },
        { 4, "C/D/E/F/G", "C@0 D@1 E@2 F@3 G@4", 5 },
        { 4, "Am7/G", "Am7@0 G@2", 4 },
        { 4, "C/G*2", "C@0", 4 },
        { 4, "C*2 G:2 D", "C@0 G@8 D@10", 14 },
        { 4, "C*0", "C@0", 4 },
        { 4, "C*", "C@0", 4 },
        { 4, "C*100", "C@0", 256 },
        { 4, "C*-3", "C@0", 4 },
        { 4, "C:0", "C@0", 1 },
        { 4, "C: G", "C@0 G@1", 5 },
        { 4, "C:999", "C@0", 255 },
        { 4, "C:6", "C@0", 6 },
        { 4, "C*2:3", "C@0", 8 },
        { 4, "C:2*3 G", "G@0", 4 },
        { 4, "X C", "C@0", 4 },
        { 4, "C | G", "C@0 G@4", 8 },
        { 4, "*2 C", "C@0", 4 },
        { 4, ":3 X:3 C", "C@0", 4 },
        { 4, "[C] (G) bb", "C@0 G@4 A#@8", 12 },
        { 4, "C\tG\r\nAm\nF", "C@0 G@4 Am@8 F@12", 16 },
        { 3, "C G", "C@0 G@3", 6 },
        { 16, "C*64", "C@0", 1024 },
        // Counts far beyond the limit are held to it, never wrapped around.
        { 4, "C*99999999999", "C@0", 256 },
        { 4, "C:4294967297", "C@0", 255 },
        { 4, "C*-2147483648", "C@0", 4 },
    };

    for (auto& c : cases)
    {
        // Has to come before parseRow, which turns bars into beats with this value.
        setBeatsPerBar (c.beatsPerBar);
        auto row = parseRow (c.row);
        EXPECT_EQ (describe (row.changes), c.changes) << c.row;
        EXPECT_EQ (row.totalBeats, c.totalBeats) << c.row;
    }
}

TEST_F (ChordRow, parseRowFillsRootAndTypeOfEachChange)
{
    auto row = parseRow ("F#m7:2 Bbsus G/D");
    // Stops the test here if the count is wrong, since the lines below index four entries.
    ASSERT_EQ (row.changes.size(), 4u);
    EXPECT_EQ (row.changes[0], (Change { 0, 6, 8, "F#m7" }));
    // The name is stored in normal form, so "Bbsus" becomes "A#sus4". It starts at beat 2, after
    // the two beats of the first chord, and its full bar puts G at 6 and D at 8.
    EXPECT_EQ (row.changes[1], (Change { 2, 10, 5, "A#sus4" }));
    EXPECT_EQ (row.changes[2], (Change { 6, 7, 0, "G" }));
    EXPECT_EQ (row.changes[3], (Change { 8, 2, 0, "D" }));
}

TEST_F (ChordRow, rowBarsCountsTokensWithoutReadingChords)
{
    struct Case { int beatsPerBar; const char* row; double bars; };
    // This count can differ from parseRow. "X C" gives 2 bars although X is no chord, and
    // "C/D/E/F/G" gives 1 although parsing makes it 5 beats. The limits on counts are the same:
    // "C:999" is 255 / 4 = 63.75.
    const Case cases[] = {
        { 4, "", 0.0 }, { 4, "C G", 2.0 }, { 4, "X C", 2.0 }, { 4, "C/D/E/F/G", 1.0 },
        { 4, "C:6", 1.5 }, { 4, "C*2 G:2 D", 3.5 }, { 4, "C*100", 64.0 }, { 4, "-", 1.0 },
        { 4, "C:999", 63.75 }, { 4, "C/G*2", 2.0 }, { 4, "C*0 C:0", 1.25 }, { 3, "C G:3", 2.0 },
        { 4, "C*99999999999", 64.0 },
    };

    for (auto& c : cases)
    {
        setBeatsPerBar (c.beatsPerBar);
        EXPECT_DOUBLE_EQ (rowBars (c.row), c.bars) << c.row;
    }
}

TEST_F (ChordRow, formatRowWritesBarsBeatsOrPlainNames)
{
    struct Case { int beatsPerBar; const char* changes; int totalBeats; const char* row; };
    // A change lasts until the next one starts, and the last until the total. Whole bars are
    // written as a plain name or "*n", other lengths as ":n", with at least one beat. Time before
    // the first change goes to that change, so "C@4 G@8" with 12 beats gives C two bars. The
    // writer doesn't stop at 64 bars: 300 beats become "C*75", which parseRow would cut short.
    const Case cases[] = {
        { 4, "", 8, "" },
        { 4, "C@0 G@4", 8, "C G" },
        { 4, "C@0 G@8", 12, "C*2 G" },
        { 4, "C@0 G@2", 4, "C:2 G:2" },
        { 4, "C@0", 0, "C:1" },
        { 4, "C@4 G@8", 12, "C*2 G" },
        { 4, "C@0 G@0", 4, "C:1 G" },
        { 4, "C@0", 6, "C:6" },
        { 4, "C@0", 300, "C*75" },
        { 4, "F#m7@0 A#@1", 8, "F#m7:1 A#:7" },
        { 3, "C@0 G@3", 9, "C G*2" },
        { 16, "C@0", 1024, "C*64" },
    };

    for (auto& c : cases)
    {
        setBeatsPerBar (c.beatsPerBar);
        EXPECT_EQ (formatRow (changesOf (c.changes), c.totalBeats), c.row) << c.changes;
    }
}

TEST_F (ChordRow, formatThenParseGivesBackChangesAndLengthWithinTheLimits)
{
    // The fixed seed repeats the same rows on each run.
    std::mt19937 random (20261221);
    auto between = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    for (int round = 0; round < 2000; ++round)
    {
        const auto beats = between (2, 16);
        setBeatsPerBar (beats);

        std::vector<Change> changes;
        int position = 0;

        for (int count = between (1, 20); --count >= 0;)
        {
            const auto root = between (0, 11);
            // Relies on chordTypes having at least 16 entries.
            const auto type = chordTypes[(size_t) between (0, 15)].type;
            changes.push_back ({ position, root, type, chordName (root, type) });

            // Whole bars up to 64, or any other length up to 255 beats.
            int length = 0;
            if (between (0, 1) == 0)
                length = beats * between (1, 64);
            else
                do length = between (1, 255); while (length % beats == 0);

            position += length;
        }

        auto text = formatRow (changes, position);
        auto row = parseRow (text);
        // Compared first as short text for a readable failure; the full comparison after it adds
        // root and type.
        ASSERT_EQ (describe (row.changes), describe (changes)) << text;
        ASSERT_EQ (row.changes, changes) << text;
        ASSERT_EQ (row.totalBeats, position) << text;
    }
}

} // namespace
} // namespace plexa
