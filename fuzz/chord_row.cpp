#include "notation/ChordRow.h"

#include "FuzzText.h"

namespace
{
using namespace plexa;

bool sameRow (const ParsedRow& a, const ParsedRow& b)
{
    return a.totalBeats == b.totalBeats && a.changes == b.changes;
}

// The limits within which writing and reading a row gives back the same row.
bool withinRoundTripLimits (const ParsedRow& row, int beatsInBar)
{
    if (row.changes.empty())
        return row.totalBeats == 0;

    if (row.changes.front().beat != 0)
        return false;

    for (size_t i = 0; i < row.changes.size(); ++i)
    {
        const auto end = i + 1 < row.changes.size() ? row.changes[i + 1].beat : row.totalBeats;
        const auto length = end - row.changes[i].beat;

        if (length < 1)
            return false;
        if (length % beatsInBar == 0 ? length / beatsInBar > 64 : length > 255)
            return false;
    }

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The first byte picks the meter, the rest is the row.
    const auto beatsInBar = size > 0 ? 2 + data[0] % 15 : 4;
    setBeatsPerBar (beatsInBar);
    const auto text = size > 0 ? fuzzText (data + 1, size - 1) : juce::String();

    const auto row = parseRow (text);
    rowBars (text);

    FUZZ_CHECK (row.totalBeats >= 0);
    for (size_t i = 1; i < row.changes.size(); ++i)
        FUZZ_CHECK (row.changes[i - 1].beat < row.changes[i].beat);
    if (! row.changes.empty())
        FUZZ_CHECK (row.changes.back().beat < row.totalBeats);

    const auto written = parseRow (formatRow (row.changes, row.totalBeats));

    if (withinRoundTripLimits (row, beatsInBar))
        FUZZ_CHECK (sameRow (written, row));

    // Lengths beyond the limits are held to them on reading; after at most two
    // writes (a beats count that is also more than 64 whole bars is held twice)
    // the row no longer changes.
    const auto twice = parseRow (formatRow (written.changes, written.totalBeats));
    FUZZ_CHECK (sameRow (parseRow (formatRow (twice.changes, twice.totalBeats)), twice));

    return 0;
}
