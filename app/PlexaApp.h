#pragma once

#include "app/CloseRequestAtoms.h"
#include "app/DialogTranslations.h"
#include "app/WindowPlacement.h"
#include "device/MidiPorts.h"
#include "lumo/DarkLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plexa
{
// The application object: installs the look, opens the one main window and
// tears both down in a fixed order.
class PlexaApp : public juce::JUCEApplication
{
public:
    // Makes the port layer the main window reaches the device through.
    using PortLayerFactory = std::function<std::shared_ptr<MidiPorts>()>;

    // The operating system's MIDI ports.
    PlexaApp();

    // The one line the program prints when it finds no display to open its window on.
    static constexpr const char* noDisplayMessage =
        "PlexaStudio: no display available (DISPLAY and WAYLAND_DISPLAY are empty or unreachable); "
        "start it from a desktop session.\n";
    explicit PlexaApp (PortLayerFactory portLayerFactory);

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // Quits at once: there is nothing to ask the user first.
    void systemRequestedQuit() override;

    // The last step of the start: a diagnostic run or a song to open, as the arguments ask.
    void actOnCommandLine (const juce::StringArray& arguments);

    // The main window; it holds one PlexaComponent.
    class Window : public juce::DocumentWindow
    {
    public:
        using juce::DocumentWindow::DocumentWindow;

        void closeButtonPressed() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
    };

    // The helper connection that made the close request's atoms; closed once the
    // window system is open.
    const CloseRequestAtoms& closeRequestAtoms() const { return closeRequests; }

private:
    // Made before the tooltip window, whose construction opens the framework's
    // display, so that the framework finds the atoms there.
    CloseRequestAtoms closeRequests;
    // Turkish texts for the framework's own dialogs, from the start to the shutdown.
    std::unique_ptr<ScopedDialogTranslations> dialogTranslations;
    // Declared before the windows so it is destroyed after them: it must outlive every component.
    std::unique_ptr<lumo::DarkLook> look;
    std::unique_ptr<Window> mainWindow;
    // Places the window again once its frame is known, should it not fit the screen.
    std::unique_ptr<FramedStartPlacement> startPlacement;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    PortLayerFactory makePortLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaApp)
};
} // namespace plexa
