#include "notation/SongFile.h"
#include "notation/Utf8.h"

#include "notation/Chords.h"

#include <gtest/gtest.h>

#include <random>

namespace plexa
{
namespace
{

// The fields are name, key, tempo, style, meter and automatic mode. The file has another order,
// with style and tempo before the key, so values must not be matched by position.
const SongInfo untouchedInfo { "kept", "D", "120", "Style", "3/4", true };
const std::vector<SectionRow> untouchedRows { { "Kept", "C", true } };

struct ReadResult
{
    bool ok = false;
    SongInfo info = untouchedInfo;
    std::vector<SectionRow> rows = untouchedRows;
    juce::String error;
};

// Each call starts from fresh presets, so nothing carries over from an earlier read.
ReadResult read (const juce::String& text)
{
    ReadResult result;
    result.ok = readZsng (text, result.info, result.rows, result.error);
    return result;
}

TEST (WriteZsng, writesTheHeaderAndOneLinePerRow)
{
    const SongInfo info { "Yaz", "Am", "96", "Pop16", "4/4", true };
    const std::vector<SectionRow> rows { { "Intro", "Am*2", false }, { "MainA", "Am F C G", true } };

    // The song has a style, so "Other" is not used. The loop line holds row numbers counted from
    // 1, here 2 for MainA.
    EXPECT_EQ (writeZsng (info, rows, "Other"),
               "ZSNG1\nname=Yaz\nstyle=Pop16\ntempo=96\nkey=Am\nmode=auto\nmeter=4/4\nloop=2\n[Intro] Am*2\n[MainA] Am F C G\n");
}

TEST (WriteZsng, leavesOutEmptyFieldsAndRowsWithoutChords)
{
    // Rows with blank chords are dropped before numbering: C is the third row here but the second
    // one written, hence "loop=1,2". The mark on B is lost with its row. An empty song still gets
    // its mode line.
    const std::vector<SectionRow> rows { { "A", "C", true }, { "B", "   ", true }, { "C", " G ", true } };

    EXPECT_EQ (writeZsng ({}, rows, {}), "ZSNG1\nmode=manual\nloop=1,2\n[A] C\n[C] G\n");
    EXPECT_EQ (writeZsng ({}, {}, {}), "ZSNG1\nmode=manual\n");
}

TEST (WriteZsng, trimsFieldsAndWritesTheKeyCanonically)
{
    struct Case { const char* key; const char* written; };
    // The key goes through the chord reader, which turns "bb" into "A#" and "Cmin7" into "Cm7".
    // Text that is no chord, such as "Hm", is kept as typed but trimmed, and a blank key writes no
    // line.
    const Case cases[] = { { "bb", "key=A#\n" }, { " Am ", "key=Am\n" }, { "Hm", "key=Hm\n" }, { " Cmin7 ", "key=Cm7\n" }, { "  ", "" } };

    for (auto& c : cases)
    {
        SongInfo info;
        info.key = c.key;
        EXPECT_EQ (writeZsng (info, {}, {}), juce::String ("ZSNG1\n") + c.written + "mode=manual\n") << c.key;
    }

    const SongInfo info { " Yaz ", {}, " 96 ", " Pop16 ", " 6/8 ", false };
    EXPECT_EQ (writeZsng (info, {}, "Other"), "ZSNG1\nname=Yaz\nstyle=Pop16\ntempo=96\nmode=manual\nmeter=6/8\n");
}

TEST (WriteZsng, usesTheFallbackStyleOnlyWhenTheSongNamesNone)
{
    SongInfo info;
    info.style = "   ";
    // A style of spaces counts as none. Unlike the song's own style, the fallback is written with
    // its outer spaces.
    EXPECT_EQ (writeZsng (info, {}, " Ballad 8 "), "ZSNG1\nstyle= Ballad 8 \nmode=manual\n");
    EXPECT_EQ (writeZsng (info, {}, {}), "ZSNG1\nmode=manual\n");
}

TEST (WriteZsng, writesRowNamesAsStored)
{
    // Spaces around a row name go into the file and are removed on reading, so such a name does
    // not come back exactly.
    EXPECT_EQ (writeZsng ({}, { { " MainA ", "C", false } }, {}), "ZSNG1\nmode=manual\n[ MainA ] C\n");
    EXPECT_EQ (read (writeZsng ({}, { { " MainA ", "C", false } }, {})).rows.front().name, "MainA");
}

TEST (WriteZsng, keepsEachValueOnItsOwnLine)
{
    SongInfo info;
    info.name = "Yaz\nloop=1";
    // Line breaks turn into spaces, one for each character, so "\r\n" leaves two. Without this,
    // "loop=1" would be read as a header line and "[D] G" as a further section. The "]" in the
    // name is left out, since it would end the name early.
    const std::vector<SectionRow> rows { { "A\r\n[B", "C\n[D] G", false } };

    EXPECT_EQ (writeZsng (info, rows, {}), "ZSNG1\nname=Yaz loop=1\nmode=manual\n[A  [B] C [D] G\n");
}

TEST (ReadZsng, rejectsTextWithoutTheMagicLineAndTouchesNothing)
{
    // The magic must be on the very first line and in capitals; a blank line before it is enough
    // to fail. This check comes before any output is changed, apart from the error text.
    const char* const texts[] = { "", "\nZSNG1\n[A] C", "zsng1\n[A] C", "ZSN\n[A] C", "[A] C", "SONG\nZSNG1" };

    for (auto* text : texts)
    {
        auto result = read (text);
        EXPECT_FALSE (result.ok) << text;
        EXPECT_EQ (result.error, utf8 ("ZSNG1 ba\xc5\x9fl\xc4\xb1\xc4\x9f\xc4\xb1 yok")) << text;
        EXPECT_EQ (result.info, untouchedInfo) << text;
        EXPECT_EQ (result.rows, untouchedRows) << text;
    }
}

TEST (ReadZsng, acceptsAnyFirstLineStartingWithTheMagic)
{
    // After trimming, the four letters "ZSNG" decide, so another digit or more text behind them is
    // accepted.
    for (auto* first : { "ZSNG1", "ZSNG", "ZSNG2", "  ZSNG1  ", "ZSNG1 whatever" })
        EXPECT_TRUE (read (juce::String (first) + "\n[A] C").ok) << first;
}

TEST (ReadZsng, aFileWithoutSectionsFailsButKeepsTheHeader)
{
    // This failure is found after the header has been read, so the outputs do change: the header
    // is replaced, fields missing from the text become empty, and the rows are cleared. A caller
    // that wants to keep its old song on failure has to read into temporaries.
    auto result = read ("ZSNG1\nname=Yaz\nkey=Am\nmode=auto\n");
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, utf8 ("Dosyada b\xc3\xb6l\xc3\xbcm yok"));
    EXPECT_EQ (result.info, (SongInfo { "Yaz", "Am", {}, {}, {}, true }));
    EXPECT_TRUE (result.rows.empty());
}

TEST (ReadZsng, readsHeaderLinesAnywhereWithCaseInsensitiveKeys)
{
    // Header lines count after sections too, and a repeated key overwrites the earlier value, so
    // "Later" wins. The value starts after the first "=", which lets "Pop=16" keep its own. A "#"
    // makes a comment at the start of a line, even an indented one, but not inside "key=C#".
    auto result = read ("ZSNG1\r\n# a comment\r\n  # another=1\r\n[Intro] Am*2\r\nNAME = Yaz = 2 \r\n"
                        "Tempo=96\rkey=C#\rmode=AUTO\n\nStyle=Pop=16\nmeter=6/8\nunknown=1\nno equals sign\n"
                        "name=Later\n[MainA]  Am F  \n");
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.info, (SongInfo { "Later", "C#", "96", "Pop=16", "6/8", true }));
    EXPECT_EQ (result.rows, (std::vector<SectionRow> { { "Intro", "Am*2", false }, { "MainA", "Am F", false } }));
}

TEST (ReadZsng, onlyModeAutoIsAutomatic)
{
    const std::pair<const char*, bool> cases[] = { { "auto", true }, { "AUTO", true }, { " Auto ", true },
                                                   { "manual", false }, { "pedal", false }, { "", false }, { "autox", false } };

    // The preset mode in read() is automatic, so a false here proves that the line was acted on.
    for (auto [mode, automatic] : cases)
        EXPECT_EQ (read (juce::String ("ZSNG1\nmode=") + mode + "\n[A] C").info.autoMode, automatic) << mode;

    EXPECT_FALSE (read ("ZSNG1\nmode=auto\nmode=manual\n[A] C").info.autoMode);
}

TEST (ReadZsng, readsSectionLines)
{
    struct Case { const char* line; int rows; const char* name; const char* chords; };
    // The name ends at the first "]", so "[[x]] C" splits into "[x" and "] C". An empty name or
    // missing chords still make a row, but a line without either bracket in its place makes none.
    const Case cases[] = {
        { "[Intro]", 1, "Intro", "" },
        { "[ MainA ]   C G  ", 1, "MainA", "C G" },
        { "[Intro] [C] [G]", 1, "Intro", "[C] [G]" },
        { "[[x]] C", 1, "[x", "] C" },
        { "[] C", 1, "", "C" },
        { "[Intro C G", 0, "", "" },
        { "Intro] C", 0, "", "" },
    };

    for (auto& c : cases)
    {
        SongInfo info;
        std::vector<SectionRow> rows;
        juce::String error;
        // The result is not checked, because the cases without a row are bound to fail and the
        // rows tell enough.
        readZsng (juce::String ("ZSNG1\n") + c.line + "\n", info, rows, error);

        ASSERT_EQ ((int) rows.size(), c.rows) << c.line;
        if (c.rows == 1)
        {
            EXPECT_EQ (rows[0].name, c.name) << c.line;
            EXPECT_EQ (rows[0].chords, c.chords) << c.line;
            EXPECT_FALSE (rows[0].loop) << c.line;
        }
    }
}

TEST (ReadZsng, loopNumbersMarkRowsCountedOverAllRowsRead)
{
    struct Case { const char* loopLines; const char* flags; };
    // Numbers from several loop lines add up, and they are applied after all rows are read: the
    // lines stand before "[C]" and still mark row 3. Spaces and empty items do no harm, "3x"
    // counts as 3, and numbers outside 1 to 3 are ignored.
    const Case cases[] = {
        { "loop=1,,3\nloop=2\n", "111" },
        { "loop=0\nloop=4,-1,99999999999\n", "000" },
        { "loop= 2 ,x,3x\n", "011" },
        { "loop=2\n", "010" },
        { "loop=\n", "000" },
    };

    for (auto& c : cases)
    {
        // The second row has no chords; it still counts.
        auto result = read (juce::String ("ZSNG1\n[A] C\n[B]\n") + c.loopLines + "[C] G\n");
        ASSERT_TRUE (result.ok);
        ASSERT_EQ (result.rows.size(), 3u);

        juce::String flags;
        for (auto& row : result.rows)
            flags << (row.loop ? "1" : "0");
        EXPECT_EQ (flags, c.flags) << c.loopLines;
    }
}

TEST (ReadZsng, keepsTurkishText)
{
    auto result = read (utf8 ("ZSNG1\nname=\xc3\x87\xc4\xb1\xc4\x9f\xc4\xb1r \xc5\x9e\xc3\xb6len\n[Giri\xc5\x9f] Am\n"));
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.info.name, utf8 ("\xc3\x87\xc4\xb1\xc4\x9f\xc4\xb1r \xc5\x9e\xc3\xb6len"));
    EXPECT_EQ (result.rows.front().name, utf8 ("Giri\xc5\x9f"));
}

// Texts in written form: trimmed, on one line, row names without "]".
class WrittenFormTexts
{
public:
    // The generator belongs to the caller and must outlive this object. Every draw moves it on, so
    // adding or removing one changes all later texts.
    explicit WrittenFormTexts (std::mt19937& r) : random (r) {}

    // Both ends are included. The standard does not fix how a distribution uses its generator, so
    // one seed can give other songs with another standard library.
    int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }

    juce::String text (int maxLength, bool forRowName)
    {
        // Contains the marks of the format itself, such as "#", "=", "[" and the comma, to show
        // that they survive inside values. It is decoded first so that an index picks a whole
        // letter and not one byte of it.
        static const juce::String alphabet = juce::String::fromUTF8 (
            "abcxyzABCXYZ0123456789 \t#=[],:;/*-+.\xc3\xa7\xc4\x9f\xc4\xb1\xc3\xb6\xc5\x9f\xc3\xbc\xc3\x87\xc4\x9e\xc4\xb0\xc3\x96\xc5\x9e\xc3\x9c");
        juce::String result;
        // The length is an upper limit: skipped brackets and the final trim can shorten the text,
        // even to nothing.
        for (int length = between (0, maxLength); --length >= 0;)
        {
            auto c = alphabet[between (0, alphabet.length() - 1)];
            if (! (forRowName && c == ']'))
                result += c;
        }
        return result.trim();
    }

    juce::String key()
    {
        // One key in three is a canonical chord name, since random letters seldom form a chord.
        // The index relies on chordTypes having at least 16 entries.
        if (between (0, 2) == 0)
            return chordName (between (0, 11), chordTypes[(size_t) between (0, 15)].type);

        auto typed = text (6, false);
        ParsedChord chord;
        // A typed key that happens to be a chord is replaced by its canonical name, as the writer
        // would do. Otherwise "bb" would come back as "A#" and fail the comparison.
        return parseChord (typed, chord) ? chord.name : typed;
    }

private:
    std::mt19937& random;
};

TEST (SongFileRoundTrip, writeThenReadGivesBackTheHeaderAndTheRowsWithChords)
{
    // A fixed seed repeats the same songs on each run, so a failing round can be reproduced.
    std::mt19937 random (1105);
    WrittenFormTexts texts (random);

    for (int round = 0; round < 3000; ++round)
    {
        // Values in braces are evaluated from left to right, which keeps the order of the random
        // draws defined.
        SongInfo info { texts.text (12, false), texts.key(), texts.text (4, false), texts.text (12, false),
                        texts.text (5, false), texts.between (0, 1) == 1 };
        // A song without a style gets an empty fallback, because a written one would be read back
        // as its style. With a style present the fallback is random and must leave no trace.
        const auto fallbackStyle = info.style.isEmpty() ? juce::String() : texts.text (8, false);

        std::vector<SectionRow> rows, written;
        for (int count = texts.between (0, 8); --count >= 0;)
        {
            // About a quarter of the rows get no chords on purpose, and random text can turn out
            // empty as well.
            SectionRow row { texts.text (8, true), texts.between (0, 3) == 0 ? juce::String() : texts.text (30, false),
                             texts.between (0, 1) == 1 };
            rows.push_back (row);
            if (row.chords.isNotEmpty())
                written.push_back (row);
        }

        const auto text = writeZsng (info, rows, fallbackStyle);
        auto result = read (text);

        // Reading succeeds exactly when at least one row with chords was written. The header is
        // compared in either case, as it is read even when the sections are missing.
        ASSERT_EQ (result.ok, ! written.empty()) << text;
        ASSERT_EQ (result.info, info) << text;
        if (result.ok)
            ASSERT_EQ (result.rows, written) << text;
        else
            ASSERT_EQ (result.error, utf8 ("Dosyada b\xc3\xb6l\xc3\xbcm yok"));
    }
}

} // namespace
} // namespace plexa
