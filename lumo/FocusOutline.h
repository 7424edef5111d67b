#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// How a widget shows that it has the keyboard focus: a 2 px accent ring at full
// alpha, 1 px inside the widget's edge, so the widget's own 1 px outline (a toggled
// button's accent at 0.8 among them) stays visible around it and the two read apart.
void drawFocusOutline (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerSize = 4.0f);
} // namespace lumo
