#pragma once

#include "device/MidiPorts.h"

#include <atomic>
#include <functional>

namespace plexa
{

// One in-process MIDI port pair, seen from its far end (a simulated device):
// what the host sends to the output reaches the receiver, and what the far
// end sends reaches the host's open input on that input's own thread.
// A pair may have only an input or only an output.
class VirtualPortPair
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    // Messages waiting at the host's input beyond this are lost, as on a full driver buffer.
    static constexpr std::size_t inputBufferSize = 65536;

    VirtualPortPair (const juce::String& name, const juce::String& identifierStem, bool withOutput, bool withInput);
    ~VirtualPortPair();

    juce::String getName() const { return name; }
    bool hasOutput() const { return withOutput; }
    bool hasInput() const { return withInput; }
    juce::MidiDeviceInfo getOutputInfo() const;
    juce::MidiDeviceInfo getInputInfo() const;

    // Called on the host's sending thread, once per message, with no lock of the
    // host held. Replacing it waits for a call in progress to end.
    void setReceiver (Receiver newReceiver);

    // To the host's input; false when no input is started or its buffer is full.
    bool send (const juce::MidiMessage& message);

    bool isOutputOpen() const { return openOutputs.load() > 0; }
    bool isInputOpen() const;
    bool isInputStarted() const;
    int getLostCount() const { return lost.load(); }

    // Opening the port fails while set, as a port held by another program does.
    void setOutputOpenFails (bool fails) { outputOpenFails = fails; }
    void setInputOpenFails (bool fails) { inputOpenFails = fails; }

    VirtualPortPair (const VirtualPortPair&) = delete;
    VirtualPortPair& operator= (const VirtualPortPair&) = delete;

private:
    friend class VirtualMidiPorts;
    class Output;
    class Input;

    static std::unique_ptr<OutputPort> openOutput (const std::shared_ptr<VirtualPortPair>& pair);
    static std::unique_ptr<InputPort> openInput (const std::shared_ptr<VirtualPortPair>& pair, juce::MidiInputCallback* callback);
    void receive (const juce::MidiMessage& message);
    void detachInput (Input* closing);

    const juce::String name;
    const juce::String identifierStem;
    const bool withOutput;
    const bool withInput;

    juce::CriticalSection receiverLock;
    Receiver receiver;

    juce::CriticalSection routeLock;
    Input* input = nullptr;

    std::atomic<int> openOutputs { 0 };
    std::atomic<int> lost { 0 };
    std::atomic<bool> outputOpenFails { false };
    std::atomic<bool> inputOpenFails { false };
};

} // namespace plexa
