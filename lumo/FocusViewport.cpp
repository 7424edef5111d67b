/*
 * Draws a square focus ring over the scrolled content and repaints when the focus enters or leaves
 * it.
 */
#include "lumo/FocusViewport.h"

#include "lumo/FocusOutline.h"

namespace lumo
{
bool FocusViewport::showsFocus()
{
    if (hasKeyboardFocus (false))
        return true;
    // There may be no viewed component, and focus held deeper inside it does not count.
    auto* viewed = getViewedComponent();
    return viewed != nullptr && viewed->hasKeyboardFocus (false);
}

void FocusViewport::paintOverChildren (juce::Graphics& g)
{
    juce::Viewport::paintOverChildren (g);
    if (showsFocus())
        drawFocusOutline (g, getLocalBounds(), 0.0f);
}

void FocusViewport::focusGained (FocusChangeType cause)
{
    juce::Viewport::focusGained (cause);
    repaint();
}

void FocusViewport::focusLost (FocusChangeType cause)
{
    juce::Viewport::focusLost (cause);
    repaint();
}

// Focus moving between children arrives here, not in focusGained or focusLost.
void FocusViewport::focusOfChildComponentChanged (FocusChangeType cause)
{
    juce::Viewport::focusOfChildComponentChanged (cause);
    repaint();
}
} // namespace lumo
