#include "notation/ChordSheet.h"
#include "notation/Utf8.h"

#include <gtest/gtest.h>

namespace plexa
{
namespace
{

// A block without chords gives an empty string, the same value the bracket test expects when no
// block exists at all.
juce::String chordNames (const SheetBlock& block)
{
    juce::StringArray names;
    for (auto& chord : block.chords)
        names.add (chord.name);
    return names.joinIntoString (" ");
}

// "title|section|chords" for each block, joined by "; ".
juce::String describe (const ParsedSheet& sheet)
{
    juce::StringArray blocks;
    for (auto& block : sheet.blocks)
        blocks.add (block.title + "|" + block.sectionName + "|" + chordNames (block));
    return blocks.joinIntoString ("; ");
}

TEST (ParseSheetHeading, recognisesKeywordsAfterStrippingMarks)
{
    struct Case { const char* line; const char* title; const char* section; };
    // Marks come off the two ends, and stripping does not pass a space: "(Solo)" with a dash right
    // after it gives "Solo", but with a space before the dash the bracket stays, giving "Solo)".
    // Marks further in stay as well, as in "Intro] [C] [G". The title keeps the spelling of the
    // line, while the section is one fixed name however the keyword is written: dotted, dotless
    // and plain forms of "giris" all give Intro.
    const Case cases[] = {
        { "[Chorus]", "Chorus", "MainB" },
        { "Chorus 2", "Chorus 2", "MainB" },
        { "Verse:", "Verse", "MainA" },
        { "  [Nakarat]:  ", "Nakarat", "MainB" },
        { "(Solo)\xe2\x80\x93", "Solo", "MainC" },
        { "(Solo) \xe2\x80\x93", "Solo)", "MainC" },
        { "Outro \xe2\x80\x94", "Outro", "Ending" },
        { "{Coda}.", "Coda", "Ending" },
        { "[Intro] [C] [G]", "Intro] [C] [G", "Intro" },
        { "Giri\xc5\x9f", "Giri\xc5\x9f", "Intro" },
        { "G\xc4\xb0R\xc4\xb0\xc5\x9e", "G\xc4\xb0R\xc4\xb0\xc5\x9e", "Intro" },
        { "GIRI\xc5\x9e", "GIRI\xc5\x9e", "Intro" },
        { "giris", "giris", "Intro" },
        { "K\xc4\xb1ta", "K\xc4\xb1ta", "MainA" },
        { "KITA 1", "KITA 1", "MainA" },
        { "couplet", "couplet", "MainA" },
        { "NAKARAT", "NAKARAT", "MainB" },
        { "Koro", "Koro", "MainB" },
        { "Refrain", "Refrain", "MainB" },
        { "Bridge", "Bridge", "MainC" },
        { "Ba\xc4\x9flant\xc4\xb1", "Ba\xc4\x9flant\xc4\xb1", "MainC" },
        { "BA\xc4\x9e" "LANTI", "BA\xc4\x9e" "LANTI", "MainC" },
        { "baglanti", "baglanti", "MainC" },
        { "Ara sira gelirim", "Ara sira gelirim", "MainC" },
        { "Enstrumantal", "Enstrumantal", "MainC" },
        { "Ending", "Ending", "Ending" },
        { "Final", "Final", "Ending" },
        { "INTRO x2", "INTRO x2", "Intro" },
    };

    for (auto& c : cases)
    {
        juce::String title, section;
        // Stops the test at the first heading that is not recognised, because title and section
        // have nothing to compare then.
        ASSERT_TRUE (parseSheetHeading (utf8 (c.line), title, section)) << c.line;
        EXPECT_EQ (title, utf8 (c.title)) << c.line;
        EXPECT_EQ (section, c.section) << c.line;
    }
}

TEST (ParseSheetHeading, rejectsLongLinesAndLinesWithoutKeyword)
{
    // "[]" and "-----" are empty once stripped, "Bagla" and "Nak" are keywords cut short, and the
    // line starting with "Chorus" is 31 characters long, over the limit of 24. The literal is
    // split before "ark" because a hex escape takes in every hex digit that follows, and "a" is
    // one.
    const char* const lines[] = {
        "", "[]", "-----", "[Am]", "C G Am F", "Lyrics of the song",
        "Chorus and a lyric that runs on",
        "\xc3\x96nce", "\xc5\x9e" "ark\xc4\xb1", "Bagla", "Nak",
    };

    for (auto* line : lines)
    {
        juce::String title, section;
        EXPECT_FALSE (parseSheetHeading (utf8 (line), title, section)) << line;
    }
}

TEST (ParseSheetHeading, takesHeadingsOfAtMost24Characters)
{
    juce::String title, section;
    const auto heading24 = juce::String ("Chorus ") + juce::String::repeatedString ("x", 17);
    ASSERT_EQ (heading24.length(), 24);

    EXPECT_TRUE (parseSheetHeading ("[" + heading24 + "]:", title, section));
    EXPECT_EQ (title, heading24);
    EXPECT_FALSE (parseSheetHeading ("[" + heading24 + "y]:", title, section));

    // Counted in characters, not bytes: each of these letters takes two bytes.
    const auto turkish24 = utf8 ("K\xc4\xb1ta ") + juce::String::repeatedString (utf8 ("\xc5\x9f"), 19);
    ASSERT_EQ (turkish24.length(), 24);
    EXPECT_TRUE (parseSheetHeading (turkish24 + ":", title, section));
    EXPECT_EQ (title, turkish24);
    EXPECT_FALSE (parseSheetHeading (turkish24 + utf8 ("\xc3\xbc"), title, section));
}

TEST (ParseSheet, chordsBeforeAnyHeadingGoToANumberedMainABlock)
{
    // Chords that come first have no block to go to, so one is opened with a numbered title in
    // MainA. The heading line counts neither as chords nor as lyrics: four lines give two chord
    // lines and one lyric line.
    auto sheet = parseSheet ("C G Am F\nsome lyric line here\n[Chorus]\nF G C\n");
    EXPECT_EQ (describe (sheet), utf8 ("B\xc3\xb6l\xc3\xbcm 1|MainA|C G Am F; Chorus|MainB|F G C"));
    EXPECT_EQ (sheet.chordLines, 2);
    EXPECT_EQ (sheet.lyricLines, 1);
    EXPECT_EQ (sheet.unparsedTokens, 0);
}

TEST (ParseSheet, turkishHeadingsPickTheirSections)
{
    // The last line has no line break and must still be read. The colon after the second heading
    // is stripped from its title.
    auto sheet = parseSheet (utf8 ("Giri\xc5\x9f\nAm Dm\nK\xc4\xb1ta:\nC G\nNAKARAT\nF C\nBA\xc4\x9e" "LANTI\nE7 Am\nFinal\nAm"));
    EXPECT_EQ (describe (sheet), utf8 ("Giri\xc5\x9f|Intro|Am Dm; K\xc4\xb1ta|MainA|C G; NAKARAT|MainB|F C; "
                                       "BA\xc4\x9e" "LANTI|MainC|E7 Am; Final|Ending|Am"));
}

TEST (ParseSheet, countsChordLinesByTheShareOfChords)
{
    struct Case { const char* line; int chordLines, lyricLines, unparsed; };
    // More than half of the words must be chords: 3 of 5 make a chord line, 2 of 4 do not. A lone
    // bar is a word too, so "Am | G" passes with 2 of 3 and "| Am | G |" fails with 2 of 5. Words
    // that are no chords count as unparsed when the line is taken as chords; a lyric line adds
    // nothing.
    const Case cases[] = {
        { "Am | G", 1, 0, 1 },
        { "| Am | G |", 0, 1, 0 },
        { "C G Am la la", 1, 0, 2 },
        { "C G la la", 0, 1, 0 },
        { "just words", 0, 1, 0 },
        { "[Am", 1, 0, 0 },
    };

    for (auto& c : cases)
    {
        auto sheet = parseSheet (c.line);
        EXPECT_EQ (sheet.chordLines, c.chordLines) << c.line;
        EXPECT_EQ (sheet.lyricLines, c.lyricLines) << c.line;
        EXPECT_EQ (sheet.unparsedTokens, c.unparsed) << c.line;
    }
}

TEST (ParseSheet, bracketedChordsInLyricsAreTakenAloneAndFailuresCounted)
{
    struct Case { const char* line; const char* chords; int chordLines, lyricLines, unparsed; };
    // Once one bracket reads as a chord, the words around it are ignored and not counted. Empty
    // brackets and the one with 11 letters are passed over as plain text, while "[N.C.]" is tried,
    // fails and counts, though its line stays a lyric line. In "[xyz] C G" the first word is
    // counted twice, once as a bracket and once as a word, which gives 2.
    const Case cases[] = {
        { "I [Am]love you [G]so", "Am G", 1, 0, 0 },
        { "[Am]", "Am", 1, 0, 0 },
        { "[[Am]]", "Am", 1, 0, 0 },
        { "la [xyz] la [C] la", "C", 1, 0, 1 },
        { "[abcdefghijk] text", "", 0, 1, 0 },
        { "[] text", "", 0, 1, 0 },
        // A bracket that does not read counts, and so do the words of the chord line after it.
        { "[xyz] C G", "C G", 1, 0, 2 },
        { "[N.C.] text", "", 0, 1, 1 },
    };

    for (auto& c : cases)
    {
        auto sheet = parseSheet (c.line);
        juce::String chords;
        // A line without chords leaves no block, and front() on an empty vector is undefined.
        if (! sheet.blocks.empty())
            chords = chordNames (sheet.blocks.front());

        EXPECT_EQ (chords, c.chords) << c.line;
        EXPECT_EQ (sheet.chordLines, c.chordLines) << c.line;
        EXPECT_EQ (sheet.lyricLines, c.lyricLines) << c.line;
        EXPECT_EQ (sheet.unparsedTokens, c.unparsed) << c.line;
    }
}

TEST (ParseSheet, chordWordsOfLyricLinesJoinNoBlock)
{
    // Each lyric line holds words that read as chords; only the chord lines' chords are kept.
    auto sheet = parseSheet ("C la la la\nVerse\nC G la la\nAm\nla [xyz] C\nChorus\nAm la la la la\nF\nE Am\n");
    EXPECT_EQ (describe (sheet), "Verse|MainA|Am; Chorus|MainB|F E Am");
    EXPECT_EQ (sheet.chordLines, 3);
    EXPECT_EQ (sheet.lyricLines, 4);
    EXPECT_EQ (sheet.unparsedTokens, 1);
}

TEST (ParseSheet, blocksWithoutChordsAreDropped)
{
    // "[Intro] [C] [G]" is tried as a heading before its brackets are tried as chords, so it opens
    // a block that stays empty and adds no chord line. The final "Chorus" shows that a block still
    // open at the end is dropped too.
    auto sheet = parseSheet ("[Intro]\n[Verse]\nC G\n[Intro] [C] [G]\n\nChorus\n");
    EXPECT_EQ (describe (sheet), "Verse|MainA|C G");
    EXPECT_EQ (sheet.chordLines, 1);
    EXPECT_EQ (sheet.lyricLines, 0);

    EXPECT_TRUE (parseSheet ("no chords in\nthese lyrics").blocks.empty());
    EXPECT_TRUE (parseSheet ("").blocks.empty());
}

TEST (ParseSheet, acceptsEveryKindOfLineEnd)
{
    // A lone "\r" ends a line just as "\n" and "\r\n" do. Blank lines do not close a block, and "C
    // G" and "Am" share one because no heading stands between them.
    auto sheet = parseSheet ("Verse\r\nC G\rAm\n\r\nChorus\r\rF");
    EXPECT_EQ (describe (sheet), "Verse|MainA|C G Am; Chorus|MainB|F");
}

TEST (OpenSheetBlock, fillsEmptyTitleAndSection)
{
    ParsedSheet sheet;
    openSheetBlock (sheet, {}, {});
    openSheetBlock (sheet, "Chorus", "MainB");
    // Title and section are filled in separately: this block keeps "Intro" and gets a title. The
    // number is the block's position in the sheet, so it is 3 even though the second block has a
    // title of its own.
    openSheetBlock (sheet, {}, "Intro");

    ASSERT_EQ (sheet.blocks.size(), 3u);
    EXPECT_EQ (sheet.blocks[0].title, utf8 ("B\xc3\xb6l\xc3\xbcm 1"));
    EXPECT_EQ (sheet.blocks[0].sectionName, "MainA");
    EXPECT_EQ (sheet.blocks[1].title, "Chorus");
    EXPECT_EQ (sheet.blocks[1].sectionName, "MainB");
    EXPECT_EQ (sheet.blocks[2].title, utf8 ("B\xc3\xb6l\xc3\xbcm 3"));
    EXPECT_EQ (sheet.blocks[2].sectionName, "Intro");
}

TEST (SplitWords, dropsEmptyPieces)
{
    // Tabs, line ends and spaces all separate words, and a run of them counts as one break. Text
    // made of separators alone gives an empty list, not a list with an empty word.
    EXPECT_EQ (splitWords ("  a\tb\r\nc  d").joinIntoString ("|"), "a|b|c|d");
    EXPECT_TRUE (splitWords ("").isEmpty());
    EXPECT_TRUE (splitWords (" \t\r\n").isEmpty());
}

} // namespace
} // namespace plexa
