#pragma once

#include "tests/app/TimelineFixture.h"

namespace plexa::test
{

// The view as a window of its own on the (virtual) display, so key presses and
// mouse events travel the framework's own path: the peer's key handling and
// the desktop's mouse source, with its click counting and drag detection.
class TimelineOnDesktop : public TimelineTest
{
protected:
    void SetUp() override
    {
        view->onEdited = [this]
        {
            ++edits;
            view->rebuild();
        };
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (view != nullptr && view->isOnDesktop())
            view->removeFromDesktop();
        TimelineTest::TearDown();
    }

    // Lays the arrangement out and puts the view on the display.
    void show (const std::vector<TestSection>& sections, int width = 1000)
    {
        arrange (sections, width);
        if (! view->isOnDesktop())
        {
            view->addToDesktop (0);
            view->setVisible (true);
        }
        edits = 0;
    }

    juce::ComponentPeer& peer()
    {
        auto* p = view->getPeer();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    bool key (int code, juce::ModifierKeys mods = {})
    {
        return peer().handleKeyPress (juce::KeyPress (code, mods, 0));
    }

    // One mouse event as the platform layer delivers it: the modifier state first.
    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, clock);
    }

    void press (juce::Point<int> at, juce::ModifierKeys mods = {}, bool right = false)
    {
        clock += 2000; // far from the last click: never counted as its second click
        mouse (at, mods.withFlags (right ? juce::ModifierKeys::rightButtonModifier
                                          : juce::ModifierKeys::leftButtonModifier));
    }

    void dragTo (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        clock += 20;
        mouse (at, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        clock += 20;
        mouse (at, mods.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        press (at, mods);
        release (at, mods);
    }

    void rightClick (juce::Point<int> at)
    {
        press (at, {}, true);
        release (at);
    }

    void doubleClick (juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        click (at, mods);
        clock += 50;
        mouse (at, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
        release (at, mods);
    }

    juce::Point<int> headerPoint (int section, juce::Rectangle<int> TimelineView::RowLayout::*area) const
    {
        return (view->rows[(size_t) section].*area).getCentre();
    }

    int edits = 0;
    // Shared by all tests: the mouse source remembers the last click across them.
    static inline juce::int64 clock = juce::Time::currentTimeMillis();

    static inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    static inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
    static inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
};

} // namespace plexa::test
