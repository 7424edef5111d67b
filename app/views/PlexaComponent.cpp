#include "app/views/PlexaComponent.h"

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
} // namespace

PlexaComponent::PlexaComponent()
{
    properties.setStorageParameters (settingsOptions());

    buildTopRows();
    alignSlider.setValue (properties.getUserSettings()->getIntValue ("followOffset", 0), juce::dontSendNotification);

    buildStylePanel();
    buildTabs();
    buildSectionsPage();
    buildChordsPage();
    buildSongPage();
    buildLogPage();
    buildChordPanel();

    setWantsKeyboardFocus (true);

    startTimerHz (4);
    setSize (1440, 900);
}

PlexaComponent::~PlexaComponent()
{
    stopTimer();
    cancelPendingUpdate();
}

bool PlexaComponent::keyPressed (const juce::KeyPress& key)
{
    juce::ignoreUnused (key);
    return false;
}

void PlexaComponent::timerCallback()
{
}

void PlexaComponent::handleAsyncUpdate()
{
}

int PlexaComponent::getNumRows()
{
    return 0;
}

void PlexaComponent::paintListBoxItem (int, juce::Graphics&, int, int, bool)
{
}

} // namespace plexa
