// The program with a simulated device instead of the system's MIDI ports, for
// tests of whole runs on machines without a device. Never installed.
#include "app/PlexaApp.h"
#include "tests/support/SimulatedPorts.h"

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new plexa::PlexaApp ([] { return std::make_shared<plexa::test::SimulatedPorts>(); });
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
