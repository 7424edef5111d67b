/*
 * Sets the program's widget colours from the palette and draws text buttons, fonts and focus marks
 * itself, leaving the remaining shapes to LookAndFeel_V4. The constructor stores the colours by
 * id, and the draw methods later receive them or look them up through findColour, so a new colour
 * usually belongs in the constructor. Buttons are painted in two passes, background then text. The
 * toggle button and combo box overrides let the base class paint first and add the focus outline
 * on top, while the text editor override replaces the base outline in one case only.
 */
#include "lumo/DarkLook.h"

#include "app/Palette.h"
#include "lumo/FocusOutline.h"

namespace lumo
{
namespace
{
// Shared by the button's fill, its border and the focus outline so that their curves match.
constexpr float cornerSize = 4.0f;
constexpr int fontHeight = 13;
} // namespace

// The base constructor fills in the whole dark scheme first, so ids not set here keep the scheme's
// colours. Calling setColourScheme later would load the scheme again over these values.
DarkLook::DarkLook()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    setColour (juce::ResizableWindow::backgroundColourId, palette::bg);
    setColour (juce::ResizableWindow::backgroundColourId, palette::bg);

    setColour (juce::TextButton::buttonColourId, palette::panelHi);
    // Translucent, so a button that is on takes a tint of whatever lies behind it.
    setColour (juce::TextButton::buttonOnColourId, palette::cyan.withAlpha (0.25f));
    setColour (juce::TextButton::textColourOffId, palette::text);
    setColour (juce::TextButton::textColourOnId, palette::cyan);

    setColour (juce::ComboBox::backgroundColourId, palette::bg);
    setColour (juce::ComboBox::outlineColourId, palette::border);
    setColour (juce::ComboBox::textColourId, palette::text);
    setColour (juce::ComboBox::arrowColourId, palette::textDim);

    setColour (juce::PopupMenu::backgroundColourId, palette::panel);
    setColour (juce::PopupMenu::textColourId, palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::cyan.withAlpha (0.2f));
    setColour (juce::PopupMenu::highlightedTextColourId, palette::cyan);

    setColour (juce::Label::textColourId, palette::text);

    setColour (juce::Slider::backgroundColourId, palette::bg);
    setColour (juce::Slider::trackColourId, palette::cyan.withAlpha (0.6f));
    setColour (juce::Slider::thumbColourId, palette::cyan);
    setColour (juce::Slider::textBoxTextColourId, palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, palette::bg);
    setColour (juce::Slider::textBoxOutlineColourId, palette::border);

    setColour (juce::ToggleButton::textColourId, palette::text);
    setColour (juce::ToggleButton::tickColourId, palette::cyan);
    // The V4 tick box strokes its frame in this colour whether or not the button is enabled; only
    // the tick itself uses tickColourId.
    setColour (juce::ToggleButton::tickDisabledColourId, palette::textMuted);

    setColour (juce::ListBox::backgroundColourId, palette::panel);
    setColour (juce::ListBox::outlineColourId, palette::border);

    setColour (juce::ScrollBar::thumbColourId, palette::border);

    setColour (juce::TextEditor::backgroundColourId, palette::bg);
    setColour (juce::TextEditor::textColourId, palette::text);
    setColour (juce::TextEditor::outlineColourId, palette::border);
    setColour (juce::TextEditor::focusedOutlineColourId, palette::cyan);

    setColour (juce::AlertWindow::backgroundColourId, palette::panel);
    setColour (juce::AlertWindow::textColourId, palette::text);
    setColour (juce::AlertWindow::outlineColourId, palette::border);
}

// The colour passed in already reflects the toggle state. A disabled button keeps its full fill
// here; only its text is dimmed, in drawButtonText.
void DarkLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds();
    // Half-pixel inset so the 1 px outline lands on whole pixels.
    const juce::Rectangle<float> r ((float) bounds.getX() + 0.5f, (float) bounds.getY() + 0.5f,
                                    (float) juce::jmax (0, bounds.getWidth() - 1),
                                    (float) juce::jmax (0, bounds.getHeight() - 1));

    auto fill = backgroundColour;
    // Down is tested first because a button held by the mouse is normally highlighted too.
    if (shouldDrawButtonAsDown)
        fill = fill.brighter (0.25f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.12f);

    g.setColour (fill);
    g.fillRoundedRectangle (r, cornerSize);

    // The outline shows the toggle state only; hover and press change the fill.
    g.setColour (button.getToggleState() ? palette::cyan.withAlpha (0.8f) : palette::border);
    // The stroke is centred on the edge of r: for a button 100 px wide r runs from 0.5 to 99.5, so
    // the line fills the first and last pixel columns.
    g.drawRoundedRectangle (r, cornerSize, 1.0f);

    // Drawn last and on the full bounds, so neither fill nor border covers it.
    if (button.hasKeyboardFocus (false))
        drawFocusOutline (g, bounds, cornerSize);
}

void DarkLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                 bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V4::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    if (button.hasKeyboardFocus (false))
        drawFocusOutline (g, button.getLocalBounds(), cornerSize);
}

void DarkLook::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                             int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    // True includes child components, so an editable box still shows focus while its inner label
    // is being edited. The radius is that of the V4 combo box frame, not cornerSize.
    if (box.hasKeyboardFocus (true))
        drawFocusOutline (g, { width, height }, 3.0f);
}

void DarkLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The framework's look marks the focus of editable text only; a read-only one
    // (the log) takes the focus by Tab too and shows it the same way.
    const bool readOnlyWithFocus = editor.isReadOnly() && editor.isEnabled() && editor.hasKeyboardFocus (true)
                                   && dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr;
    // Editors placed directly in an AlertWindow also go to the base class, which draws no outline
    // for them.
    if (! readOnlyWithFocus)
    {
        juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }
    g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);
}

juce::Font DarkLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Low buttons get smaller text: a height of 16 gives 10, and from 19 upwards it stays at 13.
    return juce::Font ((float) juce::jmin (buttonHeight - 6, fontHeight), juce::Font::bold);
}

void DarkLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The framework also measures a button's text with getTextButtonFont when fitting its width,
    // so drawing must use the same font.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // findColour without inheritance: the button's own colour, else ours.
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto area = juce::Rectangle<int> (2, 0, juce::jmax (0, button.getWidth() - 4), button.getHeight());
    // One line only: text that is too wide is squeezed to 70% of its width at the least, then cut
    // with an ellipsis.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.7f);
}

juce::Font DarkLook::getComboBoxFont (juce::ComboBox&)
{
    // A combo box shows its text in a Label, which is drawn with getLabelFont, so change both
    // fonts together.
    return juce::Font ((float) fontHeight, juce::Font::plain);
}

juce::Font DarkLook::getLabelFont (juce::Label&)
{
    return juce::Font ((float) fontHeight, juce::Font::plain);
}
} // namespace lumo
