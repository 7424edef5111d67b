#pragma once

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "notation/ChordRow.h"
#include "player/ArrangementPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plexa::test
{

// The player on a link that is connected to a bare virtual port: everything the
// player sends is recorded as it leaves the link, and described in short words
// ("now C", "next G", "section MainB mode 0", "fill 1 -> MainB", "play", "stop").
class PlayerFixture : public ::testing::Test
{
protected:
    PlayerFixture();
    ~PlayerFixture() override;

    // Everything sent since the last call, in wire order.
    std::vector<std::string> sent();
    // Status lines given since the last call.
    std::vector<std::string> statuses();
    // onChanged calls since the last call.
    int changes();

    // Replaces the arrangement with rows of "name: chord row" or "name*: row" (looped).
    void arrange (const std::vector<std::string>& rows);
    juce::String rowOf (int section);

    // Device messages as the link would hand them on, on the calling thread.
    void beats (const std::vector<int>& deviceBeats);
    void beatsInBars (int beatCount); // device beats 1..bpb over and over

    // Play with follow on, the start section at once, then forget what it sent.
    void startFollowing (int startSection = 0);

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    std::shared_ptr<VirtualPortPair> pair;
    DeviceLink link { ports };
    ArrangementPlayer player { &link };

private:
    void record (const juce::MidiMessage& message);

    std::mutex mutex;
    std::vector<juce::MidiMessage> messages;
    std::vector<std::string> lines;
    int changeCount = 0;
    int markers = 0;
};

// One short line per message; a chord's two controllers make one line.
std::vector<std::string> describe (const std::vector<juce::MidiMessage>& messages);

// Restores beats per bar when a test changes it.
struct ScopedBeatsPerBar
{
    explicit ScopedBeatsPerBar (int n) : previous (beatsPerBar()) { setBeatsPerBar (n); }
    ~ScopedBeatsPerBar() { setBeatsPerBar (previous); }
    int previous;
};

inline std::string utf8 (const juce::String& s) { return s.toStdString(); }

} // namespace plexa::test
