/*
 * Exercises the main component from construction to destruction: stored settings, the space key,
 * the timer that feeds the hang watchdog, and the link to a device. Settings tests write the file
 * before making a component, which reads it as it is built. Timer ticks and refreshes need a
 * pumped message thread, while the watchdog and the device act alongside it, so tests pump until a
 * state is reached. Player state shared with other threads is mostly read under its lock. Hang
 * reports are detected by the growth of the report file.
 */
#include "tests/app/PlexaComponentFixture.h"

#include "device/VirtualMidiPorts.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedDevice.h"

#include <atomic>
#include <thread>

namespace plexa::test
{
namespace
{

using PlexaComponentLifecycle = PlexaComponentTest;
using PlexaComponentSettings = PlexaComponentTest;
using PlexaComponentSpaceKey = PlexaComponentTest;

int playerOffset (PlexaComponent& c)
{
    const juce::ScopedLock sl (c.arr.lock);
    return c.arr.followOffset;
}

// Call this before making the component. It saves explicitly, so the value is on disk when the
// component opens the file, and a failed save ends this helper but not the calling test.
void storeSetting (const juce::String& key, const juce::var& value)
{
    juce::PropertiesFile file (componentSettingsOptions());
    file.setValue (key, value);
    ASSERT_TRUE (file.save());
}

// A missing file counts as 0, so a first report shows up as growth just like an addition to an
// existing file.
juce::int64 sizeOf (const juce::File& file)
{
    return file.existsAsFile() ? file.getSize() : 0;
}

// Differs from isHello in the fourth byte alone: 00 here, 01 there. The size includes the F0 and
// F7 framing and is tested before the bytes are read.
bool isBye (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    return m.isSysEx() && m.getRawDataSize() == 5 && data[1] == 0x7D && data[2] == 0x0F && data[3] == 0x00;
}

bool isHello (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    return m.isSysEx() && m.getRawDataSize() == 5 && data[1] == 0x7D && data[2] == 0x0F && data[3] == 0x01;
}

//==============================================================================
TEST_F (PlexaComponentSettings, TheAlignmentOffsetStartsFromTheStoredValueClampedToItsRange)
{
    struct Row
    {
        const char* stored; // nullptr: no such key
        int expected;
    };
    // Values beyond the range end at the nearer limit, so 12 gives 8 and -20 gives -8; text
    // without a number reads as 0.
    const Row rows[] = { { nullptr, 0 }, { "3", 3 }, { "-8", -8 }, { "12", 8 }, { "-20", -8 }, { "abc", 0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored == nullptr ? "none" : row.stored);
        // SetUp runs once per test, not per row, so the previous row's file is removed here.
        componentSettingsFile().deleteFile();
        if (row.stored != nullptr)
            storeSetting ("followOffset", juce::String (row.stored));

        auto& c = make();
        EXPECT_EQ (c.alignSlider.getValue(), (double) row.expected);
        EXPECT_EQ (playerOffset (c), row.expected);
        // Without this, make() would build the next component before destroying this one, and both
        // would live on the same settings file for a while.
        component.reset();
    }
}

TEST_F (PlexaComponentSettings, WrittenKeysSurviveARestart)
{
    const auto folder = utf8 ("/home/çalgıcı/Şarkılar");
    {
        auto& first = make();
        auto* settings = first.properties.getUserSettings();
        settings->setValue ("midiPort", "Velkoran Arranger");
        settings->setValue ("followOffset", -3);
        settings->setValue ("lastDir", folder);
        // Destroying the component writes pending settings to disk. It also ends the life of first
        // and settings, which must not be used after this.
        component.reset();
    }

    const auto file = componentSettingsFile();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "ZvkPlexaStudio.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "ZvkLumoStudio");

    auto& second = make();
    auto* settings = second.properties.getUserSettings();
    // The second component has to use the same file, otherwise the values below could come from
    // somewhere else.
    EXPECT_EQ (settings->getFile(), file);
    EXPECT_EQ (settings->getValue ("midiPort"), "Velkoran Arranger");
    EXPECT_EQ (settings->getValue ("lastDir"), folder);
    EXPECT_EQ (second.alignSlider.getValue(), -3.0);
    EXPECT_EQ (playerOffset (second), -3);
}

//==============================================================================
TEST_F (PlexaComponentSpaceKey, SpaceTogglesPlayAndStopAndThePlayButtonFollows)
{
    auto& c = make();
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // The handler is called directly, so no keyboard focus is needed and its effects can be
    // checked at once.
    EXPECT_TRUE (c.keyPressed (space));
    EXPECT_TRUE (c.arr.playing);
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çalıyor"));
    EXPECT_TRUE (c.playButton.getToggleState());

    // Stands in for playback that has moved on; without it the reset checked after stopping could
    // pass on values that never changed.
    c.barLabel.setText ("3", juce::dontSendNotification);
    c.beatDots.current = 2;

    EXPECT_TRUE (c.keyPressed (space));
    EXPECT_FALSE (c.arr.playing);
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çal"));
    EXPECT_FALSE (c.playButton.getToggleState());
    EXPECT_EQ (c.barLabel.getText(), utf8 ("—"));
    EXPECT_EQ (c.beatDots.current, -1);
}

TEST_F (PlexaComponentSpaceKey, SpaceWithAModifierIsPassedOnAndChangesNothing)
{
    auto& c = make();
    const std::pair<const char*, int> modifiers[] = {
        { "Shift", juce::ModifierKeys::shiftModifier },
        { "Ctrl", juce::ModifierKeys::ctrlModifier },
        { "Alt", juce::ModifierKeys::altModifier },
    };
    for (bool playing : { false, true })
    {
        // Toggles only when the state differs: the component starts stopped, so the first pass
        // presses nothing and the second starts playback.
        if (c.arr.playing != playing)
            c.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
        const auto buttonText = c.playButton.getButtonText();

        for (const auto& [name, flag] : modifiers)
        {
            SCOPED_TRACE (juce::String (name) + (playing ? " while playing" : " while stopped"));
            EXPECT_FALSE (c.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys (flag), ' ')));
            EXPECT_EQ (c.arr.playing, playing);
            EXPECT_EQ (c.playButton.getButtonText(), buttonText);
        }
    }
    EXPECT_FALSE (c.keyPressed (juce::KeyPress ('a')));
}

//==============================================================================
TEST_F (PlexaComponentLifecycle, TheTimerFeedsTheWatchdogItsHeartbeat)
{
    auto& c = make();
    EXPECT_TRUE (c.isTimerRunning());
    EXPECT_EQ (c.getTimerInterval(), 250);
    EXPECT_TRUE (c.hangWatch.isThreadRunning());
    EXPECT_EQ (c.hangWatch.reportFile,
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Velkoran Plexa Studio/hang_report.txt"));

    // The heartbeat is 0 until the first timer tick. A later, larger value then shows that the
    // timer keeps feeding it.
    ASSERT_TRUE (pumpUntil ([&c] { return c.hangWatch.lastHeartbeatMs.load() > 0.0; }, 5000));
    const double first = c.hangWatch.lastHeartbeatMs.load();
    ASSERT_TRUE (pumpUntil ([&c, first] { return c.hangWatch.lastHeartbeatMs.load() > first; }, 5000));
}

TEST_F (PlexaComponentLifecycle, AStalledMessageThreadIsReported)
{
    auto& c = make();
    const auto report = c.hangWatch.reportFile;
    // The stall has to begin after a heartbeat, so that the watchdog has a time to measure from.
    ASSERT_TRUE (pumpUntil ([&c] { return c.hangWatch.lastHeartbeatMs.load() > 0.0; }, 5000));
    const auto before = sizeOf (report);

    // Blocks the message thread itself, so the 250 ms timer can't tick while the watchdog's own
    // thread runs on.
    juce::Thread::sleep (3800); // no heartbeat meanwhile
    EXPECT_TRUE (pumpUntil ([&] { return sizeOf (report) > before; }, 3000));
}

TEST_F (PlexaComponentLifecycle, ABurstOfPlayerChangesLeavesOneRefreshPending)
{
    auto& c = make();
    // Lets refreshes left over from construction run out, so the pending one seen later comes from
    // the burst.
    pumpFor (100);
    ASSERT_FALSE (c.isUpdatePending());

    // As during live follow: the player reports its changes on another thread.
    std::thread changer ([&c]
    {
        for (int i = 0; i < 100; ++i)
            c.arr.onChanged();
    });
    // Messages are not pumped between the calls and the check, so the refresh can't have run yet.
    // One pending flag covers all hundred calls.
    changer.join();

    EXPECT_TRUE (c.isUpdatePending());
    EXPECT_TRUE (pumpUntil ([&c] { return ! c.isUpdatePending(); }, 10000));
}

TEST_F (PlexaComponentLifecycle, TheDevicesSyncAndPedalReachThePlayer)
{
    // These local ports hide the fixture's, so the component is built by hand and not with make().
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    device.setSection ({ SectionKind::Fill, 1 });
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    ASSERT_TRUE (c.link.open (device.port()));

    c.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    // Waits for both kinds of sync data: a bar and beat that are no longer negative, and the Fill
    // section with variation 1 set on the device above.
    EXPECT_TRUE (pumpUntil ([&c]
    {
        const juce::ScopedLock sl (c.arr.lock);
        return c.arr.syncBar >= 0 && c.arr.syncBeat >= 0 && c.arr.activeKind == SectionKind::Fill
            && c.arr.activeVariation == 1;
    }, 10000));

    {
        // Swapped in under the lock because the device's messages may reach the player at the same
        // time.
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "G", false } };
        c.arr.follow = true;
        c.arr.pedalMode = true;
    }
    // This controller message acts as the pedal press. It makes the player send the section's
    // chord, and G is 7 semitones above C, so the device ends with root 7.
    device.sendMessage (juce::MidiMessage::controllerEvent (1, 123, 1));
    EXPECT_TRUE (pumpUntil ([&device] { return device.getChordRoot() == 7; }, 10000));
}

TEST_F (PlexaComponentLifecycle, ClosingWhileConnectedSaysByeAndReportsNoHang)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;

    ASSERT_TRUE (c.link.open (device.port()));
    // Waits for the greeting to arrive, so the connection is known to work before playback begins.
    ASSERT_TRUE (device.waitForReceived ([] (const auto& r) { return ! r.empty() && isHello (r.back().message); }));

    c.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (pumpUntil ([&device] { return device.isPlaying(); }, 5000));
    pumpFor (300); // let the device run a few beats into the player

    const auto report = c.hangWatch.reportFile;
    const auto reportSize = sizeOf (report);
    // Destroyed while playing and connected, the hardest moment to close: the good-bye must be
    // sent once and nothing may follow it.
    component.reset();

    EXPECT_EQ (device.byeCount(), 1);
    const auto received = device.received();
    ASSERT_FALSE (received.empty());
    EXPECT_TRUE (isBye (received.back().message));
    EXPECT_EQ (sizeOf (report), reportSize);
}

TEST_F (PlexaComponentLifecycle, ATeardownLongerThanTheHangThresholdReportsNoHang)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    auto pair = ports->addPortPair ("Slow Arranger");
    // Atomic because the receiver may be called on another thread than the one that reads the
    // count.
    std::atomic<int> byes { 0 };
    // The far end takes longer over the good-bye than the watchdog waits for a heartbeat.
    pair->setReceiver ([&byes] (const juce::MidiMessage& m)
    {
        if (isBye (m))
        {
            // The same 3800 ms that gets a stalled message thread reported in the test above, but
            // here it falls inside the teardown.
            juce::Thread::sleep (3800);
            ++byes;
        }
    });

    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    ASSERT_TRUE (c.link.open (pair->getOutputInfo()));
    ASSERT_TRUE (pumpUntil ([&c] { return c.hangWatch.lastHeartbeatMs.load() > 0.0; }, 5000));

    const auto report = c.hangWatch.reportFile;
    const auto reportSize = sizeOf (report);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    component.reset();

    // Proves that the teardown really waited for the slow receiver; otherwise the missing report
    // would mean nothing. The limit is 300 ms below the sleep to allow for timing differences.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 3500.0);
    EXPECT_EQ (byes.load(), 1);
    EXPECT_EQ (sizeOf (report), reportSize);
}

} // namespace
} // namespace plexa::test
