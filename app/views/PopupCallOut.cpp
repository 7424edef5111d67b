#include "app/views/PopupCallOut.h"

#include "app/DesktopCompositing.h"
#include "app/Palette.h"
#include "lumo/FocusReturn.h"

namespace plexa
{

namespace
{
// How often the box looks whether another program has taken the desktop's focus.
constexpr int foregroundCheckMs = 200;

// Where the owner's window is and whether it is minimised: the box points into it.
struct OwnerPlacement
{
    juce::Rectangle<int> bounds;
    bool minimised = false;

    static OwnerPlacement of (juce::Component* owner)
    {
        auto* window = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
        if (window == nullptr)
            return {};
        auto* peer = window->getPeer();
        return { window->getScreenBounds(), peer != nullptr && peer->isMinimised() };
    }

    bool operator== (const OwnerPlacement& other) const
    {
        return bounds == other.bounds && minimised == other.minimised;
    }
};

class StayingCallOut : public juce::CallOutBox
{
public:
    StayingCallOut (juce::Component& content, juce::Rectangle<int> area, juce::Component& ownerComponent)
        : juce::CallOutBox (content, area, nullptr),
          owner (&ownerComponent),
          ownerWhenOpened (OwnerPlacement::of (&ownerComponent)),
          lastPressWhenOpened (lumo::latestMousePressTime())
    {
        // Without a compositor the box's rounded corners and the space beside its
        // arrow would show black: the window becomes opaque, drawn over the colour
        // of the tab pages it points into.
        if (! desktopBlendsTransparency())
            setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        if (isOpaque())
            g.fillAll (palette::panel);
        juce::CallOutBox::paint (g);
    }

    // The framework calls this for a click outside the box, and also for every
    // configure notice of the owner window; only the first kind, or a real move of
    // the owner, closes the box.
    void inputAttemptWhenModal() override
    {
        if (isDismissingInput())
            juce::CallOutBox::inputAttemptWhenModal();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key.isKeyCode (juce::KeyPress::escapeKey))
        {
            juce::CallOutBox::inputAttemptWhenModal();
            return true;
        }
        return juce::CallOutBox::keyPressed (key);
    }

    // The desktop took its focus from the box: the user went to another program,
    // or clicked the owner window's frame, which the window manager then focuses.
    // A click on the title bar reaches the program in no other way.
    void focusOfChildComponentChanged (FocusChangeType cause) override
    {
        juce::CallOutBox::focusOfChildComponentChanged (cause);
        if (isCurrentlyModal() && ! hasKeyboardFocus (true) && ! holdsDesktopFocus())
            dismiss();
    }

private:
    bool holdsDesktopFocus()
    {
        auto* peer = getPeer();
        return peer != nullptr && peer->isFocused();
    }

    // The press that opened the box may still be held when the window manager's
    // notice comes in (a hand holds a click and drifts a pixel or two): only a press
    // that began after the box opened is a click outside.
    bool isDismissingInput() const
    {
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && lumo::latestMousePressTime() > lastPressWhenOpened)
            return true;
        return owner == nullptr || ! (OwnerPlacement::of (owner.getComponent()) == ownerWhenOpened);
    }

    juce::Component::SafePointer<juce::Component> owner;
    const OwnerPlacement ownerWhenOpened;
    const juce::Time lastPressWhenOpened;
};

// Owns the box and its content for as long as the box is modal; the modal manager
// deletes it once the box is dismissed.
class CallOutKeeper : public juce::ModalComponentManager::Callback, private juce::Timer
{
public:
    CallOutKeeper (std::unique_ptr<juce::Component> boxContent, juce::Rectangle<int> area, juce::Component& owner)
        : content (std::move (boxContent)),
          box (std::make_unique<StayingCallOut> (*content, area, owner))
    {
        box->setVisible (true);
        box->enterModalState (true, this);
        startTimer (foregroundCheckMs);
    }

    ~CallOutKeeper() override
    {
        stopTimer();
        box = nullptr;
        content = nullptr;
        focusBefore.restore();
    }

    void modalStateFinished (int) override {}

    juce::CallOutBox& callOut() { return *box; }

private:
    void timerCallback() override
    {
        if (! juce::Process::isForegroundProcess())
            box->dismiss();
    }

    const lumo::FocusReturn focusBefore;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<StayingCallOut> box;
};
} // namespace

juce::CallOutBox& launchPopupCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                      juce::Component& owner)
{
    jassert (content != nullptr);
    return (new CallOutKeeper (std::move (content), area, owner))->callOut();
}

} // namespace plexa
