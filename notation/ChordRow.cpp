/*
 * Reads a row of chord tokens into changes with beat positions, writes changes back as tokens, and
 * measures a row in bars. A chord lasts one bar, or as long as "*" (bars) or ":" (beats) says; "/"
 * splits a bar, and "-" passes one without a change. The beats per bar are shared by all threads,
 * so parsing, formatting and measuring each load the value once and keep one meter for the whole
 * row.
 */
#include "notation/ChordRow.h"

#include "notation/Chords.h"
#include "notation/TextReading.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace plexa
{
namespace
{
std::atomic<int> currentBeatsPerBar { 4 };

constexpr int maxBarsCount = 64;
constexpr int maxBeatsCount = 255;

// The count written after "*" or ":", held to 1..limit.
int countAfter (std::string_view token, size_t separatorIndex, int limit)
{
    // A count read as 0 becomes 1, and 99 bars become 64.
    return std::clamp (readInteger (token.substr (separatorIndex + 1)), 1, limit);
}

// Reads the tokens of one row, cut from one buffer of valid UTF-8. Positions are
// kept in 64 bits, so megabytes of rows cannot overflow them. A chord that would
// start at or past the int maximum is dropped: its beat cannot be held, and it
// would not lie inside the row's length, which stops there.
class RowReader
{
public:
    // A counting reader only counts the changes it would make, so that a storing
    // one can make its vector once at the right size.
    enum class Mode { count, store };

    RowReader (int beats, Mode readerMode, size_t expectedChanges = 0) : beatsInBar (beats), mode (readerMode)
    {
        row.changes.reserve (expectedChanges);
    }

    size_t changeCount() const { return changes; }

    void readToken (std::string_view token)
    {
        // The order of the tests matters: "/" is looked for first, so inside a split bar "*" and
        // ":" are not taken as lengths.
        if (token == "-")
            advance (beatsInBar);
        else if (token.find ('/') != std::string_view::npos)
            readSplitBar (token);
        else if (auto star = token.find ('*'); star != std::string_view::npos)
            readCounted (token.substr (0, star), (juce::int64) beatsInBar * countAfter (token, star, maxBarsCount));
        else if (auto colon = token.find (':'); colon != std::string_view::npos)
            readCounted (token.substr (0, colon), countAfter (token, colon, maxBeatsCount));
        else
            readCounted (token, beatsInBar);
    }

    ParsedRow result()
    {
        row.totalBeats = (int) std::min<juce::int64> (position, std::numeric_limits<int>::max());
        // Moves the changes out, so a reader can give its result only once.
        return std::move (row);
    }

private:
    void readSplitBar (std::string_view token)
    {
        const auto count = (int) std::count (token.begin(), token.end(), '/') + 1;
        size_t start = 0;

        for (int i = 0; i < count; ++i)
        {
            auto slash = token.find ('/', start);
            if (slash == std::string_view::npos)
                slash = token.size();

            addChangeIfChord (token.substr (start, slash - start));
            // The first pieces take the remainder: 4 beats in 3 pieces give 2, 1, 1. Each piece
            // gets at least one beat, so 5 pieces in a 4-beat bar last 5 beats. A piece without a
            // chord still takes its share.
            advance (std::max (1, beatsInBar / count + (i < beatsInBar % count ? 1 : 0)));
            start = slash + 1;
        }
    }

    void readCounted (std::string_view chordText, juce::int64 length)
    {
        // Text that is no chord takes no time here, unlike a piece of a split bar.
        if (addChangeIfChord (chordText))
            advance (length);
    }

    bool addChangeIfChord (std::string_view text)
    {
        ChordCode code = 0;
        if (position >= std::numeric_limits<int>::max() || ! readChordCode (text, code))
            return false;

        // Counted in both modes: the two passes advance alike, so the first pass's count is the
        // exact size the second needs.
        ++changes;
        if (mode == Mode::store)
        {
            auto chord = chordOfCode (code);
            row.changes.push_back ({ (int) position, chord.root, chord.type, std::move (chord.name) });
        }
        return true;
    }

    void advance (juce::int64 beats)
    {
        position += beats;
    }

    const int beatsInBar;
    const Mode mode;
    juce::int64 position = 0;
    size_t changes = 0;
    ParsedRow row;
};

// With 4 beats in a bar, a length of 4 gives the bare name, 8 gives "*2" and 6 gives ":6".
juce::String tokenFor (const Change& change, juce::int64 length, int beatsInBar)
{
    if (length == beatsInBar)
        return change.name;
    if (length % beatsInBar == 0)
        return change.name + "*" + juce::String (length / beatsInBar);
    return change.name + ":" + juce::String (length);
}
} // namespace

int beatsPerBar()
{
    return currentBeatsPerBar.load();
}

void setBeatsPerBar (int n)
{
    currentBeatsPerBar.store (std::clamp (n, 2, 16));
}

// "6/8" gives 6; a number outside 2 to 16 gives 4 rather than the nearest limit.
int meterBeats (const juce::String& meter)
{
    auto n = readInteger (validUtf8 (meter).upToFirstOccurrenceOf ("/", false, false).trim());
    return n >= 2 && n <= 16 ? n : 4;
}

ParsedRow parseRow (const juce::String& row)
{
    const auto beatsInBar = beatsPerBar();
    const auto text = validUtf8 (row);
    // The view points into text, which must stay unchanged until both passes are done.
    const auto readAll = [tokens = viewOf (text)] (RowReader& reader)
    {
        forEachWord (tokens, [&reader] (std::string_view token) { reader.readToken (token); });
    };

    // Growing the vector as changes come would hold up to three times their size at once.
    RowReader counter (beatsInBar, RowReader::Mode::count);
    readAll (counter);

    RowReader reader (beatsInBar, RowReader::Mode::store, counter.changeCount());
    readAll (reader);
    return reader.result();
}

juce::String formatRow (std::vector<Change> changes, int totalBeats)
{
    if (changes.empty())
        return {};

    const auto beatsInBar = beatsPerBar();
    // A first change at beat 4 moves to 0, so with the next at 8 it lasts 8 beats, not 4.
    changes.front().beat = std::min (changes.front().beat, 0);

    juce::StringArray tokens;
    tokens.ensureStorageAllocated ((int) changes.size());

    for (size_t i = 0; i < changes.size(); ++i)
    {
        auto end = i + 1 < changes.size() ? changes[i + 1].beat : totalBeats;
        // Changes on the same beat or out of order still get one beat; subtracting in 64 bits
        // avoids overflow.
        auto length = std::max<juce::int64> (1, (juce::int64) end - changes[i].beat);
        tokens.add (tokenFor (changes[i], length, beatsInBar));
    }

    return tokens.joinIntoString (" ");
}

// Goes by the form of the tokens and reads no chord: at 4 beats per bar, "C*2 G:2 -" is 8 + 2 + 4
// = 14 beats, or 3.5 bars.
double rowBars (const juce::String& row)
{
    const auto beatsInBar = beatsPerBar();
    juce::int64 beats = 0;
    const auto text = validUtf8 (row);

    forEachWord (viewOf (text), [&] (std::string_view token)
    {
        if (token == "-")
            beats += beatsInBar;
        else if (auto star = token.find ('*'); star != std::string_view::npos)
            beats += (juce::int64) beatsInBar * countAfter (token, star, maxBarsCount);
        else if (auto colon = token.find (':'); colon != std::string_view::npos)
            beats += countAfter (token, colon, maxBeatsCount);
        else
            beats += beatsInBar;
    });

    return (double) beats / beatsInBar;
}

} // namespace plexa
