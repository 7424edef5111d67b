// The framework's X11 declarations reach libX11, which it loads at run time.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CloseRequestAtoms.h"

namespace plexa
{

CloseRequestAtoms::CloseRequestAtoms()
{
#if JUCE_LINUX || JUCE_BSD
    auto* x11 = juce::X11Symbols::getInstance();
    if (! x11->loadAllSymbols())
        return;
    auto* connection = x11->xOpenDisplay (nullptr);
    if (connection == nullptr)
        return;
    // Passing False for only-if-exists has the server create a name it does not know yet; True
    // would merely look it up.
    x11->xInternAtom (connection, "WM_PROTOCOLS", False);
    x11->xInternAtom (connection, "WM_DELETE_WINDOW", False);
    x11->xSync (connection, False);
    display = connection;
#endif
}

CloseRequestAtoms::~CloseRequestAtoms()
{
    close();
}

void CloseRequestAtoms::close()
{
#if JUCE_LINUX || JUCE_BSD
    // The null test here and the reset below let close() run twice, as when the owner calls it
    // early and the destructor follows.
    if (display != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay (static_cast<::Display*> (display));
#endif
    display = nullptr;
}

} // namespace plexa
