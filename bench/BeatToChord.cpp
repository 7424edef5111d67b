/*
 * Measures how long the player takes to answer a beat of a simulated device with a chord. The
 * device, a link and a player are wired together over virtual ports, and the beat times are
 * collected in a callback while the calling thread works or sleeps. Once playing has stopped,
 * those times are matched with the messages the device received.
 */
#include "bench/BeatToChord.h"

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "notation/ChordRow.h"
#include "notation/Chords.h"
#include "player/LinkWiring.h"
#include "tests/support/SimulatedDevice.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace plexa::bench
{
juce::String busyRow (int bars, int shift)
{
    const int roots[] = { 0, 7, 9, 5, 2, 4 };
    std::vector<Change> changes;
    for (int beat = 0; beat < bars * beatsPerBar(); ++beat)
    {
        // Neighbouring roots differ, also from the last back to the first, so no chord follows
        // itself. With shift 0, beat 3 gets root 5 and type 1, beat 4 root 2 and type 0. The shift
        // must not be negative, as the index would be too.
        const int root = roots[(beat + shift) % 6];
        const int type = beat % 3 == 0 ? 1 : 0;
        changes.push_back ({ beat, root, type, chordName (root, type) });
    }
    return formatRow (changes, bars * beatsPerBar());
}

void arrange (ArrangementPlayer& player, int sections, int bars, int shift)
{
    // Built before the lock is taken, so the player is held up only while the sections are
    // swapped.
    const auto row = busyRow (bars, shift);
    const char* names[] = { "MainA", "MainB", "Fill1", "MainC" };
    const juce::ScopedLock sl (player.lock);
    player.sections.clear();
    // Names repeat after four sections: the fifth is MainA again.
    for (int i = 0; i < sections; ++i)
        player.sections.push_back ({ names[i % 4], row, false });
}

std::vector<double> beatToChordLatencies (int beats, const MessageThreadWork& makeWork)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    std::mutex mutex;
    std::vector<double> beatSentMs;
    test::SimulatedDevice device (*ports);
    device.setTempo (3000); // a beat every 20 ms
    device.setMeter (4, 4);
    device.setSectionBars (16);
    device.onBeatSent = [&] (int, int, double sentMs)
    {
        // The loop below reads the list while beats are still being added, hence the mutex on both
        // sides.
        const std::lock_guard<std::mutex> guard (mutex);
        beatSentMs.push_back (sentMs);
    };

    DeviceLink link (ports);
    ArrangementPlayer player (&link);
    wireLinkToPlayer (link, player);
    arrange (player, 40, 16);
    link.open (device.port());
    // Playing starts only after something from the link has reached the device, which shows the
    // connection works.
    device.waitForReceived ([] (const auto& r) { return ! r.empty(); });

    const auto work = makeWork (player);

    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.startIdx = 0;
    }
    player.setPlaying (true);

    const auto enough = [&]
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int) beatSentMs.size() >= beats;
    };
    int steps = 0;
    while (! enough())
    {
        if (work)
        {
            work();
            ++steps;
        }
        else
        {
            juce::Thread::sleep (5);
        }
    }
    player.setPlaying (false);
    // Gives messages still under way time to arrive before the link closes.
    juce::Thread::sleep (100);
    link.close();
    if (work)
        std::printf ("    (%d steps of work while it played)\n", steps);

    // Each beat against the first chord root that reached the device after it.
    std::vector<double> latencies;
    const std::lock_guard<std::mutex> guard (mutex);
    const auto received = device.received();
    // Never moves back, which relies on both lists being in order of time.
    std::size_t next = 0;
    for (std::size_t b = 0; b < beatSentMs.size(); ++b)
    {
        // A chord counts for a beat only before the next one. With beats at 100 and 120, a root at
        // 103 gives 3 ms; one at 121 belongs to the second beat. A beat without a root adds no
        // sample, and the last beat has no limit.
        const double until = b + 1 < beatSentMs.size() ? beatSentMs[b + 1] : 1.0e300;
        while (next < received.size() && received[next].timeMs < beatSentMs[b])
            ++next;
        for (std::size_t r = next; r < received.size() && received[r].timeMs < until; ++r)
            if (received[r].message.isController() && received[r].message.getControllerNumber() == 113)
            {
                latencies.push_back (received[r].timeMs - beatSentMs[b]);
                break;
            }
    }
    return latencies;
}
} // namespace plexa::bench
