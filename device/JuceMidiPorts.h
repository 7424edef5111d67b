#pragma once

#include "device/MidiPorts.h"

namespace plexa
{

// The operating system's MIDI ports, through JUCE's MIDI device classes.
class JuceMidiPorts : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
};

} // namespace plexa
