#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{

// Gives the keyboard focus back to where it was when a pop-up opened. A pop-up
// takes the desktop's focus before its owner window hears that it lost it, so the
// window has nothing recorded to give back; on a desktop without a window manager
// the focus would even fall to the screen's root and no key would reach us.
class FocusReturn
{
public:
    FocusReturn(); // remembers the component that has the keyboard focus now

    // Back to the remembered component, its window taking the desktop's focus first.
    // Does nothing when that component is gone, hidden, or another pop-up is up.
    void restore() const;
    // The same from the message loop, once the pop-up that calls it is gone.
    void restoreLater() const;

private:
    juce::WeakReference<juce::Component> focused;
};

// A callback for a message box that gives the focus back once the box is closed.
juce::ModalComponentManager::Callback* returningFocus();

} // namespace lumo
