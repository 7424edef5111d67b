// The display connection the framework opened is reached through its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DesktopWindowName.h"

namespace plexa
{

void announceWindowName (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // Without a peer there is no X window to carry the property, so a call made before the window
    // is on the desktop changes nothing.
    if (peer == nullptr || display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto name = window.getName().toStdString(); // UTF-8
    // With format 8 the length counts bytes, not characters: a name "Aç" passes 3.
    x11->xChangeProperty (display, (::Window) peer->getNativeHandle(), x11->xInternAtom (display, "_NET_WM_NAME", False),
                          x11->xInternAtom (display, "UTF8_STRING", False), 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*> (name.data()), (int) name.size());
    // The property change is only queued until here; the flush sends it without waiting for later
    // traffic.
    x11->xFlush (display);
#else
    juce::ignoreUnused (window);
#endif
}

} // namespace plexa
