// Cost of the timeline's rebuild and paint, and what continuous repainting and
// rebuilding do to the device beat's road to its chord.

#include "bench/Benchmarks.h"

#include "app/views/TimelineView.h"
#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "notation/ChordRow.h"
#include "notation/Chords.h"
#include "player/ArrangementPlayer.h"
#include "player/LinkWiring.h"
#include "tests/support/SimulatedDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace plexa::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// A chord on every beat, never the same twice in a row: the most text to draw
// and a chord to send on every beat. Another shift gives other chords.
juce::String busyRow (int bars, int shift = 0)
{
    const int roots[] = { 0, 7, 9, 5, 2, 4 };
    std::vector<Change> changes;
    for (int beat = 0; beat < bars * beatsPerBar(); ++beat)
    {
        const int root = roots[(beat + shift) % 6];
        const int type = beat % 3 == 0 ? 1 : 0;
        changes.push_back ({ beat, root, type, chordName (root, type) });
    }
    return formatRow (changes, bars * beatsPerBar());
}

void arrange (ArrangementPlayer& player, int sections, int bars, int shift = 0)
{
    const auto row = busyRow (bars, shift);
    const char* names[] = { "MainA", "MainB", "Fill1", "MainC" };
    const juce::ScopedLock sl (player.lock);
    player.sections.clear();
    for (int i = 0; i < sections; ++i)
        player.sections.push_back ({ names[i % 4], row, false });
}

void printTimes (const char* what, std::vector<double> samples)
{
    std::sort (samples.begin(), samples.end());
    double sum = 0.0;
    for (auto s : samples)
        sum += s;
    std::printf ("    %-34s mean %7.3f ms  p99 %7.3f ms  max %7.3f ms  (%zu runs)\n", what, sum / (double) samples.size(),
                 samples[std::min (samples.size() - 1, (size_t) (0.99 * (double) samples.size()))], samples.back(),
                 samples.size());
}

// The window's 1440 x 900 area of the view, painted as the viewport shows it:
// the view scrolled to `scrollY`, clipped to what is visible.
double paintOnce (TimelineView& view, juce::Image& image, int scrollY)
{
    juce::Graphics g (image);
    g.setOrigin ({ 0, -scrollY });
    g.reduceClipRegion (0, scrollY, image.getWidth(), image.getHeight());
    const auto start = Clock::now();
    view.paint (g);
    return millisecondsSince (start);
}

void benchmarkRebuildAndPaint (int sections, int bars, int runs)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    ArrangementPlayer player (&link);
    arrange (player, sections, bars);
    {
        // The cursor and a selection drawn as well, and the device playing bar 1.
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.arrIdx = 0;
        player.followPos = 5;
    }

    TimelineView view (&player);
    view.setSize (1440, 900);
    view.rebuild();
    view.cursor = { 0, 6 };
    view.selection = { 0, 8, 15 };

    std::vector<double> rebuilds, changedRebuilds, paintsTop, paintsMiddle;
    juce::Image image (juce::Image::ARGB, 1440, 900, true);
    const int middle = std::max (0, view.getHeight() / 2 - 450);
    for (int i = 0; i < runs; ++i)
    {
        auto start = Clock::now();
        view.rebuild();
        rebuilds.push_back (millisecondsSince (start));
        paintsTop.push_back (paintOnce (view, image, 0));
        paintsMiddle.push_back (paintOnce (view, image, middle));

        // Every row's text changed, as after loading another song of the same shape.
        arrange (player, sections, bars, i % 2 == 0 ? 1 : 0);
        start = Clock::now();
        view.rebuild();
        changedRebuilds.push_back (millisecondsSince (start));
    }

    std::printf ("timeline: %d sections of %d bars in 4/4, a chord per beat, view 1440 wide (%d px high)\n", sections,
                 bars, view.getHeight());
    printTimes ("rebuild:", rebuilds);
    printTimes ("rebuild, every row changed:", changedRebuilds);
    printTimes ("paint 1440 x 900 at the top:", paintsTop);
    printTimes ("paint 1440 x 900 in the middle:", paintsMiddle);
}

enum class MessageThread
{
    idle,
    repainting,
    rebuildingAndRepainting
};

// The device plays; the player follows and answers every beat with the next
// beat's chord. Measured from the beat leaving the device to the chord's root
// (controller 113) reaching it, with the message thread idle, repainting the
// timeline over and over, or rebuilding it before every paint as an edit does.
std::vector<double> beatToChordLatencies (MessageThread work, int beats)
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
        const std::lock_guard<std::mutex> guard (mutex);
        beatSentMs.push_back (sentMs);
    };

    DeviceLink link (ports);
    ArrangementPlayer player (&link);
    wireLinkToPlayer (link, player);
    arrange (player, 40, 16);
    link.open (device.port());
    device.waitForReceived ([] (const auto& r) { return ! r.empty(); });

    TimelineView view (&player);
    view.setSize (1440, 900);
    view.rebuild();
    juce::Image image (juce::Image::ARGB, 1440, 900, true);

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
    int paints = 0;
    while (! enough())
    {
        if (work != MessageThread::idle)
        {
            if (work == MessageThread::rebuildingAndRepainting)
                view.rebuild();
            paintOnce (view, image, 0);
            ++paints;
        }
        else
        {
            juce::Thread::sleep (5);
        }
    }
    player.setPlaying (false);
    juce::Thread::sleep (100);
    link.close();
    if (work != MessageThread::idle)
        std::printf ("    (%d full paints while it played)\n", paints);

    // Each beat against the first chord root that reached the device after it.
    std::vector<double> latencies;
    const std::lock_guard<std::mutex> guard (mutex);
    const auto received = device.received();
    std::size_t next = 0;
    for (std::size_t b = 0; b < beatSentMs.size(); ++b)
    {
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
} // namespace

void runTimelineBenchmarks()
{
    benchmarkRebuildAndPaint (40, 16, 300);
    benchmarkRebuildAndPaint (200, 64, 30);

    std::printf ("timeline: device beat to chord pair, 40 sections of 16 bars, follow on, 3000 BPM\n");
    printLatencies ("    message thread idle", beatToChordLatencies (MessageThread::idle, 1500));
    printLatencies ("    message thread repainting the timeline", beatToChordLatencies (MessageThread::repainting, 1500));
    printLatencies ("    message thread rebuilding and repainting",
                    beatToChordLatencies (MessageThread::rebuildingAndRepainting, 1500));
}

} // namespace plexa::bench
