#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// A viewport that shows the focus ring along its edge while it or the component it
// scrolls has the keyboard focus: that component may be much larger than the view,
// so its own edges are mostly out of sight. Widgets further inside show their own.
class FocusViewport : public juce::Viewport
{
public:
    using juce::Viewport::Viewport;

    bool showsFocus();

    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE (FocusViewport)
};
} // namespace lumo
