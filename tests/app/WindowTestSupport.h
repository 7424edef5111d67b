#pragma once

#include "notation/ChordRow.h"
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedDevice.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace plexa::test
{

// Runs the message loop until everything posted before this call has run
// (a click's command message, posted device replies).
inline void runPosted()
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { done->store (true); });
    EXPECT_TRUE (pumpUntil ([done] { return done->load(); }, 10000));
}

// A click as the framework delivers it: posted, then run by the message loop.
inline void click (juce::Button& button)
{
    button.triggerClick();
    runPosted();
}

// The same click with the given modifier keys held.
inline void clickHolding (juce::Button& button, juce::ModifierKeys::Flags modifiers)
{
    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifiers);
    click (button);
    juce::ModifierKeys::currentModifiers = before;
}

// The System Exclusive commands the device received, in order (the byte after 7D).
inline std::vector<int> sysExCommands (const SimulatedDevice& device)
{
    std::vector<int> commands;
    for (const auto& r : device.received())
        if (r.message.isSysEx() && r.message.getSysExDataSize() >= 2 && r.message.getSysExData()[0] == 0x7D)
            commands.push_back (r.message.getSysExData()[1]);
    return commands;
}

inline int countOf (const std::vector<int>& values, int value)
{
    return (int) std::count (values.begin(), values.end(), value);
}

// The last line of the log tab without its time stamp.
inline juce::String lastLogText (PlexaComponent& c)
{
    const juce::ScopedLock sl (c.logLinesLock);
    return c.logLines.empty() ? juce::String() : c.logLines.back().fromFirstOccurrenceOf ("] ", false, false);
}

inline juce::StringArray logTexts (PlexaComponent& c)
{
    juce::StringArray texts;
    const juce::ScopedLock sl (c.logLinesLock);
    for (const auto& line : c.logLines)
        texts.add (line.fromFirstOccurrenceOf ("] ", false, false));
    return texts;
}

// Components come and go inside one message loop: a test fixture whose
// component talks to a simulated device over in-process ports.
class WindowWithDevice : public PlexaComponentTest
{
protected:
    void TearDown() override
    {
        PlexaComponentTest::TearDown();
        device.reset();
    }

    PlexaComponent& makeWithDevice (const juce::String& portName = "Velkoran Arranger")
    {
        device = std::make_unique<SimulatedDevice> (*ports, portName);
        return make();
    }

    // "Bağlan" with the device's port chosen, waiting for the replies it asks for.
    void connectToDevice (PlexaComponent& c)
    {
        for (int i = 0; i < c.ports.size(); ++i)
            if (c.ports[i].name == device->port().name)
                c.portBox.setSelectedId (i + 1, juce::dontSendNotification);
        click (c.connectButton);
    }

    std::unique_ptr<SimulatedDevice> device;
};

} // namespace plexa::test
