/*
 * Holds the chord tables, the naming of chords and the reading of chord text against one another.
 * chordName turns a root and a type code into text and parseChord goes the other way, with
 * chordTypes and chordAliases as the shared source of suffixes. Fixed examples pin down the edge
 * cases, and the last two tests walk the tables themselves, so that an entry added there is tested
 * without a new case.
 */
#include "notation/Chords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace plexa
{
namespace
{

TEST (ChordTables, everyCodeOnceAndSuffixEqualsLabelButForMajorAndMinor)
{
    std::set<int> codes;

    for (auto& info : chordTypes)
    {
        codes.insert (info.type);

        // Types 0 and 1 are written differently from how they are labelled: major has the label
        // "Maj" but adds nothing to the root. The texts are char pointers, so they are compared by
        // content.
        if (info.type == 0)
            EXPECT_STREQ (info.suffix, "");
        else if (info.type == 1)
            EXPECT_STREQ (info.suffix, "m");
        else
            EXPECT_STREQ (info.suffix, info.label);
    }

    // Sixteen distinct codes with 0 as the lowest and 15 as the highest leave no gap in that
    // range.
    EXPECT_EQ (codes.size(), 16u);
    EXPECT_EQ (*codes.begin(), 0);
    EXPECT_EQ (*codes.rbegin(), 15);
}

TEST (ChordTables, aliasesAreDistinctAndNameExistingSuffixes)
{
    // A repeated alias would be stored once here, making the set smaller than the table at the
    // end.
    std::set<std::string> aliases;

    for (auto& alias : chordAliases)
    {
        aliases.insert (alias.alias);

        bool known = false;
        for (auto& info : chordTypes)
            known = known || std::strcmp (info.suffix, alias.suffix) == 0;

        EXPECT_TRUE (known) << alias.alias;
    }

    EXPECT_EQ (aliases.size(), chordAliases.size());
}

TEST (ChordTables, findChordTypeByCode)
{
    // The next line dereferences the result, so a null pointer must end the test here. Codes just
    // outside the table, 16 and -1, give null.
    ASSERT_NE (findChordType (8), nullptr);
    EXPECT_STREQ (findChordType (8)->label, "m7");
    EXPECT_STREQ (findChordType (0)->label, "Maj");
    EXPECT_EQ (findChordType (16), nullptr);
    EXPECT_EQ (findChordType (-1), nullptr);
}

TEST (ChordName, wrapsTheRootAndIgnoresUnknownTypes)
{
    struct Case { int root, type; const char* name; };
    // Roots wrap into 0 to 11 for negative values too: -13 + 24 = 11 is B. The smallest int leaves
    // -8 after division by 12, and -8 + 12 = 4 is E. An unknown type gives the bare root name.
    const Case cases[] = {
        { 6, 8, "F#m7" }, { 0, 0, "C" }, { -1, 0, "B" }, { 13, 99, "C#" },
        { 11, 1, "Bm" }, { -13, 7, "Bmaj7" }, { 24, 15, "Cadd9" }, { 10, 2, "A#dim" },
        { std::numeric_limits<int>::min(), 0, "E" }, { std::numeric_limits<int>::max(), -5, "G" },
    };

    for (auto& c : cases)
        EXPECT_EQ (chordName (c.root, c.type), c.name) << c.root << " " << c.type;
}

TEST (ParseChord, readsRootsAccidentalsAliasesAndStripsMarks)
{
    struct Case { const char* text; int root, type; const char* name; };
    // Accidentals wrap as well: "Cb" is 0 - 1, so 11, and "B#" is 12, so 0. In "bb" the first
    // letter is the root and the second the flat. Case matters in the suffix but not in the root:
    // "CM7" is type 7 and "Cm7" type 8. Everything from the first slash on is ignored.
    const Case cases[] = {
        { "Bb", 10, 0, "A#" }, { "bb", 10, 0, "A#" }, { "A#", 10, 0, "A#" },
        { "Cb", 11, 0, "B" }, { "E#", 5, 0, "F" }, { "B#", 0, 0, "C" },
        { "CM7", 0, 7, "Cmaj7" }, { "Cmaj7", 0, 7, "Cmaj7" },
        { "Cmin7", 0, 8, "Cm7" }, { "Cm7", 0, 8, "Cm7" },
        { "C+", 0, 3, "Caug" }, { "Caug", 0, 3, "Caug" },
        { "Csus", 0, 5, "Csus4" }, { "Csus4", 0, 5, "Csus4" }, { "Csus2", 0, 4, "Csus2" },
        { "Am7/G", 9, 8, "Am7" }, { "Am7/G/E", 9, 8, "Am7" }, { "G/", 7, 0, "G" },
        { "am", 9, 1, "Am" }, { "Cm", 0, 1, "Cm" }, { "Gbmin", 6, 1, "F#m" },
        { "(Am)", 9, 1, "Am" }, { "[C]", 0, 0, "C" }, { "Dm,", 2, 1, "Dm" },
        { "G:", 7, 0, "G" }, { "E|", 4, 0, "E" }, { "  [Am7]  ", 9, 8, "Am7" },
        { "({[C]})", 0, 0, "C" }, { "F;.", 5, 0, "F" },
        { "Cdim", 0, 2, "Cdim" }, { "Cdim7", 0, 9, "Cdim7" }, { "Cm7b5", 0, 10, "Cm7b5" },
        { "C5", 0, 11, "C5" }, { "C6", 0, 12, "C6" }, { "Cm6", 0, 13, "Cm6" },
        { "C9", 0, 14, "C9" }, { "Cadd9", 0, 15, "Cadd9" }, { "D7", 2, 6, "D7" },
    };

    for (auto& c : cases)
    {
        ParsedChord chord;
        ASSERT_TRUE (parseChord (c.text, chord)) << c.text;
        EXPECT_EQ (chord.root, c.root) << c.text;
        EXPECT_EQ (chord.type, c.type) << c.text;
        EXPECT_EQ (chord.name, c.name) << c.text;
    }
}

TEST (ParseChord, rejectsWhatIsNoChordAndLeavesTheRecordAlone)
{
    // Marks are stripped before the slash cuts the text, so "Am)/G" leaves "Am)", which is no
    // chord. A bar is stripped at the end but not at the start, a flat must be a small "b", and a
    // second accidental is refused.
    const char* const texts[] = {
        "Cmaj", "CM", "C7sus4", "Cm9", "C13", "N.C.", "%", "x", "|Am",
        "", "   ", "(((", ")))", "([{", "/G", "C##", "Dbb", "CB", "H", "Hm",
        "Am /G", "C M7", "Cmin7b", "#C", "Am)/G",
    };

    for (auto* text : texts)
    {
        // Filled with recognisable values, so that a partial write before the failure would show.
        ParsedChord chord { 3, 5, "kept" };
        EXPECT_FALSE (parseChord (text, chord)) << text;
        EXPECT_EQ (chord.root, 3) << text;
        EXPECT_EQ (chord.type, 5) << text;
        EXPECT_EQ (chord.name, "kept") << text;
    }
}

TEST (ParseChord, everyAliasOnEveryRootGivesItsCanonicalType)
{
    for (int root = 0; root < 12; ++root)
    {
        for (auto& alias : chordAliases)
        {
            ParsedChord chord;
            // "C" with the alias "min7" reads as type 8, whose suffix is "m7". The alias must lead
            // to the same suffix on sharp roots too.
            auto text = juce::String (noteNames[(size_t) root]) + alias.alias;
            ASSERT_TRUE (parseChord (text, chord)) << text;
            EXPECT_EQ (chord.root, root);
            EXPECT_STREQ (findChordType (chord.type)->suffix, alias.suffix) << text;
        }
    }
}

TEST (ParseChord, readsBackEveryCanonicalName)
{
    for (int root = 0; root < 12; ++root)
    {
        for (auto& info : chordTypes)
        {
            ParsedChord chord;
            // Suffixes such as "m", "m7", "m7b5" and "maj7" begin alike, so each name reads back
            // correctly only if the whole suffix is matched.
            auto name = chordName (root, info.type);
            ASSERT_TRUE (parseChord (name, chord)) << name;
            EXPECT_EQ (chord.root, root);
            EXPECT_EQ (chord.type, info.type);
            EXPECT_EQ (chord.name, name);
        }
    }
}

} // namespace
} // namespace plexa
