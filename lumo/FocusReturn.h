#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{

// Gives the keyboard focus back to where it was when a pop-up opened. A pop-up
// takes the desktop's focus before its owner window hears that it lost it, so the
// window has nothing recorded to give back; on a desktop without a window manager
// the focus would even fall to the screen's root and no key would reach us.
// A pop-up closed because the user clicked a component of the window, which took
// the focus, leaves the focus there.
class FocusReturn
{
public:
    FocusReturn(); // remembers the component that has the keyboard focus now

    // Back to the remembered component, its window taking the desktop's focus first.
    // Does nothing when that component is gone, hidden, or another pop-up is up, and
    // when the user has put the focus on another component of its window meanwhile.
    void restore() const;
    // The same from the message loop, once the pop-up that calls it is gone; whether
    // the user put the focus elsewhere is judged now.
    void restoreLater() const;

private:
    bool userPutFocusElsewhere() const;
    void giveBack() const;

    juce::WeakReference<juce::Component> focused;
    juce::Time lastPressWhenMade;
};

// When the latest press of a mouse button began, over every mouse source: a press
// later than one noted when a pop-up opened was made while it was up.
juce::Time latestMousePressTime();

// A callback for a message box that gives the focus back once the box is closed.
juce::ModalComponentManager::Callback* returningFocus();

// A file dialog's completion that first gives the focus back to where it was when
// the dialog opened (the desktop's dialog is another program's window, which took
// the focus), then does what `completion` does.
template <typename Completion>
std::function<void (const juce::FileChooser&)> givingFocusBack (Completion completion)
{
    return [completion = std::move (completion), focusBefore = FocusReturn()] (const juce::FileChooser& done)
    {
        focusBefore.restoreLater();
        completion (done);
    };
}

} // namespace lumo
