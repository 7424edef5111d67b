#include "device/VirtualMidiPorts.h"
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedDevice.h"

#include <set>

namespace plexa::test
{
namespace
{

using SongMeterFollow = PlexaComponentTest;

// The meter changes while the MIDI input thread follows the device beat by beat:
// each follow step must see one meter, and every chord sent must be one the
// section holds on a beat under the meter in force.
TEST_F (SongMeterFollow, SwitchingTheMeterWhileTheDevicePlaysFastSendsOnlyTheSectionsChords)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    device.setTempo (300);
    device.setMeter (4, 4);
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    ASSERT_TRUE (c.link.open (device.port()));

    // One chord per beat: C D E F# in 4/4, and under 3/4 the same chords over 4 beats of a 6-beat section.
    const std::set<int> roots { 0, 2, 4, 6 };
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "C:1 D:1 E:1 F#:1", false } };
        c.arr.follow = true;
    }
    c.arr.setPlaying (true);
    ASSERT_TRUE (pumpUntil ([&] { const juce::ScopedLock sl (c.arr.lock); return c.arr.syncBeat >= 0; }, 10000));
    device.clearReceived();

    for (int i = 0; i < 400; ++i)
    {
        c.setMeter (i % 2 == 0 ? "3/4" : "4/4", i % 4 == 0);
        EXPECT_EQ (beatsPerBar(), i % 2 == 0 ? 3 : 4);
        pumpFor (i % 8 == 0 ? 15 : 1);
    }
    c.setMeter ("3/4", false);
    const auto chordsSeen = [&]
    {
        int count = 0;
        for (const auto& r : device.received())
            if (r.message.isController() && (r.message.getControllerNumber() == 113 || r.message.getControllerNumber() == 114))
                ++count;
        return count;
    };
    pumpUntil ([&] { return chordsSeen() >= 20; }, 10000);
    c.arr.setPlaying (false);

    int chords = 0;
    for (const auto& r : device.received())
    {
        if (! r.message.isController())
            continue;
        const auto number = r.message.getControllerNumber();
        const auto value = r.message.getControllerValue();
        if (number == 113 || number == 114)
        {
            ++chords;
            EXPECT_EQ (roots.count (value), 1u) << "root " << value;
        }
        if (number == 112 || number == 115)
            EXPECT_EQ (value, 0) << "major only";
    }
    EXPECT_GE (chords, 20) << "the follow kept sending";
    EXPECT_EQ (c.meterBox.getText(), "3/4");
    EXPECT_EQ (beatsPerBar(), 3);
    c.link.close();
    component.reset();
}

} // namespace
} // namespace plexa::test
