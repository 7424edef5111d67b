// A device that misbehaves must leave the window working: it floods state
// reports or style lists, or sends a style name far longer than any row.

#include "tests/app/WindowTestSupport.h"

#include "device/Protocol.h"

#include <thread>

namespace plexa::test
{
namespace
{

using BadDeviceInput = WindowWithDevice;

// The data comes in by value, so putting the two leading bytes in front changes only this copy.
// The F0 and F7 that frame a SysEx message are not in the data, because createSysExMessage adds
// them.
juce::MidiMessage reply (std::uint8_t command, std::vector<std::uint8_t> data)
{
    data.insert (data.begin(), { 0x7D, command });
    return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
}

// The message loop still answers while the device floods: a posted call runs,
// the heartbeat moves on and a click still works.
void expectResponsive (PlexaComponent& c)
{
    // Read before anything is pumped, so the wait below ends only on a heartbeat made after this
    // point.
    const auto heartbeat = c.hangWatch.lastHeartbeatMs.load();
    runPosted();
    EXPECT_TRUE (pumpUntil ([&] { return c.hangWatch.lastHeartbeatMs.load() > heartbeat; }, 10000));
    click (c.songNextButton);
    EXPECT_EQ (lastLogText (c), utf8 ("Cihaz şarkısı: sonraki akor"));
}

TEST_F (BadDeviceInput, AFloodOfStateReportsLeavesTheWindowWorkingWithTheLastReport)
{
    auto& c = makeWithDevice();
    connectToDevice (c);
    runPosted();

    std::thread flooder ([this] {
        // The tempo climbs from 60 to 199, so the last report differs from all earlier ones and
        // the label shows whether it was the one that stayed.
        for (int tempo = 60; tempo < 200; ++tempo)
            device->flood (reply (protocol::cmdStateReport, { 0, 1, 2, (std::uint8_t) (tempo - protocol::tempoOffset), 4, 0, 4, 4 }), 50);
    });
    // The window handles messages for a second while the other thread is sending, so the two
    // overlap instead of running one after the other.
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 1000)
        pumpFor (20);
    // The thread uses the fixture's device, and destroying a std::thread that was not joined ends
    // the whole process.
    flooder.join();
    expectResponsive (c);

    // Reports may still be waiting when the sender has finished, hence the long limit.
    ASSERT_TRUE (pumpUntil ([&c] { return c.tempoLabel.getText() == "199 BPM"; }, 20000));
    EXPECT_TRUE (c.sectionButtons[5]->getToggleState());
}

TEST_F (BadDeviceInput, AFloodOfStyleListsLeavesTheWindowWorkingWithAWholeList)
{
    auto& c = makeWithDevice();
    connectToDevice (c);
    runPosted();

    std::thread flooder ([this] {
        // Each round sends a whole list of two items and its end mark. The low id byte follows the
        // round, so one list can be told from the next.
        for (int i = 0; i < 2000; ++i)
        {
            device->sendSysEx ({ 0x7D, protocol::cmdStyleItem, 0, (std::uint8_t) (i % 128), 'R', 'o', 'c', 'k' });
            device->sendSysEx ({ 0x7D, protocol::cmdStyleItem, 1, (std::uint8_t) (i % 128), 'P', 'o', 'p' });
            device->sendSysEx ({ 0x7D, protocol::cmdStyleListEnd });
        }
    });
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 1000)
        pumpFor (20);
    flooder.join();
    expectResponsive (c);

    // The last round has 1999 % 128 = 79, and the leading 1 of the second item counts 128, so the
    // id is 207. Two entries show that the lists did not pile up.
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2 && c.styles[1].id == (128 | (1999 % 128)); }, 20000));
    EXPECT_EQ (c.styleCountLabel.getText(), "2");
    EXPECT_EQ (c.getNumRows(), 2);
}

TEST_F (BadDeviceInput, AStyleNameOfTenThousandCharactersIsListedPaintedAndSelected)
{
    auto& c = makeWithDevice();
    // Four letters repeated 2500 times give the 10000 characters checked below.
    const auto name = juce::String::repeatedString ("Uzun", 2500);
    device->setStyles ({ { 9, name }, { 10, "Kisa" } });
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2; }));
    EXPECT_EQ (c.styles[0].name.length(), 10000);

    // Painted as a real paint does, through the list's own rows.
    const auto image = c.styleList.createComponentSnapshot (c.styleList.getLocalBounds(), false);
    EXPECT_GT (image.getWidth(), 0);

    // Cleared first, so that the 9 expected below can come only from the click.
    c.selectedStyleId = -1;
    c.listBoxItemClicked (0, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                               0.0f, 0.0f, 0.0f, &c.styleList, &c.styleList, juce::Time::getCurrentTime(),
                                               {}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (c.selectedStyleId, 9);
    EXPECT_EQ (c.songStyleEditor.getText(), name);
    EXPECT_TRUE (pumpUntil ([this] { return device->getStyleId() == 9; }));
    expectResponsive (c);
}

} // namespace
} // namespace plexa::test
