/*
 * Lets the user choose a chord's root and type from two button grids and reports through
 * callbacks. A click stores one half of the choice, then picked() updates the lit buttons and
 * passes the complete pair on. Delete, close and insert are merely forwarded to their callbacks,
 * if set.
 */
#include "app/views/ChordPicker.h"

#include "app/Palette.h"
#include "notation/Chords.h"

namespace plexa
{

namespace
{
constexpr int columns = 6;
constexpr int buttonPitch = 29;
constexpr int buttonHeight = 26;
} // namespace

ChordPicker::ChordPicker (int initialRoot, int initialType, bool canInsert)
    : root (initialRoot), type (initialType),
      deleteButton ("Akoru Sil"), closeButton ("Kapat"), insertButton ("Araya ekle")
{
    insertButton.setEnabled (canInsert);
    insertButton.onClick = [this] { if (onInsert) onInsert(); };

    for (size_t i = 0; i < noteNames.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton> (noteNames[i]);
        button->onClick = [this, i] { root = (int) i; picked(); };
        rootButtons.push_back (std::move (button));
    }

    for (const auto& entry : chordTypes)
    {
        auto button = std::make_unique<juce::TextButton> (entry.label);
        const int code = entry.type;
        button->onClick = [this, code] { type = code; picked(); };
        typeButtons.push_back (std::move (button));
    }

    deleteButton.onClick = [this] { if (onDelete) onDelete(); };
    closeButton.onClick = [this] { if (onClose) onClose(); };

    for (auto& button : rootButtons)
        addAndMakeVisible (*button);
    for (auto& button : typeButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (insertButton);

    // Runs resized() at once, so both button lists must be filled by now.
    setSize (260, 266);
    refresh();
}

ChordPicker::~ChordPicker()
{
    // Cleared first, so nothing that onGone sets off can reach the owner through the other
    // callbacks.
    onPick = nullptr;
    onDelete = nullptr;
    onClose = nullptr;
    onInsert = nullptr;
    if (auto gone = std::move (onGone))
        gone();
}

void ChordPicker::picked()
{
    refresh();
    if (onPick)
        onPick (root, type);
}

void ChordPicker::refresh()
{
    // Sending no notification keeps a toggle change from counting as a click, which would lead
    // back into picked().
    for (size_t i = 0; i < rootButtons.size(); ++i)
        rootButtons[i]->setToggleState ((int) i == root, juce::dontSendNotification);
    // Buttons pair with chordTypes by position, but the lit one is found by its type code.
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i]->setToggleState (chordTypes[i].type == type, juce::dontSendNotification);
}

void ChordPicker::paint (juce::Graphics& g)
{
    g.fillAll (palette::panel);
}

void ChordPicker::resized()
{
    auto inner = getLocalBounds().reduced (8);
    // At the width of 260 this is (260 - 16) / 6 = 40, so buttons are 37 wide with gaps of 3.
    const int w = inner.getWidth() / columns;

    auto placeGroup = [w, &inner] (std::vector<std::unique_ptr<juce::TextButton>>& buttons, int bandHeight)
    {
        const auto band = inner.removeFromTop (bandHeight);
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const int index = (int) i;
            // Index 7 lands in column 1, row 1: x = 8 + 40, y = band top + 29.
            buttons[i]->setBounds (inner.getX() + w * (index % columns), band.getY() + buttonPitch * (index / columns),
                                   juce::jmax (0, w - 3), buttonHeight);
        }
    };

    // A band of 58 holds two rows of 29, twelve buttons; the 87 below holds three rows, eighteen.
    placeGroup (rootButtons, 58);
    inner.removeFromTop (6);
    placeGroup (typeButtons, 87);
    inner.removeFromTop (8);

    auto row = inner.removeFromTop (26);
    const int leftWidth = juce::jmin (inner.getWidth(), inner.getWidth() / 2 - 2);
    deleteButton.setBounds (row.removeFromLeft (leftWidth));
    row.removeFromLeft (4);
    closeButton.setBounds (row);

    inner.removeFromTop (4);
    insertButton.setBounds (inner.removeFromTop (26));
}

} // namespace plexa
