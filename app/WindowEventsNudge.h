#pragma once

#include <juce_events/juce_events.h>

namespace plexa
{

// Xlib reads every event that has arrived whenever a call waits for a reply from the
// X server, and keeps them for later. Destroying a pop-up's window asks the server
// for its hints and syncs, and so takes in the exposure of the window below; the
// first paint after a long load asks for an atom, and so takes in a close request
// sent meanwhile. The message loop wakes only for unread bytes on the connection,
// so events taken in from outside its own handler wait for the next input.
// While watching, this sends our own window a harmless event whenever events wait,
// which wakes the loop to handle them all. Without an X display, or before any
// window exists, it does nothing.
class WindowEventsNudge : private juce::Timer
{
public:
    WindowEventsNudge() = default;
    ~WindowEventsNudge() override;

    // Watches for a short while: call when a pop-up closes or long work ends, since
    // the window below may be destroyed or painted only after the caller returns.
    void nudge();

    // One look now: true when events were waiting and the wake event went out.
    bool wakeIfEventsWait();

private:
    void timerCallback() override;

    int checksLeft = 0;
    unsigned long wakeAtom = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowEventsNudge)
};

} // namespace plexa
