#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa
{

// Keeps the keyboard focus on a component that wants it whenever its window has
// the focus but nothing inside takes keys: when the window is shown or brought
// back, and when a text editor lets the focus go (hidden, destroyed). Without it
// the window itself holds the focus and the component's keys do nothing.
class KeyboardFocusKeeper : private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusKeeper (juce::Component& keeper);
    ~KeyboardFocusKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& owner;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusKeeper)
};

} // namespace plexa
