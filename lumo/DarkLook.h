#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// The program's look-and-feel: the framework's dark scheme recoloured with the
// palette, flat rounded text buttons and fixed fonts for buttons, combo boxes
// and labels, and the keyboard focus shown in the accent colour on every widget
// that takes it. Installed once as the default before any window exists.
class DarkLook : public juce::LookAndFeel_V4
{
public:
    DarkLook();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // Every label draws plain at 13 px, whatever font the label was given.
    juce::Font getLabelFont (juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkLook)
};
} // namespace lumo
