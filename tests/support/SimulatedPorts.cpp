#include "tests/support/SimulatedPorts.h"

namespace plexa::test
{

SimulatedPorts::SimulatedPorts()
    : device (*this, simulatedPortName)
{
    // A waltz at 150 BPM: a tempo apart from the program's initial 120, so a
    // dump shows whether the device's state arrived.
    device.setTempo (simulatedTempo);
    device.setMeter (3, 4);
    // A small card so that the style list and the SD listing have something to show.
    device.setStyles ({ { 1, "Pop Ballad" }, { 2, "Slow Rock" }, { 3, "Vals" } });
    device.setSdLines ({ "STYLES", "  Pop Ballad.sty", "  Slow Rock.sty", "  Vals.sty" });
}

} // namespace plexa::test
