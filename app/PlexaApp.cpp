#include "app/PlexaApp.h"

#include "app/DesktopWindowName.h"
#include "app/Palette.h"
#include "app/WindowPlacement.h"
#include "app/views/PlexaComponent.h"
#include "device/JuceMidiPorts.h"
#include "lumo/Updater.h"

#include <csignal>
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
    // Past the file size limit a write fails and the save says so; the signal
    // would end the program instead, taking the unsaved song with it.
    std::signal (SIGXFSZ, SIG_IGN);

    // A display named but not reachable leaves no screen to place the window on.
    const bool hasScreen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    // The framework's display is open now and holds the server: the helper has done its work.
    closeRequests.close();
    if (! hasScreen)
    {
        std::fputs (noDisplayMessage, stderr);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    if (dialogTranslations == nullptr)
        dialogTranslations = std::make_unique<ScopedDialogTranslations>();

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
    // Centred at its start size where that fits the screen, else as large as fits and
    // with the title bar on the screen; the frame is known once the window is framed.
    const juce::Point<int> startSize (window->getWidth(), window->getHeight());
    const juce::Point<int> minimumSize (minimumWidth, minimumHeight);
    window->setBounds (startBounds (userAreaFor (window->getBounds()), knownFrame (*window), startSize, minimumSize));
    window->setVisible (true);
    startPlacement = std::make_unique<FramedStartPlacement> (*window, startSize, minimumSize);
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
    startPlacement = nullptr;
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    look = nullptr;
    dialogTranslations = nullptr;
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
