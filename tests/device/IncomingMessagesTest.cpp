/*
 * Checks how raw device messages become decoded callbacks, on which thread and in what order. Most
 * table and decoding tests hand bytes straight to handleIncomingMidiMessage on a link that is not
 * open; the others send them through a simulated device and its input thread. Bar, beat, section
 * and pedal callbacks run inside the handler, whereas style lists, states and SD lines are posted
 * to the message thread and arrive only while the test pumps. CallbackRecorder turns both kinds
 * into lines of text that can be compared with an expected list.
 */
#include "tests/device/LinkTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tracing/ActivitySlot.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
// Every callback of a link, written down as one line each.
// Declare it before a connected link, so that it outlives the link's input thread.
struct CallbackRecorder
{
    CallbackRecorder() = default;
    explicit CallbackRecorder (DeviceLink& link) { attach (link); }

    void attach (DeviceLink& link)
    {
        link.onBar = [this] (int v) { add ("bar " + juce::String (v)); };
        link.onBeat = [this] (int v) { add ("beat " + juce::String (v)); };
        link.onSection = [this] (int v) { add ("section " + juce::String (v)); };
        link.onPedal = [this] (int v) { add ("pedal " + juce::String (v)); };
        link.onStyleList = [this] (const std::vector<StyleItem>& list)
        {
            juce::StringArray items;
            for (const auto& item : list)
                items.add (juce::String (item.id) + ":" + item.name);
            add ("styles [" + items.joinIntoString (",") + "]");
        };
        link.onState = [this] (const DeviceState& s)
        {
            add (juce::String::formatted ("state playing=%d kind=%d var=%d tempo=%d root=%d type=%d meter=%d/%d",
                                          s.playing ? 1 : 0, s.sectionKind, s.sectionVariation, s.tempo,
                                          s.chordRoot, s.chordType, s.meterNumerator, s.meterDenominator));
        };
        link.onSdText = [this] (const juce::String& text) { add ("sd '" + text + "'"); };
    }

    // Called from the input thread as well as the message thread. The line and its thread flag are
    // added under one lock, so the two lists stay the same length and index i means the same
    // callback in both.
    void add (const juce::String& line)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        lines.add (line);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    juce::StringArray snapshot() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return lines;
    }

    // Pumps the message loop while it waits, because posted replies could not arrive otherwise. It
    // stops at `count` or more, so surplus callbacks have to be caught by comparing the whole
    // snapshot.
    bool waitForCount (int count, int timeoutMs = 5000) const
    {
        return pumpUntil ([this, count] { return snapshot().size() >= count; }, timeoutMs);
    }

    mutable std::mutex mutex;
    juce::StringArray lines;
    std::vector<bool> onMessageThread;
};

// The messages in `wire` go to one link in order, and `callbacks` is the complete list of lines
// they must produce; an empty list means that nothing may be called.
struct IncomingCase
{
    const char* what;
    std::vector<Bytes> wire;
    juce::StringArray callbacks;
};

// Frames a body and optional text as one SysEx: { 0x7D, 0x02, 0x00, 0x05 } with "Pop" becomes F0
// 7D 02 00 05 50 6F 70 F7. The text is a std::string so that it can carry a NUL byte.
Bytes sysEx (std::initializer_list<std::uint8_t> body, const std::string& text = {})
{
    Bytes bytes { 0xF0 };
    for (auto byte : body)
        bytes.push_back (byte);
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0xF7);
    return bytes;
}

// Worked values: a style id joins two 7-bit halves, so 02 2C is 2 * 128 + 44 = 300, and 81 82
// loses its high bits to give 128 + 2 = 130. Tempo is the byte plus 40, so 0, 80 and 127 give 40,
// 120 and 167. State needs six bytes after 7D 06; the meter needs two more, and a single extra
// byte leaves it 0/0. Style names are trimmed, SD text is not. The SD case passes its length of 12
// because a plain literal would end at the NUL.
const std::vector<IncomingCase> incomingCases {
    { "bar", { { 0xB0, 120, 3 } }, { "bar 3" } },
    { "beat on channel 16", { { 0xBF, 121, 1 } }, { "beat 1" } },
    { "section Ending 3", { { 0xB0, 122, 26 } }, { "section 26" } },
    { "pedal back", { { 0xB0, 123, 2 } }, { "pedal -1" } },
    { "pedal forward for any other value", { { 0xB0, 123, 1 }, { 0xB0, 123, 3 }, { 0xB0, 123, 127 } },
      { "pedal 1", "pedal 1", "pedal 1" } },
    { "other controllers and notes are ignored", { { 0xB0, 119, 5 }, { 0xB0, 124, 5 }, { 0x90, 60, 100 }, { 0xC0, 5 }, { 0xF8 } }, {} },
    { "a style list", { sysEx ({ 0x7D, 0x02, 0x02, 0x2C }, "  Rock  "), sysEx ({ 0x7D, 0x02, 0x00, 0x05 }, "Pop"),
                        sysEx ({ 0x7D, 0x03 }) },
      { "styles [300:Rock,5:Pop]" } },
    { "a style with exactly four bytes has no name", { sysEx ({ 0x7D, 0x02, 0x7F, 0x7F }), sysEx ({ 0x7D, 0x03 }) },
      { "styles [16383:]" } },
    { "style id bytes keep 7 bits", { sysEx ({ 0x7D, 0x02, 0x81, 0x82 }, "X"), sysEx ({ 0x7D, 0x03 }) }, { "styles [130:X]" } },
    { "a short style item is dropped", { sysEx ({ 0x7D, 0x02, 0x01 }), sysEx ({ 0x7D, 0x03 }) }, { "styles []" } },
    { "an end without items, twice", { sysEx ({ 0x7D, 0x03 }), sysEx ({ 0x7D, 0x03, 0x55 }) }, { "styles []", "styles []" } },
    { "state without meter", { sysEx ({ 0x7D, 0x06, 0x01, 0x01, 0x02, 80, 4, 6 }) },
      { "state playing=1 kind=1 var=2 tempo=120 root=4 type=6 meter=0/0" } },
    { "state with nine bytes has no meter", { sysEx ({ 0x7D, 0x06, 0x00, 0x03, 0x00, 0, 127, 0, 3 }) },
      { "state playing=0 kind=3 var=0 tempo=40 root=127 type=0 meter=0/0" } },
    { "state with meter and trailing bytes", { sysEx ({ 0x7D, 0x06, 0x05, 0x00, 0x01, 127, 11, 15, 6, 8, 0x33 }) },
      { "state playing=1 kind=0 var=1 tempo=167 root=11 type=15 meter=6/8" } },
    { "a short state is dropped", { sysEx ({ 0x7D, 0x06, 0x01, 0x01, 0x02, 80, 4 }) }, {} },
    { "SD lines keep their blanks, lose NUL bytes, then the end", { sysEx ({ 0x7D, 0x0D }, std::string ("  /ritim\0ler", 12)),
                                                                   sysEx ({ 0x7D, 0x0D }), sysEx ({ 0x7D, 0x0E, 0x01 }) },
      { "sd '  /ritimler'", "sd ''", "sd ''" } },
    { "foreign, unknown and empty SysEx are ignored", { sysEx ({ 0x7E, 0x03 }), sysEx ({ 0x7D, 0x09, 0x01 }), sysEx ({ 0x7D }),
                                                         sysEx ({}), sysEx ({ 0x7D, 0x0F, 0x01 }), sysEx ({ 0x43, 0x06, 1, 1, 1, 1, 1, 1 }) },
      {} },
};

TEST (IncomingMessages, EveryDeviceMessageReachesItsCallbackDecoded)
{
    for (const auto& c : incomingCases)
    {
        SCOPED_TRACE (c.what);
        // A fresh link for each case keeps stored style items and the memory of recent sync
        // messages from leaking into the next one. It is not opened, so no input thread can
        // outlive the recorder declared after it.
        DeviceLink link (std::make_shared<VirtualMidiPorts>());
        CallbackRecorder recorder (link);
        for (const auto& bytes : c.wire)
            link.handleIncomingMidiMessage (nullptr, messageOf (bytes));
        // The result is ignored on purpose: after a timeout the comparison below shows which lines
        // are missing.
        recorder.waitForCount (c.callbacks.size(), 2000);
        // Gives callbacks that should not happen time to arrive, which matters most for the cases
        // that expect none.
        pumpFor (10);
        EXPECT_EQ (recorder.snapshot(), c.callbacks);
    }
}

TEST (IncomingMessages, AStyleItemNameTakesEachByteAsOneCharacter)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    std::vector<StyleItem> received;
    link.onStyleList = [&] (const std::vector<StyleItem>& list) { received = list; };
    link.handleIncomingMidiMessage (nullptr, messageOf (sysEx ({ 0x7D, 0x02, 0x00, 0x01, 0xC7, 'a', 0x00, 'z' })));
    link.handleIncomingMidiMessage (nullptr, messageOf (sysEx ({ 0x7D, 0x03 })));
    ASSERT_TRUE (pumpUntil ([&] { return ! received.empty(); }));
    // Byte C7 becomes the character U+00C7, which is C3 87 in UTF-8, and the NUL between the
    // letters is dropped. The literal is split because 'a' is a hex digit and would be read as
    // part of the \x87 escape.
    EXPECT_EQ (received.front().name, juce::String::fromUTF8 ("\xc3\x87" "az"));
}

TEST (IncomingMessages, RepliesArriveOnTheMessageThreadInTheOrderSent)
{
    CallbackRecorder recorder;
    ConnectedLink connected;
    recorder.attach (connected.link);
    ASSERT_TRUE (connected.waitForHello());

    auto& device = connected.device;
    juce::StringArray expected;
    for (int i = 0; i < 40; ++i)
    {
        device.sendReply (0x0D, { (std::uint8_t) ('A' + i % 26) });
        expected.add ("sd '" + juce::String::charToString ((juce::juce_wchar) ('A' + i % 26)) + "'");
        // True for i = 5, 15, 25 and 35. Each adds a state and a style list, so with the 40 lines
        // and the closing empty one, 40 + 4 * 2 + 1 = 49 callbacks are expected. The style item
        // itself adds no line.
        if (i % 10 == 5)
        {
            device.sendReply (0x06, { 1, 1, (std::uint8_t) i, 80, 0, 0 });
            expected.add ("state playing=1 kind=1 var=" + juce::String (i) + " tempo=120 root=0 type=0 meter=0/0");
            device.sendReply (0x02, { 0, (std::uint8_t) i, 'S' });
            device.sendReply (0x03, {});
            expected.add ("styles [" + juce::String (i) + ":S]");
        }
    }
    device.sendReply (0x0E, {});
    expected.add ("sd ''");

    ASSERT_TRUE (recorder.waitForCount (expected.size()));
    EXPECT_EQ (recorder.snapshot(), expected);
    for (bool onMessageThread : recorder.onMessageThread)
        EXPECT_TRUE (onMessageThread);
}

TEST (IncomingMessages, SyncAndPedalCallbacksRunOnTheMidiInputThreadInsideItsScope)
{
    std::mutex mutex;
    std::vector<bool> onMessageThread;
    std::vector<std::string> slotNames;
    ConnectedLink connected;
    ASSERT_TRUE (connected.waitForHello());
    const auto record = [&] (int)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        // Read while handleIncomingMidiMessage is still running, and copied into a string, so the
        // check sees the slot as it was during the callback.
        slotNames.emplace_back (midiInActivity.name.load());
    };
    connected.link.onBeat = record;
    connected.link.onPedal = record;

    connected.device.sendMessage (juce::MidiMessage::controllerEvent (1, 121, 1));
    connected.device.sendMessage (juce::MidiMessage::controllerEvent (1, 123, 2));
    // Both lists are filled under the same lock, so once this one holds two entries the slot names
    // are complete too.
    ASSERT_TRUE (pumpUntil ([&] { const std::lock_guard<std::mutex> g (mutex); return onMessageThread.size() == 2; }));
    EXPECT_EQ (onMessageThread, (std::vector<bool> { false, false }));
    EXPECT_EQ (slotNames, (std::vector<std::string> { "handleIncomingMidiMessage", "handleIncomingMidiMessage" }));
}

TEST (IncomingMessages, ANewStyleRequestForgetsItemsReceivedBeforeIt)
{
    CallbackRecorder recorder;
    ConnectedLink connected;
    recorder.attach (connected.link);
    ASSERT_TRUE (connected.waitForHello());
    connected.device.sendReply (0x02, { 0, 9, 'O', 'l', 'd' });
    // The item is stored by the input thread, so the test waits until it is there. A request sent
    // earlier could overtake it, and the old item would then land in the new list.
    ASSERT_TRUE (pumpUntil ([&] { const juce::ScopedLock sl (connected.link.lock); return connected.link.pendingStyles.size() == 1; }));

    connected.device.setStyles ({ { 300, "Rock" } });
    connected.link.requestStyleList();
    ASSERT_TRUE (recorder.waitForCount (1));
    EXPECT_EQ (recorder.snapshot(), juce::StringArray ("styles [300:Rock]"));
}

TEST (IncomingMessages, RepliesPostedBeforeTheLinkIsDestroyedDoNothing)
{
    int calls = 0;
    {
        DeviceLink link (std::make_shared<VirtualMidiPorts>());
        link.onSdText = [&calls] (const juce::String&) { ++calls; };
        // Posts an empty SD line that cannot run yet, since nothing pumps before the link goes out
        // of scope. The counter lives outside the block so that it is still there when the loop
        // runs.
        link.handleIncomingMidiMessage (nullptr, messageOf (sysEx ({ 0x7D, 0x0E })));
    }
    pumpFor (50);
    EXPECT_EQ (calls, 0);
}
} // namespace
} // namespace plexa::test
