/*
 * Calls each sender of a DeviceLink and compares what reaches the far end of a virtual port with
 * the expected bytes. A table pairs one call with its complete messages, and a single loop runs it
 * over one open link, emptying the device's record between cases. Two further tests follow a link
 * from open to close: one checks that the hello comes first and the bye last, the other reads the
 * sender's activity slot while each message is being delivered.
 */
#include "tests/device/LinkTestSupport.h"

#include "tracing/ActivitySlot.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
// One call and the messages it must cause, in order of arrival. The send function gets the link as
// an argument, so the table can be built before a link exists.
struct OutgoingCase
{
    const char* what;
    std::function<void (DeviceLink&)> send;
    std::vector<Bytes> wire;
};

// Worked values: tempo travels as BPM minus 40, so 120 gives 80, and the result is held to 0..127.
// A style id is split into two 7-bit halves, high one first: 300 = 2 * 128 + 44 gives 0x02 0x2C.
// 16384 needs a fifteenth bit, so both halves come out 0. Chord values are masked instead of
// clamped: 130 & 127 = 2.
const std::vector<OutgoingCase> outgoingCases {
    { "chord now: type first, root second", [] (DeviceLink& l) { l.sendChordNow (4, 6); },
      { { 0xB0, 115, 6 }, { 0xB0, 114, 4 } } },
    { "chord for the next beat", [] (DeviceLink& l) { l.sendChordNextBeat (7, 1); },
      { { 0xB0, 112, 1 }, { 0xB0, 113, 7 } } },
    { "values keep their low 7 bits", [] (DeviceLink& l) { l.sendChordNow (130, 129); },
      { { 0xB0, 115, 1 }, { 0xB0, 114, 2 } } },
    { "chord reset", [] (DeviceLink& l) { l.sendChordReset(); }, { { 0xB0, 114, 127 } } },
    { "play", [] (DeviceLink& l) { l.sendPlay (true); }, { { 0xB0, 116, 127 } } },
    { "stop", [] (DeviceLink& l) { l.sendPlay (false); }, { { 0xB0, 116, 0 } } },
    { "tempo 120", [] (DeviceLink& l) { l.sendTempo (120); }, { { 0xB0, 119, 80 } } },
    { "tempo 40", [] (DeviceLink& l) { l.sendTempo (40); }, { { 0xB0, 119, 0 } } },
    { "tempo 30 clamps to 0", [] (DeviceLink& l) { l.sendTempo (30); }, { { 0xB0, 119, 0 } } },
    { "tempo 167", [] (DeviceLink& l) { l.sendTempo (167); }, { { 0xB0, 119, 127 } } },
    { "tempo 200 clamps to 127", [] (DeviceLink& l) { l.sendTempo (200); }, { { 0xB0, 119, 127 } } },
    { "song step back", [] (DeviceLink& l) { l.sendSongStep (-1); }, { { 0xB0, 111, 2 } } },
    { "song step 0 is forward", [] (DeviceLink& l) { l.sendSongStep (0); }, { { 0xB0, 111, 1 } } },
    { "song step forward", [] (DeviceLink& l) { l.sendSongStep (3); }, { { 0xB0, 111, 1 } } },
    { "style list request", [] (DeviceLink& l) { l.requestStyleList(); }, { { 0xF0, 0x7D, 0x01, 0xF7 } } },
    { "state request", [] (DeviceLink& l) { l.requestState(); }, { { 0xF0, 0x7D, 0x05, 0xF7 } } },
    { "style 300", [] (DeviceLink& l) { l.sendStyleSelect (300); }, { { 0xF0, 0x7D, 0x04, 0x02, 0x2C, 0xF7 } } },
    { "style 16383", [] (DeviceLink& l) { l.sendStyleSelect (16383); }, { { 0xF0, 0x7D, 0x04, 0x7F, 0x7F, 0xF7 } } },
    { "style 16384 loses its upper bits", [] (DeviceLink& l) { l.sendStyleSelect (16384); }, { { 0xF0, 0x7D, 0x04, 0x00, 0x00, 0xF7 } } },
    { "section Ending 3 at the section's end", [] (DeviceLink& l) { l.sendSection (3, 2, 2); },
      { { 0xF0, 0x7D, 0x07, 0x03, 0x02, 0x02, 0xF7 } } },
    { "armed Main B at the bar's end", [] (DeviceLink& l) { l.sendArmSection (1, 1, 0); },
      { { 0xF0, 0x7D, 0x07, 0x01, 0x01, 0x00, 0xF7 } } },
    { "section at once", [] (DeviceLink& l) { l.sendSection (0, 0, 1); }, { { 0xF0, 0x7D, 0x07, 0x00, 0x00, 0x01, 0xF7 } } },
    { "fill 1 leads to Main B", [] (DeviceLink& l) { l.sendFillTarget (0, 1); }, { { 0xF0, 0x7D, 0x08, 0x00, 0x01, 0xF7 } } },
    { "SD listing request", [] (DeviceLink& l) { l.sendSysEx ({ 0x0C }); }, { { 0xF0, 0x7D, 0x0C, 0xF7 } } },
    { "SysEx data bytes keep 7 bits so the frame stays whole", [] (DeviceLink& l) { l.sendSysEx ({ 0x0C, 0xF7, 0x80 }); },
      { { 0xF0, 0x7D, 0x0C, 0x77, 0x00, 0xF7 } } },
};

TEST (OutgoingMessages, EverySenderPutsItsExactBytesOnTheWire)
{
    ConnectedLink connected;
    ASSERT_TRUE (connected.waitForHello());

    for (const auto& c : outgoingCases)
    {
        SCOPED_TRACE (c.what);
        // Without this, the messages of the case before would satisfy the wait below at once.
        connected.device.clearReceived();
        c.send (connected.link);
        ASSERT_TRUE (connected.device.waitForReceived (atLeast (c.wire.size())));
        juce::Thread::sleep (5); // nothing more follows
        EXPECT_EQ (bytesOf (connected.device.received()), c.wire);
    }
}

// Uses waitForReceived() directly, because waitForHello() would erase the greeting that is
// compared here.
TEST (OutgoingMessages, OpenGreetsAndCloseSaysByeAsTheLastMessage)
{
    ConnectedLink connected;
    ASSERT_TRUE (connected.device.waitForReceived (atLeast (1)));
    EXPECT_EQ (bytesOf (connected.device.received().front().message), hello);

    connected.link.sendPlay (false);
    connected.link.close();
    const auto wire = bytesOf (connected.device.received());
    // Hello, stop and bye. The record is read without a wait, so close() must have delivered what
    // was queued, and then the bye, before it returns.
    ASSERT_EQ (wire.size(), 3u);
    EXPECT_EQ (wire.back(), bye);
    EXPECT_EQ (connected.device.byeCount(), 1);
}

TEST (OutgoingMessages, TheSenderMarksEachSendInItsActivitySlot)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    auto pair = ports->addPortPair ("Probe");
    std::mutex mutex;
    std::vector<std::string> namesDuringSend;
    pair->setReceiver ([&] (const juce::MidiMessage&)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Runs during delivery, so it sees the name the slot holds while the send call is still in
        // progress; after the call it could have changed.
        namesDuringSend.emplace_back (senderActivity.name.load());
    });

    DeviceLink link (ports);
    ASSERT_TRUE (link.open (pair->getOutputInfo()));
    link.sendPlay (true);
    link.close();
    // The lambda refers to the mutex and the vector, which are destroyed before pair, so it is
    // removed while they still exist.
    pair->setReceiver (nullptr);

    EXPECT_EQ (namesDuringSend, (std::vector<std::string> { "sendMessageNow(SysEx)", "sendMessageNow", "sendMessageNow(SysEx)" }));
}
} // namespace
} // namespace plexa::test
