#pragma once

#include "app/views/PlexaComponent.h"
#include "device/VirtualMidiPorts.h"
#include "notation/Utf8.h"

#include <gtest/gtest.h>

#include <memory>

namespace plexa::test
{

// Where the main component keeps its settings (under the tests' HOME).
inline juce::PropertiesFile::Options componentSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "ZvkPlexaStudio";
    options.filenameSuffix = "settings";
    options.folderName = "ZvkLumoStudio";
    return options;
}

inline juce::File componentSettingsFile()
{
    return componentSettingsOptions().getDefaultFile();
}

// Each test starts without settings, so no earlier test's values leak in.
class PlexaComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { componentSettingsFile().deleteFile(); }
    void TearDown() override
    {
        component.reset();
        componentSettingsFile().deleteFile();
    }

    // On in-process ports with one port that no preselection rule picks, so a
    // fresh component has an empty log; add ports to `ports` before calling it.
    PlexaComponent& make()
    {
        if (ports->getOutputDevices().isEmpty())
            ports->addPortPair ("Test MIDI");
        component = std::make_unique<PlexaComponent> (ports);
        return *component;
    }

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    std::unique_ptr<PlexaComponent> component;
};

} // namespace plexa::test
