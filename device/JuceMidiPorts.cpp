/*
 * Lists and opens MIDI devices through JUCE, wrapping each opened device in a small adapter so
 * that callers see only OutputPort and InputPort. The adapter owns the JUCE object and forwards
 * calls to it, so destroying the adapter closes the device. A freshly opened input stays idle
 * until start is called.
 */
#include "device/JuceMidiPorts.h"

namespace plexa
{
namespace
{
class JuceOutputPort : public OutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> port) : output (std::move (port)) {}
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

class JuceInputPort : public InputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> port) : input (std::move (port)) {}
    // Stops delivery before the member is destroyed, which happens after this body and closes the
    // device.
    ~JuceInputPort() override { input->stop(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};
} // namespace

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::getOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::getInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

std::unique_ptr<OutputPort> JuceMidiPorts::openOutput (const juce::String& identifier)
{
    auto port = juce::MidiOutput::openDevice (identifier);
    // The adapter uses its port without a null check, so a failed open must end here as a null
    // result.
    if (port == nullptr)
        return {};
    return std::make_unique<JuceOutputPort> (std::move (port));
}

std::unique_ptr<InputPort> JuceMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    auto port = juce::MidiInput::openDevice (identifier, callback);
    if (port == nullptr)
        return {};
    return std::make_unique<JuceInputPort> (std::move (port));
}

} // namespace plexa
