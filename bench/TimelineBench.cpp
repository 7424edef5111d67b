// Cost of the timeline's rebuild and paint, of one edit in the window, and what
// continuous repainting and rebuilding do to the device beat's road to its chord.

#include "bench/Benchmarks.h"

#include "bench/BeatToChord.h"

#include "app/views/PlexaComponent.h"
#include "app/views/TimelineView.h"
#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "player/ArrangementPlayer.h"
#include "tests/app/RebuildCounts.h"
#include "tests/support/MessagePump.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs the message loop until everything the action queued has run; returns
// the milliseconds from `start` to the moment the last of it was done.
double drainedAfter (PlexaComponent& c, Clock::time_point start)
{
    for (;;)
    {
        // Posted after what the action queued, so it runs after all of it.
        bool reached = false;
        Clock::time_point done;
        juce::MessageManager::callAsync ([&]
        {
            reached = true;
            done = Clock::now();
        });
        test::pumpUntil ([&] { return reached; });
        if (! c.isUpdatePending())
            return std::chrono::duration<double, std::milli> (done - start).count();
    }
}

// The window's settings and watchdog report go to a scratch folder, not the user's.
struct ScratchHome
{
    ScratchHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScratchHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String previous;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("plexa-bench-home", "");
};

// One edit as the user makes it: Delete on a chord of the grid, the key going
// through the window to the timeline, then the message loop until the refreshes
// it queued are done. Then the meter changed on the song tab and by the device.
void benchmarkEditInWindow (int sections, int bars, int runs)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::printf ("window edit: skipped, no display (run under xvfb-run -a)\n");
        return;
    }

    const ScratchHome home;
    auto ports = std::make_shared<VirtualMidiPorts>();
    ports->addPortPair ("Bench MIDI");
    auto c = std::make_unique<PlexaComponent> (ports);
    arrange (c->arr, sections, bars);
    c->refreshTimeline();
    c->refreshDraft();
    c->tabs.setCurrentTabIndex (1);
    c->addToDesktop (0);
    c->setVisible (true);
    // The window's own focus first, its event handled too (the window checks for
    // waiting events four times a second): gained later, it would take the grid's focus away.
    c->getPeer()->grabFocus();
    test::pumpUntil ([&c] { return c->getPeer()->isFocused(); });
    test::pumpFor (400);

    const auto key = [&c] (int code) { c->getPeer()->handleKeyPress (juce::KeyPress (code)); };
    const auto cursor = [&c] { return std::make_pair (c->timeline.cursor.section, c->timeline.cursor.beat); };

    // Every cell holds a chord: each Delete removes one, then Right goes to the
    // next bar, Down and Home to the next section at its end.
    const auto& first = c->timeline.rows.front();
    const auto at = c->getLocalPoint (&c->timeline, c->timeline.cellBounds (first, 0).getCentre()).toFloat();
    for (int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        c->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                        juce::ModifierKeys (buttons), juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    drainedAfter (*c, Clock::now());

    // Each action is timed without the counting, which listens to every row
    // widget, and then counted once more on its own.
    struct Action
    {
        const char* what;
        int tab;
        std::function<void (int)> run;
        std::function<void()> thenUntimed;
    };
    // After each Delete the cursor goes on to the next bar, or to the next section at its end.
    const auto nextChord = [&]
    {
        const auto before = cursor();
        key (juce::KeyPress::rightKey);
        if (cursor() == before)
        {
            key (juce::KeyPress::downKey);
            key (juce::KeyPress::homeKey);
        }
        drainedAfter (*c, Clock::now());
    };

    const Action actions[] = {
        { "Delete on a chord:", 1, [&] (int) { key (juce::KeyPress::deleteKey); }, nextChord },
        // 3/4 and 4/4 in turn, as a pick from the list on the song tab sends them.
        { "meter picked:", 2, [&] (int i) { c->meterBox.setSelectedId (i % 2 == 0 ? 2 : 3); }, {} },
        { "device reports another meter:", 1, [&] (int i)
          {
              DeviceState state;
              state.tempo = 100;
              state.meterNumerator = i % 2 == 0 ? 3 : 4;
              state.meterDenominator = 4;
              c->applyState (state);
          },
          {} },
    };
    std::printf ("window: %d sections of %d bars in 4/4, a chord per beat, 1440 x 900; until the refreshes are done\n",
                 sections, bars);
    for (const auto& action : actions)
    {
        c->tabs.setCurrentTabIndex (action.tab);
        drainedAfter (*c, Clock::now());
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = Clock::now();
            action.run (i);
            samples.push_back (drainedAfter (*c, start));
            if (action.thenUntimed)
                action.thenUntimed();
        }
        printTimes (action.what, samples);

        {
            const test::RebuildCounts counts (*c);
            action.run (runs);
            drainedAfter (*c, Clock::now());
            std::printf ("      rebuilds: timeline %d, song rows %d\n", counts.timeline, counts.rows);
        }
        c->meterBox.setSelectedId (3); // back to 4/4
        drainedAfter (*c, Clock::now());
    }

    // What the song tab's rows take of it.
    std::vector<double> rows;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        c->refreshDraft();
        rows.push_back (millisecondsSince (start));
    }
    printTimes ("the song rows alone (refreshDraft):", rows);

    c->removeFromDesktop();
    c.reset();
    setBeatsPerBar (4);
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
    benchmarkEditInWindow (200, 16, 30);
    benchmarkEditInWindow (200, 64, 10);

    std::printf ("timeline: device beat to chord pair, 40 sections of 16 bars, follow on, 3000 BPM\n");
    const auto idle = [] (ArrangementPlayer&) { return std::function<void()>(); };
    printLatencies ("    message thread idle", beatToChordLatencies (1500, idle));
    printLatencies ("    message thread repainting the timeline", beatToChordLatencies (1500, timelineWork (false)));
    printLatencies ("    message thread rebuilding and repainting", beatToChordLatencies (1500, timelineWork (true)));
}

} // namespace plexa::bench
