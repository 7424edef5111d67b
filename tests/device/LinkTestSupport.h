#pragma once

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "tests/support/SimulatedDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plexa::test
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf (const juce::MidiMessage& message)
{
    return Bytes (message.getRawData(), message.getRawData() + message.getRawDataSize());
}

// Raw bytes as the driver would hand them over, F0 and F7 included for SysEx.
inline juce::MidiMessage messageOf (const Bytes& bytes)
{
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

inline std::vector<Bytes> bytesOf (const std::vector<SimulatedDevice::Received>& received)
{
    std::vector<Bytes> all;
    for (const auto& r : received)
        all.push_back (bytesOf (r.message));
    return all;
}

inline std::function<bool (const std::vector<SimulatedDevice::Received>&)> atLeast (std::size_t count)
{
    return [count] (const auto& received) { return received.size() >= count; };
}

const Bytes hello { 0xF0, 0x7D, 0x0F, 0x01, 0xF7 };
const Bytes bye { 0xF0, 0x7D, 0x0F, 0x00, 0xF7 };

// A link on virtual ports with a simulated device at their far end.
struct ConnectedLink
{
    ConnectedLink() { link.open (device.port()); }

    // True once the device has the hello; then forgets what it received.
    bool waitForHello()
    {
        const bool greeted = device.waitForReceived (atLeast (1));
        device.clearReceived();
        return greeted;
    }

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device { *ports };
    DeviceLink link { ports };
};

// A link whose clock the test moves by hand.
class ManualClockLink : public DeviceLink
{
public:
    using DeviceLink::DeviceLink;
    double now = 1000.0;

protected:
    double currentTimeMs() const override { return now; }
};
} // namespace plexa::test
