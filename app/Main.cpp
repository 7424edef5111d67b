#include "app/PlexaApp.h"

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new plexa::PlexaApp();
}
} // namespace

// The framework's standard start: it creates the application and runs the message loop.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
