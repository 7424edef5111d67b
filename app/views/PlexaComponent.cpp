#include "app/views/PlexaComponent.h"

#include "device/JuceMidiPorts.h"
#include "player/LinkWiring.h"

namespace plexa
{

namespace
{
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZvkPlexaStudio";
    options.filenameSuffix = "settings";
    options.folderName = "ZvkLumoStudio";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

juce::File hangReportFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velkoran Plexa Studio")
        .getChildFile ("hang_report.txt");
}
} // namespace

PlexaComponent::PlexaComponent()
    : PlexaComponent (std::make_shared<JuceMidiPorts>())
{
}

PlexaComponent::PlexaComponent (std::shared_ptr<MidiPorts> portLayer)
    : link (std::move (portLayer)), arr (&link)
{
    properties.setStorageParameters (settingsOptions());

    wireLinkAndPlayer();

    buildTopRows();
    wireConnectionRow();
    wireTransportRow();
    // A stored offset outside the slider's range reaches the player clamped.
    alignSlider.setValue (properties.getUserSettings()->getIntValue ("followOffset", 0), juce::dontSendNotification);
    {
        const juce::ScopedLock sl (arr.lock);
        arr.followOffset = (int) alignSlider.getValue();
    }

    buildStylePanel();
    buildTabs();
    buildSectionsPage();
    wireSectionButtons();
    buildChordsPage();
    buildSongPage();
    buildLogPage();
    wireLogPage();
    buildChordPanel();
    wireChordPanel();

    setWantsKeyboardFocus (true);
    refreshPorts();
    refreshSectionButtons();
    refreshChordButtons();
    refreshTimeline();
    refreshDraft();

    startTimerHz (4);
    setSize (1440, 900);

    hangWatch.reportFile = hangReportFile();
    hangWatch.diagnostics = [this] { return diagnosticsText(); };
    hangWatch.startThread();
}

PlexaComponent::~PlexaComponent()
{
    // The watchdog goes first so that the teardown itself is never reported as a hang.
    hangWatch.stopThread (1500);
    stopTimer();
    cancelPendingUpdate();
    link.close();
}

void PlexaComponent::wireLinkAndPlayer()
{
    wireLinkToPlayer (link, arr);
    link.onStyleList = [this] (const std::vector<StyleItem>& list) { styleListReceived (list); };
    link.onState = [this] (const DeviceState& state) { stateReceived (state); };

    // The player may report from the MIDI input thread while holding its lock:
    // the line is only posted, and a line still queued when the component goes
    // away is dropped.
    arr.onStatus = [safeThis = juce::Component::SafePointer<PlexaComponent> (this)] (const juce::String& text)
    {
        juce::MessageManager::callAsync ([safeThis, text]
        {
            if (auto* component = safeThis.getComponent())
                component->log (text);
        });
    };
    arr.onChanged = [this]
    {
        timelineBehindPlayer.store (true);
        triggerAsyncUpdate();
    };
}

bool PlexaComponent::keyPressed (const juce::KeyPress& key)
{
    // Compared as a key code: Space with Shift, Ctrl or Alt held does not match.
    if (key == juce::KeyPress::spaceKey)
    {
        // Only the message thread writes the flag, so it is read without the lock.
        arr.setPlaying (! arr.playing);
        refreshTransport();
        return true;
    }
    return false;
}

void PlexaComponent::timerCallback()
{
    hangWatch.lastHeartbeatMs.store (juce::Time::getMillisecondCounterHiRes());
    checkStyleRequestTimeout();
    // Pop-ups this component does not watch close too: no window event waits long.
    windowEvents.wakeIfEventsWait();
}

} // namespace plexa
