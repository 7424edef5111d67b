#include "app/PlexaApp.h"

#include <cstdio>
#include <cstdlib>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new plexa::PlexaApp();
}

bool isSet (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value != 0;
}
} // namespace

// The framework's standard start: it creates the application and runs the message loop.
int main (int argc, char* argv[])
{
    // Without a display the window cannot open: say so instead of crashing on the way.
    if (! isSet ("DISPLAY") && ! isSet ("WAYLAND_DISPLAY"))
    {
        std::fputs (plexa::PlexaApp::noDisplayMessage, stderr);
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
