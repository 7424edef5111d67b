/*
 * Judges a followed performance from the device's side, by comparing the chords it received with
 * the beats it sent. DeviceBeatRecorder collects the beats, chordsReceived() rebuilds chords from
 * controller messages, and verifyChordTiming() sets both against the arrangement. Everything is
 * placed by time: a message belongs to the interval that opens with the last beat sent at or
 * before it. Both lists must therefore be in time order and use the same clock.
 */
#include "tests/support/FollowChecks.h"

#include "notation/ChordRow.h"
#include "notation/Chords.h"
#include "notation/Sections.h"
#include "player/SectionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

namespace plexa::test
{

// Takes over the device's onBeatSent callback, replacing one set before. The callback keeps
// references to both the recorder and the device.
void DeviceBeatRecorder::attach (SimulatedDevice& device)
{
    device.onBeatSent = [this, &device] (int bar, int beat, double sentMs) {
        // Fetched before locking, so the recorder's mutex is not held during a call into the
        // device.
        const auto section = device.getSection();
        const std::lock_guard<std::mutex> guard (mutex);
        recorded.push_back ({ sentMs, bar, beat, section });
    };
}

// Returns a copy, so the caller can walk it while beats are still being added.
std::vector<DeviceBeat> DeviceBeatRecorder::beats()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return recorded;
}

// A chord arrives as two controllers, type first. The type is only remembered; the root that
// follows completes the chord and gives it its time. Chords at once and chords for the next beat
// keep separate types, so the two kinds can't mix. A root with no type before it gets -1.
std::vector<ChordMessage> chordsReceived (const SimulatedDevice& device)
{
    std::vector<ChordMessage> result;
    int typeNow = -1;
    int typeNext = -1;
    for (const auto& r : device.received())
    {
        if (! r.message.isController())
            continue;
        const auto value = r.message.getControllerValue();
        switch (r.message.getControllerNumber())
        {
            case 115: typeNow = value; break;
            case 112: typeNext = value; break;
            case 114: result.push_back ({ r.timeMs, true, value, typeNow }); break;
            case 113: result.push_back ({ r.timeMs, false, value, typeNext }); break;
            default: break;
        }
    }
    return result;
}

int beatIntervalOf (const std::vector<DeviceBeat>& beats, double timeMs)
{
    // upper_bound finds the first beat later than the time, so a time equal to a beat belongs to
    // that beat. With beats at 0, 500 and 1000, time 500 gives 2 - 1 = 1 and time 499 gives 0.
    auto after = std::upper_bound (beats.begin(), beats.end(), timeMs,
                                   [] (double t, const DeviceBeat& b) { return t < b.sentMs; });
    return (int) (after - beats.begin()) - 1;
}

namespace
{
std::string nameOf (int root, int type)
{
    return chordName (root, type).toStdString();
}

// What each device beat should sound, from the rows and the section the device played.
class ExpectedChords
{
public:
    explicit ExpectedChords (const std::vector<SectionRow>& rows)
    {
        // Keyed by name, so if two rows share a name the later one counts for both.
        for (const auto& row : rows)
            changes[row.name.toStdString()] = parseRow (row.chords).changes;
    }

    // Gives "?" when the section the device played is not in the arrangement, and "-" when no
    // chord has begun by this beat.
    std::string at (const DeviceBeat& beat) const
    {
        const auto found = changes.find (sectionName (beat.section.kind, beat.section.variation).toStdString());
        if (found == changes.end())
            return "?";
        // Device beats count from 1 and row positions from 0, so beat 1 looks up position 0.
        const auto* change = changeInEffect (found->second, beat.beat - 1); // one bar per section
        return change != nullptr ? change->name.toStdString() : "-";
    }

private:
    std::map<std::string, std::vector<Change>> changes;
};

// The very first beat counts as a section start, which also keeps k - 1 in range.
bool startsSection (const std::vector<DeviceBeat>& beats, size_t k)
{
    return k == 0 || beats[k].section != beats[k - 1].section;
}

} // namespace

// Works in two passes: the first checks when each message came and what it named, the second
// replays the messages to find what sounded on each beat.
void verifyChordTiming (const std::vector<DeviceBeat>& beats, const std::vector<ChordMessage>& chords,
                        const std::vector<SectionRow>& rows, const std::string& run)
{
    const ExpectedChords expected (rows);
    // These two end the function on failure, since front() below needs elements.
    ASSERT_GE (beats.size(), 4u) << run;
    ASSERT_FALSE (chords.empty()) << run;

    // Index of the beat interval a message arrived in: -1 before the first beat.
    const auto intervalOf = [&] (double timeMs) {
        auto after = std::upper_bound (beats.begin(), beats.end(), timeMs,
                                       [] (double t, const DeviceBeat& b) { return t < b.sentMs; });
        return (int) (after - beats.begin()) - 1;
    };

    // The start section's chord comes at once, before the first beat.
    EXPECT_TRUE (chords.front().now) << run;
    EXPECT_EQ (intervalOf (chords.front().timeMs), -1) << run;
    EXPECT_EQ (nameOf (chords.front().root, chords.front().type), expected.at (beats.front())) << run;

    std::vector<int> nowsInInterval (beats.size(), 0);
    // Starts at 1 because the start chord was checked above and is the one message allowed before
    // the first beat.
    for (size_t i = 1; i < chords.size(); ++i)
    {
        const auto& c = chords[i];
        const auto k = intervalOf (c.timeMs);
        ASSERT_GE (k, 0) << run << ": only the start chord comes before the first beat";

        if (c.now)
        {
            // At once on the first beat of a section, with that section's chord.
            EXPECT_TRUE (startsSection (beats, (size_t) k)) << run << ": chord at once on beat " << k;
            EXPECT_EQ (nameOf (c.root, c.type), expected.at (beats[(size_t) k])) << run << " beat " << k;
            ++nowsInInterval[(size_t) k];
        }
        else
        {
            // Sent on beat k for beat k + 1, and it got there before beat k + 1 did.
            if ((size_t) k + 1 < beats.size())
                EXPECT_EQ (nameOf (c.root, c.type), expected.at (beats[(size_t) k + 1])) << run << " for beat " << k + 1;
            // Never the chord that was sent just before.
            EXPECT_FALSE (c.root == chords[i - 1].root && c.type == chords[i - 1].type) << run << " beat " << k;
        }
    }

    // Beat 0 is left out: its chord came before it and so is not counted in any interval.
    for (size_t k = 1; k < beats.size(); ++k)
        if (startsSection (beats, k))
            EXPECT_EQ (nowsInInterval[k], 1) << run << ": chord at once on the first beat of a section, beat " << k;

    // What the device actually sounded: a chord for the next beat takes over on
    // that beat, a chord at once when it arrives.
    size_t next = 0;
    std::string sounding, pending;
    for (size_t k = 0; k < beats.size(); ++k)
    {
        // The last beat has no successor, so its interval takes in all remaining messages.
        const auto intervalEnd = k + 1 < beats.size() ? beats[k + 1].sentMs : 1.0e300;
        // Finds something only at beat 0, because each later beat's messages were used up by the
        // loop at the end of the round before.
        while (next < chords.size() && chords[next].timeMs < beats[k].sentMs)
        {
            (chords[next].now ? sounding : pending) = nameOf (chords[next].root, chords[next].type);
            ++next;
        }
        // Emptying pending makes the change happen once. With beats at 0 and 500, a next-beat G at
        // 10 leaves beat 0 as it was and sounds from beat 1.
        if (! pending.empty())
            sounding = std::exchange (pending, {});
        while (next < chords.size() && chords[next].timeMs < intervalEnd)
        {
            (chords[next].now ? sounding : pending) = nameOf (chords[next].root, chords[next].type);
            ++next;
        }
        // Compared after the whole interval is replayed, so a chord sent at once just after the
        // beat counts for that beat.
        EXPECT_EQ (sounding, expected.at (beats[k])) << run << ": device beat " << k << " (bar " << beats[k].bar
                                                     << " beat " << beats[k].beat << ")";
    }
}


} // namespace plexa::test
