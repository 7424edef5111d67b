#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// A list box that shows the focus ring along its edge while it has the keyboard focus.
class FocusListBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;

    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE (FocusListBox)
};
} // namespace lumo
