#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plexa
{

// Shows content in a call-out box on the desktop, pointing at area (screen
// coordinates), that stays open while the user works in it. The box owns the
// content and closes on a click outside it (also on the owner window's title bar),
// on Escape, when the owner's window is moved, resized or minimised, when another
// program takes the desktop's focus, or when its content asks (`CallOutBox::dismiss`).
// The framework's own box also closes whenever a window manager merely repeats the
// owner window's unchanged geometry, which it does after every repaint that follows
// a few idle seconds, even while the press that opened the box is still held.
// Without a compositor the box is drawn opaque, so that no black shows around it.
// Once closed, the keyboard focus goes back to where it was when the box opened,
// unless the click that closed it put the focus on another component of the window.
juce::CallOutBox& launchPopupCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                      juce::Component& owner);

} // namespace plexa
