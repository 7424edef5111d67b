#pragma once

#include "device/VirtualMidiPorts.h"
#include "tests/support/SimulatedDevice.h"

namespace plexa::test
{

// In-process ports with one simulated device behind the output named
// simulatedPortName and the input of the same name: the port layer of the
// program's simulated build, and of tests that want the device the program sees.
class SimulatedPorts : public VirtualMidiPorts
{
public:
    static constexpr const char* simulatedPortName = "Velkoran Sim Arranger";
    static constexpr int simulatedTempo = 150;

    SimulatedPorts();

    SimulatedDevice& getDevice() { return device; }

private:
    // Built after the ports it sits behind and gone before them.
    SimulatedDevice device;
};

} // namespace plexa::test
