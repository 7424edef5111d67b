// The display connection the framework opened is reached through its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/WindowEventsNudge.h"

namespace plexa
{

namespace
{
constexpr int checkIntervalMs = 15;
// Long enough to see a pop-up destroyed or a first paint after the caller returns.
constexpr int checksPerNudge = 40;
} // namespace

WindowEventsNudge::~WindowEventsNudge()
{
    stopTimer();
}

void WindowEventsNudge::nudge()
{
    checksLeft = checksPerNudge;
    startTimer (checkIntervalMs);
}

void WindowEventsNudge::timerCallback()
{
    wakeIfEventsWait();
    if (--checksLeft <= 0)
        stopTimer();
}

bool WindowEventsNudge::wakeIfEventsWait()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    auto* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer (0) : nullptr;
    if (display == nullptr || peer == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Events read off the socket but not yet handled sit in Xlib's queue or in the
    // buffer below it; this gathers both without waiting, and unread bytes too.
    if (x11->xEventsQueued (display, QueuedAfterReading) == 0)
        return false;

    if (wakeAtom == 0)
        wakeAtom = x11->xInternAtom (display, "_PLEXA_WAKE", False);

    // A client message of a type the window does not know is read and dropped.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    x11->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x11->xFlush (display);
    return true;
#else
    return false;
#endif
}

} // namespace plexa
