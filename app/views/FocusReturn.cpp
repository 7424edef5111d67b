#include "app/views/FocusReturn.h"

namespace plexa
{

FocusReturn::FocusReturn() : focused (juce::Component::getCurrentlyFocusedComponent())
{
}

void FocusReturn::restore() const
{
    auto* component = focused.get();
    if (component == nullptr || ! component->isShowing())
        return;
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    auto* peer = component->getPeer();
    if (peer == nullptr || peer->isMinimised())
        return;

    // Only while we are the program in front: a pop-up closed because another
    // program took the desktop's focus must not take it back.
    if (! juce::Process::isForegroundProcess())
        return;

    peer->grabFocus();
    component->grabKeyboardFocus();
}

} // namespace plexa
