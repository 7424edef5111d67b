#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace plexa
{

// An open MIDI output. sendMessageNow sends from the calling thread.
class OutputPort
{
public:
    virtual ~OutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

// An open MIDI input. Between start and stop it hands every message to its
// callback on a thread of its own. stop alone promises little: the framework's
// Linux input only clears a flag, so a call already under way may still run.
// Only the destructor makes it safe to destroy the callback's owner: destroying
// the framework's input removes its port under the lock that its input thread
// holds while calling back, so it waits for a call in progress and none comes
// after it. The callback's source pointer may be null.
class InputPort
{
public:
    virtual ~InputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The ports the link can reach: the operating system's or in-process ones.
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;

    // Null when the port cannot be opened.
    virtual std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) = 0;
    virtual std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
};

} // namespace plexa
