/*
 * Draws a square-cornered focus ring over the rows while the list itself holds the focus, and
 * repaints on gain and loss so it follows.
 */
#include "lumo/FocusListBox.h"

#include "lumo/FocusOutline.h"

namespace lumo
{
void FocusListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (hasKeyboardFocus (false))
        drawFocusOutline (g, getLocalBounds(), 0.0f);
}

void FocusListBox::focusGained (FocusChangeType cause)
{
    juce::ListBox::focusGained (cause);
    repaint();
}

void FocusListBox::focusLost (FocusChangeType cause)
{
    juce::ListBox::focusLost (cause);
    repaint();
}
} // namespace lumo
