#include "app/views/KeyboardFocusKeeper.h"

namespace plexa
{

KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& keeper) : owner (keeper)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // Only inside our own window while it is the active one, never over a pop-up.
    auto* window = owner.getTopLevelComponent();
    auto* peer = owner.getPeer();
    if (peer == nullptr || ! peer->isFocused() || ! owner.isShowing())
        return;
    if (focused != nullptr && focused != window)
        return;
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    owner.grabKeyboardFocus();
}

} // namespace plexa
