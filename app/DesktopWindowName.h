#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa
{

// Gives the window's desktop window its name (the component's name) as the
// desktop's tools read it: on X the UTF-8 _NET_WM_NAME beside the framework's
// WM_NAME, which window lists and searches by name take first.
void announceWindowName (juce::Component& window);

} // namespace plexa
