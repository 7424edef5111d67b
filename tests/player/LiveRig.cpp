/*
 * Joins a player, a link and a simulated device, and collects what happens for tests to check.
 * Beats and status lines arrive through callbacks into vectors guarded by one mutex, and their
 * getters return copies; chords and section commands come from the device's own record.
 */
#include "tests/player/LiveRig.h"

#include "player/LinkWiring.h"
#include "tests/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plexa::test
{

LiveRig::LiveRig (int bpm, int beatsInBar, int sectionBars)
{
    device.setTempo (bpm);
    device.setMeter (beatsInBar, beatsInBar == 6 ? 8 : 4);
    device.setSectionBars (sectionBars);
    // The section is fetched before locking, so this mutex is not held during a call into the
    // device.
    device.onBeatSent = [this] (int bar, int beat, double sentMs) {
        const auto section = device.getSection();
        const std::lock_guard<std::mutex> guard (mutex);
        deviceBeats.push_back ({ sentMs, bar, beat, section });
    };

    wireLinkToPlayer (link, player);
    player.onStatus = [this] (const juce::String& line) {
        const std::lock_guard<std::mutex> guard (mutex);
        lines.push_back (line.toStdString());
    };

    // Opened last, once the callbacks are set, so that no status or beat goes unrecorded.
    EXPECT_TRUE (link.open (device.port()));
}

// The player is declared after the link and so is destroyed first, hence the explicit close.
LiveRig::~LiveRig()
{
    // No sync message may reach the player once it is gone.
    link.close();
}

void LiveRig::arrange (const std::vector<SectionRow>& rows)
{
    const juce::ScopedLock sl (player.lock);
    player.sections = rows;
}

void LiveRig::play()
{
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.startIdx = 0;
    }
    player.setPlaying (true);
}

void LiveRig::stop()
{
    player.setPlaying (false);
    device.waitForReceived ([] (const std::vector<SimulatedDevice::Received>& received) {
        // The empty check must come first, since back() needs an element.
        return ! received.empty() && received.back().message.isController()
               && received.back().message.getControllerNumber() == 116;
    });
}

std::vector<LiveRig::DeviceBeat> LiveRig::beats()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return deviceBeats;
}

std::vector<std::string> LiveRig::statuses()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return lines;
}

int LiveRig::statusCount (const std::string& line)
{
    const std::lock_guard<std::mutex> guard (mutex);
    return (int) std::count (lines.begin(), lines.end(), line);
}

std::vector<LiveRig::ChordMessage> LiveRig::chords()
{
    return chordsReceived (device);
}

std::vector<std::string> LiveRig::sectionCommands()
{
    std::vector<juce::MidiMessage> commands;
    // JUCE's SysEx data leaves out the F0 and F7 bytes, so in F0 7D 07 ... F7 index 0 is 7D and
    // index 1 the command.
    for (const auto& r : device.received())
        if (r.message.isSysEx() && r.message.getSysExDataSize() >= 2
            && (r.message.getSysExData()[1] == 0x07 || r.message.getSysExData()[1] == 0x08))
            commands.push_back (r.message);
    return describe (commands);
}

} // namespace plexa::test
