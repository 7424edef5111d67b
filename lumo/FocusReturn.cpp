#include "lumo/FocusReturn.h"

namespace lumo
{

namespace
{
struct MousePress
{
    juce::Time time;
    juce::Point<float> screenPosition;
};

MousePress lastMousePress()
{
    MousePress latest;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getLastMouseDownTime() > latest.time)
            latest = { source.getLastMouseDownTime(), source.getLastMouseDownPosition() };
    return latest;
}
} // namespace

FocusReturn::FocusReturn()
    : focused (juce::Component::getCurrentlyFocusedComponent()),
      lastPressWhenMade (latestMousePressTime())
{
}

void FocusReturn::restore() const
{
    if (! userPutFocusElsewhere())
        giveBack();
}

void FocusReturn::restoreLater() const
{
    if (! userPutFocusElsewhere())
        juce::MessageManager::callAsync ([copy = *this] { copy.giveBack(); });
}

// Only a click can move the focus while a pop-up is up: the focus is the user's
// choice when it sits in the remembered component's window (not in a pop-up) on
// a component under a press made since. Focus that the framework hands back to a
// window on its own, without a press there, is no choice of the user's.
bool FocusReturn::userPutFocusElsewhere() const
{
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    auto* before = focused.get();
    if (now == nullptr || before == nullptr || now == before)
        return false;
    if (now->getTopLevelComponent() != before->getTopLevelComponent())
        return false;

    const auto press = lastMousePress();
    return press.time > lastPressWhenMade && now->getScreenBounds().contains (press.screenPosition.roundToInt());
}

void FocusReturn::giveBack() const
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

juce::Time latestMousePressTime()
{
    return lastMousePress().time;
}

juce::ModalComponentManager::Callback* returningFocus()
{
    return juce::ModalCallbackFunction::create ([focusBefore = FocusReturn()] (int) { focusBefore.restoreLater(); });
}

} // namespace lumo
