#pragma once

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "player/ArrangementPlayer.h"
#include "tests/support/FollowChecks.h"
#include "tests/support/SimulatedDevice.h"

#include <mutex>
#include <string>
#include <vector>

namespace plexa::test
{

// The program's threads end to end: the player behind a DeviceLink, wired as the
// main window wires them, talking over virtual ports to a simulated device whose
// own clock drives the beat.
class LiveRig
{
public:
    using DeviceBeat = test::DeviceBeat;
    using ChordMessage = test::ChordMessage;

private:
    // Before the device, so that they outlive its clock thread, which records into them.
    std::mutex mutex;
    std::vector<DeviceBeat> deviceBeats;
    std::vector<std::string> lines;

public:
    LiveRig (int bpm, int beatsInBar, int sectionBars);
    ~LiveRig();

    // Under the player's lock.
    void arrange (const std::vector<SectionRow>& rows);
    template <typename Function>
    auto withPlayer (Function&& f)
    {
        const juce::ScopedLock sl (player.lock);
        return f (player);
    }

    void play();
    void stop();

    std::vector<DeviceBeat> beats();
    std::vector<std::string> statuses();
    int statusCount (const std::string& line);
    std::vector<ChordMessage> chords();
    std::vector<std::string> sectionCommands(); // SysEx 07 and 08 in short words

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device { *ports };
    DeviceLink link { ports };
    ArrangementPlayer player { &link };
};

} // namespace plexa::test
