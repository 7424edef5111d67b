#include "lumo/FocusReturn.h"

namespace lumo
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

void FocusReturn::restoreLater() const
{
    juce::MessageManager::callAsync ([copy = *this] { copy.restore(); });
}

juce::ModalComponentManager::Callback* returningFocus()
{
    return juce::ModalCallbackFunction::create ([focusBefore = FocusReturn()] (int) { focusBefore.restoreLater(); });
}

} // namespace lumo
