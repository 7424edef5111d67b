/*
 * Drives the timeline through the window's native peer, so that keys and mouse events take the
 * framework's own path to the component under them or the one with the focus. SetUp writes the
 * arrangement under its lock, rebuilds the timeline from it and puts the window on the desktop.
 * The tests then aim with cell(), act with click() and key(), and read the result from the cursor
 * label, the cached rows, the player and the log.
 */
#include "tests/app/PlexaComponentFixture.h"
#include "notation/Chords.h"
#include "tests/support/MessagePump.h"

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
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.sections = { { "MainA", "C G Am F", false }, { "MainB", "D E", false } };
        }
        c.refreshTimeline();
        c.tabs.setCurrentTabIndex (1);
        // This creates the peer that key() and click() dereference; without it getPeer() returns
        // null.
        c.addToDesktop (0);
        c.setVisible (true);
    }

    void TearDown() override
    {
        // The modifier state is global to the process, so a key left held here would reach the
        // next test.
        juce::ModifierKeys::currentModifiers = {};
        component->removeFromDesktop();
        PlexaComponentTest::TearDown();
    }

    bool key (int code, juce::ModifierKeys mods = {})
    {
        // The peer hands the key to the focused component first, so a test clicks a cell before it
        // presses keys.
        return component->getPeer()->handleKeyPress (juce::KeyPress (code, mods, 0));
    }

    void click (juce::Point<int> inTimeline, juce::ModifierKeys mods = {})
    {
        // Peer events are in window coordinates, so the timeline's point is converted first.
        const auto at = component->getLocalPoint (&component->timeline, inTimeline).toFloat();
        for (int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        {
            // The press comes 2000 ms after the previous release, so two clicks never merge into a
            // double click; the release follows after 20 ms.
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

    // Static, because the mouse source outlives each window and its time stamps must keep rising
    // from one test to the next.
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
    // Beats count from 0 and the label from 1: beat 5 is 5 / 4 = 1 and 5 % 4 = 1, shown as 2.2.
    EXPECT_TRUE (label().startsWith (utf8 ("İmleç: [MainA] ölçü 2.2  ·  Pano: ")));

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
    EXPECT_EQ (c.timeline.rows[1].bars, 3);
    EXPECT_EQ (c.timeline.sectionCache[1].bars, 3);

    click (cell (0, 8));
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    // Beat 8 is where Am starts, so C, G and F remain.
    EXPECT_EQ (c.timeline.sectionCache[0].changes.size(), 3u);
}

TEST_F (TimelineWiring, ACtrlClickPlaysTheChordAndLogsIt)
{
    auto& c = *component;
    click (cell (0, 8), ctrl);
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.lastRoot, 9);
        EXPECT_EQ (chordName (c.arr.lastRoot, c.arr.lastType), "Am");
    }
    const juce::ScopedLock sl (c.logLinesLock);
    ASSERT_FALSE (c.logLines.empty());
    EXPECT_TRUE (c.logLines.back().endsWith ("] Akor: Am")) << c.logLines.back();
}

} // namespace
} // namespace plexa::test
