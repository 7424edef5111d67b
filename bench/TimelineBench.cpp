// Cost of the timeline's rebuild and paint, and what continuous repainting and
// rebuilding do to the device beat's road to its chord.

#include "bench/Benchmarks.h"

#include "bench/BeatToChord.h"

#include "app/views/TimelineView.h"
#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "player/ArrangementPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

// The timeline repainted, or rebuilt before every paint as an edit does, as
// the message thread's work while the device plays.
MessageThreadWork timelineWork (bool rebuilding)
{
    return [rebuilding] (ArrangementPlayer& player) -> std::function<void()>
    {
        auto view = std::make_shared<TimelineView> (&player);
        view->setSize (1440, 900);
        view->rebuild();
        auto image = std::make_shared<juce::Image> (juce::Image::ARGB, 1440, 900, true);
        return [view, image, rebuilding]
        {
            if (rebuilding)
                view->rebuild();
            paintOnce (*view, *image, 0);
        };
    };
}
} // namespace

void runTimelineBenchmarks()
{
    benchmarkRebuildAndPaint (40, 16, 300);
    benchmarkRebuildAndPaint (200, 64, 30);

    std::printf ("timeline: device beat to chord pair, 40 sections of 16 bars, follow on, 3000 BPM\n");
    const auto idle = [] (ArrangementPlayer&) { return std::function<void()>(); };
    printLatencies ("    message thread idle", beatToChordLatencies (1500, idle));
    printLatencies ("    message thread repainting the timeline", beatToChordLatencies (1500, timelineWork (false)));
    printLatencies ("    message thread rebuilding and repainting", beatToChordLatencies (1500, timelineWork (true)));
}

} // namespace plexa::bench
