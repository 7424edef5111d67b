#include "tests/device/LinkTestSupport.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
Bytes longSysEx (Bytes head, std::size_t total, std::uint8_t fill)
{
    Bytes bytes (total, fill);
    bytes.front() = 0xF0;
    std::copy (head.begin(), head.end(), bytes.begin() + 1);
    bytes.back() = 0xF7;
    return bytes;
}

// Waits on the MIDI input thread's own progress: a bar message sent after the
// rest is handled after it, with no message loop running.
bool waitForMarkerBar (SimulatedDevice& device, std::atomic<int>& lastBar, int marker, int timeoutMs = 20000)
{
    device.sendMessage (juce::MidiMessage::controllerEvent (1, 120, marker));
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (lastBar.load() != marker)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

struct BadInput : public ::testing::Test
{
    void SetUp() override
    {
        connected.link.onBar = [this] (int v) { lastBar = v; };
        connected.link.onBeat = [this] (int v) { beats.fetch_add (1); lastBeat = v; };
        connected.link.onState = [this] (const DeviceState&) { ++states; };
        connected.link.onSdText = [this] (const juce::String&) { ++sdLines; };
        connected.link.onStyleList = [this] (const std::vector<StyleItem>& list) { lastListSize = (int) list.size(); };
        ASSERT_TRUE (connected.waitForHello());
    }

    // Declared before the link, so they outlive its input thread.
    std::atomic<int> lastBar { -1 };
    std::atomic<int> lastBeat { -1 };
    std::atomic<int> beats { 0 };
    int states = 0;
    int sdLines = 0;
    int lastListSize = -1;
    ConnectedLink connected;
};

TEST_F (BadInput, MalformedMessagesAreDroppedAndTheLinkGoesOn)
{
    const std::vector<Bytes> malformed {
        { 0xF0, 0xF7 },                         // empty SysEx
        { 0xF0 },                               // a lone start byte
        { 0xF0, 0x7D },                         // cut off before its end
        { 0xF0, 0x7D, 0x06, 0xF7 },             // short state
        { 0xF0, 0x7D, 0x02, 0x01, 0xF7 },       // short style item
        { 0xF0, 0x7D, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF7 }, // high-bit data bytes
        { 0xF0, 0x7D, 0x02, 0xFF, 0xFF, 0x80, 0xFE, 0xF7 },
        { 0xF0, 0x7D, 0x0D, 0x00, 0x00, 0xFF, 0xF7 },
        { 0xF0, 0x43, 0x10, 0x4C, 0xF7 },       // another maker's SysEx
        { 0xF0, 0x7D, 0x5A, 0x01, 0xF7 },       // unknown command
        longSysEx ({ 0x43, 0x10 }, 65536, 0x11),  // 64 KiB foreign
        longSysEx ({ 0x7D, 0x0D }, 65536, 'a'),   // 64 KiB SD line
        longSysEx ({ 0x7D, 0x02, 0x00, 0x01 }, 65536, 'b'), // 64 KiB style name
        { 0xB0, 121, 0xFF },                    // a controller with a high-bit value
        { 0xB0, 0xF9, 5 },
        { 0xB0 },                               // torn controllers
        { 0xB0, 121 },
        { 0x90, 60 },
    };
    for (const auto& bytes : malformed)
        connected.device.sendMessage (messageOf (bytes));
    connected.device.sendMessage (juce::MidiMessage::controllerEvent (1, 121, 7));
    connected.device.sendReply (0x03, {});

    ASSERT_TRUE (waitForMarkerBar (connected.device, lastBar, 5));
    EXPECT_EQ (beats.load(), 1);
    EXPECT_EQ (lastBeat.load(), 7);
    ASSERT_TRUE (pumpUntil ([this] { return lastListSize >= 0; }));
    pumpFor (20);
    EXPECT_EQ (lastListSize, 2); // the style item with high-bit bytes and the long one
    EXPECT_EQ (states, 1);
    EXPECT_EQ (sdLines, 2);
}

TEST_F (BadInput, AFloodOfRepeatedSyncMessagesIsCountedAndKeepsTheLogBounded)
{
    connected.device.flood (juce::MidiMessage::controllerEvent (1, 121, 3), 50000);
    ASSERT_TRUE (waitForMarkerBar (connected.device, lastBar, 9));

    // The flood takes far longer than 30 ms, so a few copies are accepted again.
    EXPECT_GE (beats.load(), 1);
    EXPECT_EQ (beats.load() + connected.link.duplicateCount, 50000);
    const juce::ScopedLock sl (connected.link.logLock);
    EXPECT_LE (connected.link.timingLog.size(), DeviceLink::timingLogCapacity);
}

TEST_F (BadInput, AStyleListThatNeverEndsStaysBounded)
{
    for (int i = 0; i < 20000; ++i)
        connected.device.sendReply (0x02, { (std::uint8_t) ((i >> 7) & 0x7F), (std::uint8_t) (i & 0x7F), 'x' });
    for (int i = 0; i < 40; ++i)
        connected.device.sendMessage (messageOf (longSysEx ({ 0x7D, 0x02, 0x00, 0x01 }, 65536, 'n')));
    ASSERT_TRUE (waitForMarkerBar (connected.device, lastBar, 2));
    {
        const juce::ScopedLock sl (connected.link.lock);
        EXPECT_EQ (connected.link.pendingStyles.size(), 16384u);
    }

    connected.device.sendReply (0x03, {});
    ASSERT_TRUE (pumpUntil ([this] { return lastListSize >= 0; }));
    EXPECT_EQ (lastListSize, 16384);
}

TEST_F (BadInput, RepliesFloodingAStalledMessageThreadAreBounded)
{
    // The message loop does not run while the flood arrives.
    for (int i = 0; i < 400; ++i)
        connected.device.sendMessage (messageOf (longSysEx ({ 0x7D, 0x0D }, 65536, 'q')));
    ASSERT_TRUE (waitForMarkerBar (connected.device, lastBar, 4));

    pumpFor (200);
    EXPECT_GT (sdLines, 0);
    EXPECT_LT (sdLines, 400);

    // Once the message thread has caught up, replies flow again.
    const int before = sdLines;
    connected.device.sendReply (0x0E, {});
    ASSERT_TRUE (pumpUntil ([&] { return sdLines == before + 1; }));
}
TEST_F (BadInput, RepliesWaitingForAStalledMessageThreadHoldNoMoreThanTheirBudget)
{
    pumpFor (50);
    const auto before = heapInUse();

    // Short SD lines: the cost of the queued call itself outweighs the text.
    const auto line = messageOf (longSysEx ({ 0x7D, 0x0D }, 104, 'q'));
    // In batches that fit the input's buffer, each handled before the next.
    for (int batch = 0; batch < 8; ++batch)
    {
        for (int i = 0; i < 10000; ++i)
            connected.device.sendMessage (line);
        ASSERT_TRUE (waitForMarkerBar (connected.device, lastBar, 10 + batch));
    }

    const auto held = (double) heapInUse() - (double) before;
    constexpr double budget = 8.0 * 1024 * 1024;
    EXPECT_LT (held, budget * 1.1); // the message queue's own array comes on top
    EXPECT_GT (held, budget * 0.5); // the flood did fill the budget

    pumpFor (200);
    EXPECT_GT (sdLines, 10000);
}
} // namespace
} // namespace plexa::test
