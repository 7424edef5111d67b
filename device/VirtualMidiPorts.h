/*
 * Offers in-process port pairs through the same interface as the system's MIDI devices. The add
 * methods register a pair and return it for the device's side to drive; the host then lists it and
 * opens it by identifier.
 */
#pragma once

#include "device/MidiPorts.h"
#include "device/VirtualPortPair.h"

#include <vector>

namespace plexa
{

// MIDI ports that live inside the process, for runs without a real device.
class VirtualMidiPorts : public MidiPorts
{
public:
    std::shared_ptr<VirtualPortPair> addPortPair (const juce::String& name);
    std::shared_ptr<VirtualPortPair> addInputOnly (const juce::String& name);
    std::shared_ptr<VirtualPortPair> addOutputOnly (const juce::String& name);
    void removePort (const std::shared_ptr<VirtualPortPair>& pair); // ports already open stay usable

    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;

private:
    std::shared_ptr<VirtualPortPair> add (const juce::String& name, bool withOutput, bool withInput);

    // Guards pairs and nextNumber; message traffic uses the locks of the pair and its input
    // instead.
    juce::CriticalSection lock;
    std::vector<std::shared_ptr<VirtualPortPair>> pairs;
    // Not reused after a removal, so an old identifier cannot reach a newer pair.
    int nextNumber = 1;
};

} // namespace plexa
