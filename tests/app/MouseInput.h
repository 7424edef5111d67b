#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa::test
{

// Drives the main mouse source through the window's peer, the way the platform
// does: the framework finds the component under the point and dispatches down,
// drag and up events to it. The target must be showing on the desktop.
class MouseInput
{
public:
    explicit MouseInput (juce::Component& windowContent) : content (windowContent) {}

    void down (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {},
               bool rightButton = false)
    {
        button = rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        send (target, local, keys.withFlags (button));
    }

    void move (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {})
    {
        send (target, local, keys.withFlags (button));
    }

    void up (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {})
    {
        button = 0;
        send (target, local, keys);
    }

    void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {},
                bool rightButton = false)
    {
        down (target, local, keys, rightButton);
        up (target, local, keys);
    }

    void clickCentre (juce::Component& target, juce::ModifierKeys keys = {}, bool rightButton = false)
    {
        click (target, target.getLocalBounds().getCentre(), keys, rightButton);
    }

private:
    void send (juce::Component& target, juce::Point<int> local, juce::ModifierKeys mods)
    {
        auto* peer = content.getPeer();
        jassert (peer != nullptr);
        // The platform layer sets the current modifiers before it dispatches.
        juce::ModifierKeys::currentModifiers = mods;
        const auto position = content.getLocalPoint (&target, local).toFloat();
        // Each event a little later than the last, and far apart enough that
        // separate clicks are not taken as double clicks.
        time += (mods.isAnyMouseButtonDown() && ! wasDown) ? 1000 : 10;
        wasDown = mods.isAnyMouseButtonDown();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& content;
    int button = 0;
    bool wasDown = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace plexa::test
