#include "app/PlexaApp.h"

#include "app/DesktopWindowName.h"
#include "app/Palette.h"
#include "app/views/PlexaComponent.h"
#include "device/JuceMidiPorts.h"
#include "lumo/Updater.h"

#include <cstdio>

namespace plexa
{
namespace
{
const char* const applicationName = "Velkoran Plexa Studio";
const char* const applicationVersion = "1.1.27";
const char* const updaterKey = "plexa-studio";

// A check or download under way is aborted at quit; its thread gets this long to end.
constexpr int updaterStopMs = 3000;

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
    // A display named but not reachable leaves no screen to place the window on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs (noDisplayMessage, stderr);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // The look goes in before any window so that everything draws with it;
    // a previous one is released only once it is no longer the default.
    auto newLook = std::make_unique<lumo::DarkLook>();
    juce::LookAndFeel::setDefaultLookAndFeel (newLook.get());
    look = std::move (newLook);

    const auto title = getApplicationName() + " " + getApplicationVersion();
    auto window = std::make_unique<Window> (title, palette::bg, juce::DocumentWindow::allButtons, true);
    window->setUsingNativeTitleBar (true);
    window->setContentOwned (new PlexaComponent (makePortLayer()), true);
    // The window itself never takes the keyboard focus: when the desktop gives it the
    // focus after a click inside it (the first click after a pop-up, or into an inactive
    // window), what the click focused keeps it, and otherwise the content takes it.
    window->setWantsKeyboardFocus (false);
    window->setResizable (true, false);
    window->setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    announceWindowName (*window);
    mainWindow = std::move (window);

    // Updater: identity, right click on the status line, automatic check shortly after start.
    lumo::setUpdaterIdentity (updaterKey, applicationVersion);
    if (auto* content = dynamic_cast<PlexaComponent*> (mainWindow->getContentComponent()))
        lumo::attachManualCheck (content->statusLabel);
    lumo::scheduleAutoCheck (3000);

    actOnCommandLine (getCommandLineParameterArray());
}

void PlexaApp::shutdown()
{
    // No update thread outlives the message loop.
    lumo::stopUpdater (updaterStopMs);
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
