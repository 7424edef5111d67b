#include "bench/Benchmarks.h"
#include "bench/HeapPeak.h"

#include "notation/ChordRow.h"
#include "notation/ChordSheet.h"
#include "notation/SongFile.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>

namespace plexa::bench
{
namespace
{
// A piece repeated to about the given size, built once outside the measurement.
juce::String textOfSize (const juce::String& head, const char* piece, std::size_t bytes)
{
    // The division rounds down and the head comes on top: a 4-byte piece at 1000000 bytes is
    // repeated 250000 times. The piece must not be empty, as its length is the divisor.
    const auto pieceBytes = std::strlen (piece);
    return head + juce::String::repeatedString (piece, (int) (bytes / pieceBytes));
}

// Time and the most memory held at once beyond what was live before, results
// included, per byte of input.
void measure (const char* what, const juce::String& text, const std::function<void (const juce::String&)>& parse)
{
    const auto bytes = (double) text.getNumBytesAsUTF8();
    const auto before = heapLiveBytes();
    resetHeapPeak();
    const auto start = std::chrono::steady_clock::now();
    parse (text);
    const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    const auto peak = (double) (heapPeakBytes() - before);
    std::printf ("    %-12s %5.0f MB: %8.1f ms  peak %7.1f MB  %5.1f bytes per byte\n",
                 what, bytes / 1e6, ms, peak / 1e6, peak / bytes);
}
} // namespace

void runNotationBenchmarks()
{
    std::printf ("== notation: time and peak memory of the parsers\n");
    for (std::size_t megabytes : { 1, 4, 16 })
    {
        const auto size = megabytes * 1000 * 1000;
        setBeatsPerBar (4);
        measure ("parseRow", textOfSize ({}, "C G:2 Am:2 F*2 - C/G | x ", size),
                 [] (const juce::String& t) { [[maybe_unused]] auto row = parseRow (t); });
        measure ("parseSheet", textOfSize ({}, "Verse\nC G Am F\nla [C]la [G]la\n", size),
                 [] (const juce::String& t) { [[maybe_unused]] auto sheet = parseSheet (t); });
        const auto song = [] (const juce::String& t)
        {
            SongInfo info;
            std::vector<SectionRow> rows;
            juce::String error;
            readZsng (t, info, rows, error);
        };
        measure ("readZsng", textOfSize ("ZSNG1\nname=Yaz\n", "[MainA] Am F C G:2 E7:2\nloop=1,2\n", size), song);
        // The densest texts: a result for every few bytes.
        measure ("row C:1", textOfSize ({}, "C:1 ", size), [] (const juce::String& t) { [[maybe_unused]] auto row = parseRow (t); });
        measure ("sheet [C]", textOfSize ({}, "[C]\n", size), [] (const juce::String& t) { [[maybe_unused]] auto sheet = parseSheet (t); });
        measure ("song [A] C", textOfSize ("ZSNG1\n", "[A] C\n", size), song);
        // The shapes whose peak per byte is watched: chords alone, one to a line or
        // many; one chord per bar in a row; and sheets that are mostly lyrics.
        const auto sheet = [] (const juce::String& t) { [[maybe_unused]] auto parsed = parseSheet (t); };
        measure ("chord lines", textOfSize ({}, "C G Am F D7 Em\n", size), sheet);
        measure ("chord a line", textOfSize ({}, "C\n", size), sheet);
        measure ("row C G", textOfSize ({}, "C G ", size), [] (const juce::String& t) { [[maybe_unused]] auto row = parseRow (t); });
        measure ("lyrics sheet", textOfSize ({}, "[Verse]\nAm       F        C\nBir sabah uyand\xc4\xb1m ki yoksun yan\xc4\xb1mda\n"
                                               "G              Am\nYollar uzun, geceler karanl\xc4\xb1k\n\n"
                                               "Nakarat:\nGel [F]bana, [C]gel bana, [G]gel\n", size), sheet);
    }
}
} // namespace plexa::bench
