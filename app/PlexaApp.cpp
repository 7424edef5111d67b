#include "app/PlexaApp.h"

#include "app/Palette.h"
#include "app/views/PlexaComponent.h"
#include "device/JuceMidiPorts.h"

namespace plexa
{
namespace
{
const char* const applicationName = "Velkoran Plexa Studio";
const char* const applicationVersion = "1.1.27";

constexpr int minimumWidth = 1100;
constexpr int minimumHeight = 700;
constexpr int maximumSize = 10000;
} // namespace

PlexaApp::PlexaApp()
    : PlexaApp ([] { return std::make_shared<JuceMidiPorts>(); })
{
}

PlexaApp::PlexaApp (PortLayerFactory portLayerFactory)
    : makePortLayer (std::move (portLayerFactory))
{
}

const juce::String PlexaApp::getApplicationName()
{
    return applicationName;
}

const juce::String PlexaApp::getApplicationVersion()
{
    return applicationVersion;
}

bool PlexaApp::moreThanOneInstanceAllowed()
{
    return true;
}

void PlexaApp::initialise (const juce::String&)
{
    // The look goes in before any window so that everything draws with it;
    // a previous one is released only once it is no longer the default.
    auto newLook = std::make_unique<lumo::DarkLook>();
    juce::LookAndFeel::setDefaultLookAndFeel (newLook.get());
    look = std::move (newLook);

    const auto title = getApplicationName() + " " + getApplicationVersion();
    auto window = std::make_unique<Window> (title, palette::bg, juce::DocumentWindow::allButtons, true);
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (new PlexaComponent (makePortLayer()), true);
    window->setResizable (true, false);
    window->setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    mainWindow = std::move (window);

    actOnCommandLine (getCommandLineParameterArray());
}

void PlexaApp::shutdown()
{
    // The window and its content go first; the look outlives everything that draws with it.
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    look = nullptr;
}

void PlexaApp::systemRequestedQuit()
{
    quit();
}

void PlexaApp::Window::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
} // namespace plexa
