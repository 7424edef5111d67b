#pragma once

#include "device/StyleItem.h"
#include "device/VirtualMidiPorts.h"
#include "notation/Sections.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plexa::test
{

// An arranger device on the far side of a pair of virtual ports. It answers the
// link's commands, plays with a beat clock of its own (bar, beat and section
// controllers at its tempo and meter), records everything it receives and can be
// told to misbehave. Give `port()` to DeviceLink::open on a link built with the
// same VirtualMidiPorts.
//
// Sections last `sectionBars` bars. At a section's end an armed section takes
// over (mode 2); otherwise an Intro leads to Main A, a Fill to its target Main
// (set by 08, else Main A), an Ending stops the device and a Main repeats.
// Mode 0 switches at the next bar, mode 1 at once (the next beat starts a bar);
// while stopped, any 07 sets the section the next start plays. 116 127 starts
// at bar 0, beat 1 with the section announced; each bar start sends 122 (when
// the section changed or play began), 120, then 121.
class SimulatedDevice
{
public:
    struct Received
    {
        double timeMs; // high-resolution millisecond counter at arrival
        juce::MidiMessage message;
    };

    SimulatedDevice (VirtualMidiPorts& ports, const juce::String& portName = "Velkoran Arranger");
    ~SimulatedDevice();

    // The output port to open; the input of the same name belongs to it.
    juce::MidiDeviceInfo port() const;
    VirtualPortPair& portPair() const { return *pair; }

    // --- Set-up (any time)
    void setStyles (std::vector<StyleItem> styles);
    void setTempo (int bpm);
    void setMeter (int numerator, int denominator); // numerator = beats per bar
    void setReportsMeter (bool withMeter);          // 06 with or without the two meter bytes
    void setSectionBars (int bars);
    void setSection (SectionId section);            // the section the next start plays
    void setSdLines (std::vector<std::string> lines); // raw bytes of each 0D line, NUL bytes allowed

    // --- Misbehaviour
    void setRepeatSync (bool repeat);                          // every 120/121/122 goes out twice, the copy at once
    void sendMessage (const juce::MidiMessage& message);       // anything, as it is
    void sendSysEx (const std::vector<std::uint8_t>& bytes);   // F0, these bytes (any manufacturer), F7
    void sendReply (std::uint8_t command, const std::vector<std::uint8_t>& data); // F0 7D command data F7
    void flood (const juce::MidiMessage& message, int count);  // as fast as the port takes them

    // --- Observation
    std::vector<Received> received() const;
    void clearReceived();
    // Blocks (without running the message loop) until the condition holds on the
    // received messages or the time-out passes; returns whether it held.
    bool waitForReceived (const std::function<bool (const std::vector<Received>&)>& condition, int timeoutMs = 5000) const;

    int helloCount() const;
    int byeCount() const;
    bool isPlaying() const;
    int getTempo() const;
    int getStyleId() const;      // -1 until a 04
    SectionId getSection() const;
    int getChordRoot() const;    // 127: no chord
    int getChordType() const;
    int getSongSteps() const;    // +1 per 111 value 1, -1 per value 2

    // Called on the device's clock thread after each beat, with the bar (from 0),
    // the beat (from 1) and the time its messages were handed to the port.
    std::function<void (int bar, int beat, double sentMs)> onBeatSent;

private:
    class Clock;
    struct State;

    void receive (const juce::MidiMessage& message);
    void handleController (int controller, int value, std::vector<juce::MidiMessage>& replies);
    void handleSysEx (const std::uint8_t* data, int size, std::vector<juce::MidiMessage>& replies);
    void startPlaying();
    void tick();
    void sendAll (const std::vector<juce::MidiMessage>& messages);

    VirtualMidiPorts& ports;
    std::shared_ptr<VirtualPortPair> pair;
    mutable std::mutex mutex;
    mutable std::condition_variable receivedChanged;
    std::unique_ptr<State> state;
    std::unique_ptr<Clock> clock;
};

} // namespace plexa::test
