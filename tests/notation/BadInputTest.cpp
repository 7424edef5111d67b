/*
 * Feeds broken, random and very large texts to the notation parsers and checks that they return in
 * time, stay within the int range and keep little memory. hostileInputs builds named texts, and
 * the first test sends each through the chord, section, row, sheet and song file readers, then
 * reads back what the writers make of the results. The other two tests use regular texts with
 * sizes chosen to reach one limit. Beats per bar is process-wide, so the tests that change it put
 * 4 back.
 */
#include "notation/ChordRow.h"
#include "notation/ChordSheet.h"
#include "notation/Chords.h"
#include "notation/Sections.h"
#include "notation/SongFile.h"
#include "tests/support/HeapInUse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

namespace plexa
{
namespace
{

// Texts that users paste or files that arrive broken: every parser must return
// on them, and in linear time (the inputs are large enough that a quadratic
// walk would take minutes).
std::vector<std::pair<std::string, juce::String>> hostileInputs()
{
    std::vector<std::pair<std::string, juce::String>> inputs;
    // The name goes with each text because a failure message couldn't usefully print a megabyte of
    // input.
    auto add = [&] (std::string name, const juce::String& text) { inputs.emplace_back (std::move (name), text); };
    auto repeated = [] (const char* piece, int times) { return juce::String::repeatedString (piece, times); };
    auto bytes = [] (const std::string& raw) { return juce::String::fromUTF8 (raw.data(), (int) raw.size()); };

    add ("empty", {});
    add ("opening brackets", repeated ("[", 200000));
    add ("closing brackets", repeated ("]", 200000));
    add ("bracket pairs", repeated ("[Am]", 100000));
    add ("unclosed pairs", repeated ("[x", 100000));
    add ("nested brackets", repeated ("(", 100000) + "C" + repeated (")", 100000));
    add ("slashes", repeated ("/", 200000));
    add ("split bar of chords", repeated ("C/", 100000));
    add ("one long word", repeated ("Am", 100000));
    add ("long line of chords", repeated ("C ", 100000));
    add ("long heading-like line", "Chorus" + repeated ("-", 100000));
    // The counts don't fit in an int, and one of them is negative, so they have to be limited
    // while they are read.
    add ("huge counts", repeated ("C*99999999999 G:-99999999999 ", 20000));
    add ("many bars", repeated ("C*64 ", 400000));
    add ("many empty tokens", repeated ("C    ", 200000));
    add ("many lines", repeated ("[A] C\n", 200000));
    add ("mixed line ends", repeated ("a\r\r\n\n", 200000));
    add ("song file of many rows", "ZSNG1\n" + repeated ("[MainA] C G\nloop=1,2,3\n", 100000));
    add ("long loop line", "ZSNG1\n[A] C\nloop=" + repeated (",", 1000000));
    add ("long section line", "ZSNG1\n[" + repeated ("[", 100000) + "] " + repeated ("]", 100000));
    add ("long header line", "ZSNG1\nname=" + repeated ("=", 100000) + "\n[A] C");
    add ("sheet of chords", repeated ("Verse\nC G Am F\nla [C]la [G]la\n", 50000));

    // The length 18 is given because a std::string made from the literal alone would end at the
    // zero byte: 6 for the header line, 5 for the first row, 1 for the zero and 6 for the rest.
    std::string withNul ("ZSNG1\n[A] C\0[B] G\n", 18);
    add ("NUL bytes", bytes (withNul));
    add ("invalid UTF-8 sequences", bytes ("ZSNG1\n[\x80 ] \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xff\xfe \xe2\x82\n\xc3"));

    // A fixed seed makes a failure repeatable. The noise and the pieces below draw from the same
    // generator, so changing the first also changes the second.
    std::mt19937 random (4);
    std::string noise (1 << 20, '\0');
    // Zero is left out of the range, since zero bytes have an entry of their own above.
    for (auto& c : noise)
        c = (char) std::uniform_int_distribution<int> (1, 255) (random);
    add ("a megabyte of random bytes", bytes (noise));

    std::string structured;
    // Brackets, separators, line ends and names in random order get deeper into the parsers than
    // plain noise, which seldom forms a valid token.
    const char* pieces[] = { "[", "]", "(", ")", "/", "*", ":", "=", ",", "#", " ", "\n", "\r", "C", "Am", "ZSNG1\n", "loop=", "\xc4\xb0", "\x80" };
    for (int i = 0; i < 300000; ++i)
        structured += pieces[std::uniform_int_distribution<size_t> (0, std::size (pieces) - 1) (random)];
    add ("random pieces of the grammar", bytes (structured));

    return inputs;
}

TEST (BadInput, everyParserReturnsQuicklyOnHostileText)
{
    using Clock = std::chrono::steady_clock;
    const auto generous = std::chrono::seconds (20);

    // Flipped before use, so the first text is read with 16 beats, the second with 4, and so on.
    // Inserting an entry in the list shifts the width for those after it.
    int beats = 4;

    for (auto& [name, text] : hostileInputs())
    {
        // Alternate the widest and the usual bar.
        beats = beats == 4 ? 16 : 4;
        setBeatsPerBar (beats);
        const auto start = Clock::now();

        // Most results are ignored: what counts is that the calls return, whatever they make of
        // the text.
        ParsedChord chord;
        parseChord (text, chord);
        SectionId id;
        parseSectionName (text, id);
        isIntroName (text);
        meterBeats (text);

        auto row = parseRow (text);
        // The written row can be very long too, so the writer and a second read are held to the
        // same time limit.
        auto written = formatRow (row.changes, row.totalBeats);
        parseRow (written);
        rowBars (text);

        auto sheet = parseSheet (text);
        for (auto& block : sheet.blocks)
            EXPECT_FALSE (block.chords.empty()) << name;

        SongInfo info;
        std::vector<SectionRow> rows;
        juce::String error;
        // Only an accepted text is written and read again. The writer's text is complete before
        // the reader gets info and rows, so using them as both source and target is fine.
        if (readZsng (text, info, rows, error))
            readZsng (writeZsng (info, rows, {}), info, rows, error);

        EXPECT_LT (Clock::now() - start, generous) << name;
    }

    setBeatsPerBar (4);
}

TEST (BadInput, aChordPastTheIntRangeIsDroppedSoChangesStayInsideTheRow)
{
    setBeatsPerBar (16);
    // 1024 beats per token: after 2^21 tokens (10 MB) the G would start at beat 2^31.
    constexpr int tokens = 1 << 21;
    auto row = parseRow (juce::String::repeatedString ("C*64 ", tokens) + "G");
    // Put back before the assertions, because a failing ASSERT leaves the test at once.
    setBeatsPerBar (4);

    EXPECT_EQ (row.totalBeats, std::numeric_limits<int>::max());
    ASSERT_EQ (row.changes.size(), (size_t) tokens);
    EXPECT_EQ (row.changes.back().name, "C");
    // The last C starts at 2097151 * 1024 = 2147482624, which still fits in an int. The G would
    // start one past the largest int, so it is dropped and the total stays at the maximum.
    EXPECT_EQ (row.changes.back().beat, (tokens - 1) * 1024);
    EXPECT_LT (row.changes.back().beat, row.totalBeats);
    for (size_t i = 1; i < row.changes.size(); ++i)
        ASSERT_LT (row.changes[i - 1].beat, row.changes[i].beat) << i;
}

// A chord, heading or row every few bytes: what a parser keeps must not be a
// string per piece (equal chord names and rows share one string).
TEST (BadInput, denseTextsKeepFewerThanTenBytesPerByteOnceRead)
{
    constexpr int size = 4 << 20;
    // Measures the heap before and after the read. The results are declared outside the lambdas,
    // so they are still alive at the second reading, while scratch memory freed during the read
    // doesn't count.
    const auto keptPerByte = [] (const juce::String& text, const std::function<void()>& read)
    {
        const auto before = (double) test::heapInUse();
        read();
        return ((double) test::heapInUse() - before) / text.getNumBytesAsUTF8();
    };

    const auto row = juce::String::repeatedString ("C:1 ", size / 4);
    ParsedRow parsedRow;
    // Each change takes 4 bytes of text, so the limit allows fewer than 40 bytes of heap per
    // change, spare vector capacity included.
    EXPECT_LT (keptPerByte (row, [&] { parsedRow = parseRow (row); }), 10.0);
    EXPECT_EQ (parsedRow.changes.size(), (size_t) size / 4);

    const auto sheet = juce::String::repeatedString ("[Am]\n", size / 5);
    ParsedSheet parsedSheet;
    EXPECT_LT (keptPerByte (sheet, [&] { parsedSheet = parseSheet (sheet); }), 10.0);
    // The count guards against a low memory figure reached by dropping lines: 4194304 / 5 gives
    // 838860 of them.
    EXPECT_EQ (parsedSheet.chordLines, size / 5);

    const auto song = "ZSNG1\n" + juce::String::repeatedString ("[A] C\n", size / 6);
    SongInfo info;
    std::vector<SectionRow> rows;
    juce::String error;
    EXPECT_LT (keptPerByte (song, [&] { readZsng (song, info, rows, error); }), 10.0);
    EXPECT_EQ (rows.size(), (size_t) size / 6);
}

} // namespace
} // namespace plexa
