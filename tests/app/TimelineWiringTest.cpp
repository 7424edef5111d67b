/*
 * Checks that the timeline is properly connected to the rest of the main window: its cursor label,
 * clipboard, song rows, meter and log. Keys and clicks are sent through the window's native peer,
 * so they take the usual route through focus and hit testing. One test also counts rebuilds, and
 * for that it empties the message queue before and after each action.
 */
#include "tests/app/PlexaComponentFixture.h"
#include "notation/Chords.h"
#include "tests/app/RebuildCounts.h"
#include "tests/support/MessagePump.h"

#include <functional>

namespace plexa::test
{
namespace
{

// The main window with two sections on the chords tab, on the display, so
// that keys and clicks reach the timeline the way a user's do.
class TimelineWiring : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        auto& c = make();
        {
            // The sections are written straight into the arrangement, under its lock. No edit is
            // reported that way, hence the explicit refresh afterwards.
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.sections = { { "MainA", "C G Am F", false }, { "MainB", "D E", false } };
        }
        c.refreshTimeline();
        c.tabs.setCurrentTabIndex (1);
        // Puts the window on the display and so gives it the peer that key and click send their
        // events to.
        c.addToDesktop (0);
        c.setVisible (true);
    }

    void TearDown() override
    {
        // The current modifiers are global in JUCE; a leftover Ctrl would reach the next test.
        juce::ModifierKeys::currentModifiers = {};
        component->removeFromDesktop();
        PlexaComponentTest::TearDown();
    }

    // Returns whether something in the window used the key.
    bool key (int code, juce::ModifierKeys mods = {})
    {
        return component->getPeer()->handleKeyPress (juce::KeyPress (code, mods, 0));
    }

    // Sends a press and then a release, the release being the same event without a button. The
    // peer expects window coordinates, so the point is converted from the timeline's own first.
    void click (juce::Point<int> inTimeline, juce::ModifierKeys mods = {})
    {
        const auto at = component->getLocalPoint (&component->timeline, inTimeline).toFloat();
        for (int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        {
            // Two seconds before each press keep successive clicks from being taken for a double
            // click; the release follows after 20 ms.
            clock += buttons != 0 ? 2000 : 20;
            const auto m = mods.withFlags (buttons);
            juce::ModifierKeys::currentModifiers = m;
            component->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, m,
                                                    juce::MouseInputSource::defaultPressure,
                                                    juce::MouseInputSource::defaultOrientation, clock);
        }
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Point<int> cell (int section, int beat)
    {
        auto& t = component->timeline;
        return t.cellBounds (t.rows[(size_t) section], beat).getCentre();
    }

    juce::String label() { return component->cursorLabel.getText(); }

    // Runs the message loop until what the last action queued, refreshes included, has run.
    void settle()
    {
        // The queue runs in order, so once this callback is reached, everything posted before it
        // has run. That may have triggered another update, so the loop repeats until none is
        // pending.
        do
        {
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            ASSERT_TRUE (pumpUntil ([&reached] { return reached; }));
        } while (component->isUpdatePending());
    }

    // Shared by all tests of the fixture, so that event times only ever go forward, even from one
    // test to the next.
    static inline juce::int64 clock = juce::Time::currentTimeMillis() + 1000000;
    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
};

TEST_F (TimelineWiring, TheCursorLabelFollowsTheCursorAndTheClipboard)
{
    auto& c = *component;
    ASSERT_EQ (c.timeline.rows.size(), 2u);
    EXPECT_EQ (c.timeline.getWidth(), c.timelineViewport.getMaximumVisibleWidth());
    EXPECT_EQ (label(), utf8 ("İmleç: yok (bir hücreye tıkla)  ·  Pano: boş"));

    click (cell (0, 5));
    EXPECT_TRUE (c.timeline.hasKeyboardFocus (false));
    EXPECT_TRUE (label().startsWith (utf8 ("İmleç: [MainA] ölçü 2.2  ·  Pano: ")));

    // The right arrow moves by a whole bar and keeps the beat: 2.2 becomes 3.2.
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_TRUE (label().startsWith (utf8 ("İmleç: [MainA] ölçü 3.2")));

    EXPECT_TRUE (key ('C', ctrl));
    juce::String clipboard;
    {
        const juce::ScopedLock sl (c.arr.lock);
        clipboard = c.arr.clipboardText();
    }
    EXPECT_NE (clipboard, utf8 ("Pano: boş"));
    EXPECT_EQ (label(), utf8 ("İmleç: [MainA] ölçü 3.2  ·  ") + clipboard);
}

TEST_F (TimelineWiring, AnEditRebuildsTheTimeline)
{
    auto& c = *component;
    click (c.timeline.rows[1].plusButton.getCentre());
    // The message loop doesn't run between click and check, so the rebuild has to be finished when
    // the click returns.
    EXPECT_EQ (c.timeline.rows[1].bars, 3);
    EXPECT_EQ (c.timeline.sectionCache[1].bars, 3);

    click (cell (0, 8));
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    // MainA has one chord per bar, so beat 8 carries the Am; deleting it leaves three of the four
    // changes.
    EXPECT_EQ (c.timeline.sectionCache[0].changes.size(), 3u);
}

TEST_F (TimelineWiring, EachEditRebuildsTheTimelineAndTheSongRowsOnce)
{
    auto& c = *component;
    const auto song = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("meter.zsng");
    ASSERT_TRUE (song.replaceWithText ("ZSNG1\nmeter=6/8\n[MainA] C G Am F\n[MainB] D E\n"));
    const auto deviceMeter = [&c] (int numerator)
    {
        DeviceState state;
        state.tempo = 100;
        state.meterNumerator = numerator;
        state.meterDenominator = 4;
        c.applyState (state);
    };

    struct Case
    {
        const char* what;
        std::function<void()> prepare, act;
        std::function<bool()> done;
    };
    // The cases run one after another on the same window, and each must end in a state the one
    // before didn't leave: the meter goes to 3, then 5, then 6 beats.
    const Case cases[] = {
        { "Delete on a chord", [&] { click (cell (0, 8)); }, [&] { key (juce::KeyPress::deleteKey); },
          [&] { return c.timeline.sectionCache[0].changes.size() == 3; } },
        { "a section one bar longer by its + button", [] {},
          [&] { click (c.timeline.rows[1].plusButton.getCentre()); },
          [&] { return c.timeline.rows[1].bars == 3; } },
        { "a meter picked from the list", [&] { c.tabs.setCurrentTabIndex (2); },
          [&] { c.meterBox.setSelectedId (2); }, [] { return beatsPerBar() == 3; } },
        { "a meter reported by the device", [] {}, [&] { deviceMeter (5); }, [] { return beatsPerBar() == 5; } },
        { "a song opened with another meter", [] {}, [&] { c.openZsng (song); },
          [&] { return beatsPerBar() == 6 && c.draftRows.rows.size() == 2; } },
    };

    for (const auto& test : cases)
    {
        test.prepare();
        // Refreshes caused by the preparation must be over before counting starts, or they would
        // be charged to the action.
        settle();
        const RebuildCounts counts (c);
        test.act();
        settle();
        EXPECT_TRUE (test.done()) << test.what;
        // Zero would mean a stale timeline, two a wasted rebuild. EXPECT lets the remaining cases
        // run and the song file be deleted after a failure.
        EXPECT_EQ (counts.timeline, 1) << test.what;
        EXPECT_EQ (counts.rows, 1) << test.what;
    }
    song.deleteFile();
}

TEST_F (TimelineWiring, ACtrlClickPlaysTheChordAndLogsIt)
{
    auto& c = *component;
    click (cell (0, 8), ctrl);
    {
        const juce::ScopedLock sl (c.arr.lock);
        // Roots count semitones from C, so A is 9.
        EXPECT_EQ (c.arr.lastRoot, 9);
        EXPECT_EQ (chordName (c.arr.lastRoot, c.arr.lastType), "Am");
    }
    const juce::ScopedLock sl (c.logLinesLock);
    ASSERT_FALSE (c.logLines.empty());
    // Only the end is compared, because each log line begins with a prefix closed by a bracket.
    EXPECT_TRUE (c.logLines.back().endsWith ("] Akor: Am")) << c.logLines.back();
}

} // namespace
} // namespace plexa::test
