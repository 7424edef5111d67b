/*
 * Keeps a registry of in-process port pairs that the host lists and opens like devices. The add
 * methods build a pair and return it to the caller, who plays the device's side, while the host
 * finds the same pair by the identifier from the device lists. One lock guards the registry, and a
 * port is opened only after that lock is released.
 */
#include "device/VirtualMidiPorts.h"

#include <algorithm>

namespace plexa
{

std::shared_ptr<VirtualPortPair> VirtualMidiPorts::addPortPair (const juce::String& name)
{
    return add (name, true, true);
}

std::shared_ptr<VirtualPortPair> VirtualMidiPorts::addInputOnly (const juce::String& name)
{
    return add (name, false, true);
}

std::shared_ptr<VirtualPortPair> VirtualMidiPorts::addOutputOnly (const juce::String& name)
{
    return add (name, true, false);
}

std::shared_ptr<VirtualPortPair> VirtualMidiPorts::add (const juce::String& name, bool withOutput, bool withInput)
{
    const juce::ScopedLock sl (lock);
    // The number is taken under the lock, so pairs that share a name still get distinct
    // identifiers: the first pair's ports are "virtual-1:out" and "virtual-1:in".
    auto pair = std::make_shared<VirtualPortPair> (name, "virtual-" + juce::String (nextNumber++), withOutput, withInput);
    pairs.push_back (pair);
    return pair;
}

void VirtualMidiPorts::removePort (const std::shared_ptr<VirtualPortPair>& pair)
{
    const juce::ScopedLock sl (lock);
    // Open ports hold the pair through their own shared pointers; a pair that is not registered
    // changes nothing.
    pairs.erase (std::remove (pairs.begin(), pairs.end(), pair), pairs.end());
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getOutputDevices()
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::MidiDeviceInfo> devices;
    for (const auto& pair : pairs)
        if (pair->hasOutput())
            devices.add (pair->getOutputInfo());
    return devices;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getInputDevices()
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::MidiDeviceInfo> devices;
    for (const auto& pair : pairs)
        if (pair->hasInput())
            devices.add (pair->getInputInfo());
    return devices;
}

std::unique_ptr<OutputPort> VirtualMidiPorts::openOutput (const juce::String& identifier)
{
    // Keeps the pair alive if removePort runs between the lookup and the opening.
    std::shared_ptr<VirtualPortPair> found;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& pair : pairs)
            if (pair->hasOutput() && pair->getOutputInfo().identifier == identifier)
                found = pair;
    }
    return found != nullptr ? VirtualPortPair::openOutput (found) : nullptr;
}

std::unique_ptr<InputPort> VirtualMidiPorts::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    std::shared_ptr<VirtualPortPair> found;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& pair : pairs)
            if (pair->hasInput() && pair->getInputInfo().identifier == identifier)
                found = pair;
    }
    // Null also when the pair itself refuses: opening set to fail, a null callback, or an input
    // already open.
    return found != nullptr ? VirtualPortPair::openInput (found, callback) : nullptr;
}

} // namespace plexa
