/*
 * Hands the request read from the arguments to the component inside the main window. The window
 * must already be in place: without it, or with other content in it, the call returns before the
 * arguments are even read.
 */
#include "app/PlexaApp.h"

#include "app/CommandLine.h"
#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaApp::actOnCommandLine (const juce::StringArray& arguments)
{
    auto* component = mainWindow != nullptr ? dynamic_cast<PlexaComponent*> (mainWindow->getContentComponent()) : nullptr;
    if (component == nullptr)
        return;

    const auto request = readCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
    switch (request.action)
    {
        case CommandLineRequest::Action::diagnosticRun:
            component->runDiag (request.song, request.out, request.seconds);
            break;
        case CommandLineRequest::Action::openSong:
            component->openZsng (request.song);
            break;
        case CommandLineRequest::Action::nothing:
            break;
    }
}

} // namespace plexa
