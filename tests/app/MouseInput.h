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

    // Two presses close enough in time and place to count as a double click.
    void doubleClick (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {})
    {
        click (target, local, keys);
        quickPress = true;
        click (target, local, keys);
        quickPress = false;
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
        // A new press comes long after the last one, so separate clicks are no double click.
        time += (mods.isAnyMouseButtonDown() && ! wasDown && ! quickPress) ? 1000 : 10;
        wasDown = mods.isAnyMouseButtonDown();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& content;
    int button = 0;
    bool wasDown = false;
    bool quickPress = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace plexa::test
