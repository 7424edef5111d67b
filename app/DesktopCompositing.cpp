// The display connection the framework opened is reached through its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DesktopCompositing.h"

namespace plexa
{

bool desktopBlendsTransparency()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // A compositing manager owns this selection for the screen it composites.
    const auto selection = "_NET_WM_CM_S" + juce::String (x11->xDefaultScreen (display));
    const auto atom = x11->xInternAtom (display, selection.toRawUTF8(), False);
    return x11->xGetSelectionOwner (display, atom) != None;
#else
    return true;
#endif
}

} // namespace plexa
