/*
 * Hands controller messages straight to a link that is never opened, on the test's own thread, and
 * watches which ones reach the callbacks. The clock is a plain number set before each message, so
 * the 30 ms limit can be tested to a tenth of a millisecond without waiting. Besides the
 * callbacks, the tests compare duplicateCount and the entries that accepted and dropped messages
 * leave in timingLog.
 */
#include "tests/device/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace plexa::test
{
namespace
{
// One incoming message. The time is an offset from the clock's start at 1000 ms, and accepted says
// whether a callback must follow.
struct Arrival
{
    double atMs;
    int controller;
    int value;
    bool accepted;
};

struct FilterCase
{
    const char* what;
    std::vector<Arrival> arrivals;
};

// The first case fixes the reference point: at 40 ms the repeat passes because 40 - 0 is over 30.
// Had the drop at 20 ms moved the reference, 40 - 20 would be too short. The limit itself passes:
// 29.9 is dropped, 30 is not. In the third case 1 passes again at 6 ms because the last accepted
// value was 2.
const std::vector<FilterCase> filterCases {
    { "a repeat within 30 ms of the accepted one is dropped, measured from the accepted one",
      { { 0, 121, 3, true }, { 20, 121, 3, false }, { 40, 121, 3, true } } },
    { "a stream of repeats stays filtered until 30 ms after the last accepted",
      { { 0, 121, 3, true }, { 10, 121, 3, false }, { 20, 121, 3, false }, { 29.9, 121, 3, false }, { 30, 121, 3, true } } },
    { "different values pass at once", { { 0, 121, 1, true }, { 5, 121, 2, true }, { 6, 121, 1, true } } },
    { "each controller has its own reference", { { 0, 120, 3, true }, { 0, 121, 3, true }, { 0, 122, 3, true }, { 1, 120, 3, false } } },
    { "the first message of each controller is accepted", { { 0, 120, 0, true }, { 0, 122, 0, true } } },
    { "pedal presses are never filtered", { { 0, 123, 1, true }, { 0, 123, 1, true }, { 10, 123, 2, true } } },
};

TEST (RepeatFilter, DropsRepeatedSyncMessagesWithin30ms)
{
    for (const auto& c : filterCases)
    {
        SCOPED_TRACE (c.what);
        ManualClockLink link (std::make_shared<VirtualMidiPorts>());
        std::vector<std::pair<int, int>> passed;
        link.onBar = [&] (int v) { passed.emplace_back (120, v); };
        link.onBeat = [&] (int v) { passed.emplace_back (121, v); };
        link.onSection = [&] (int v) { passed.emplace_back (122, v); };
        // The pedal's value is left out on purpose: 0 is recorded here and expected below, so
        // these cases check only that the callback ran.
        link.onPedal = [&] (int) { passed.emplace_back (123, 0); };

        std::vector<std::pair<int, int>> expected;
        int drops = 0;
        for (const auto& a : c.arrivals)
        {
            link.now = 1000.0 + a.atMs;
            link.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, a.controller, a.value));
            if (a.accepted)
                expected.emplace_back (a.controller, a.controller == 123 ? 0 : a.value);
            else
                ++drops;
        }
        EXPECT_EQ (passed, expected);
        EXPECT_EQ (link.duplicateCount, drops);
    }
}

// The clock stands still, so the first of the 2002 beats is accepted and the other 2001 are
// dropped. Drops 1, 1001 and 2001 leave an 'F' entry whose value is the count so far.
TEST (RepeatFilter, LogsTheFirstAndEveryThousandthDrop)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    const auto beat = juce::MidiMessage::controllerEvent (1, 121, 2);
    for (int i = 0; i < 2002; ++i)
        link.handleIncomingMidiMessage (nullptr, beat);

    EXPECT_EQ (link.duplicateCount, 2001);
    std::vector<std::pair<char, int>> entries;
    for (const auto& e : link.timingLog)
        entries.emplace_back (e.code, e.value);
    EXPECT_EQ (entries, (std::vector<std::pair<char, int>> { { 'B', 2 }, { 'F', 1 }, { 'F', 1001 }, { 'F', 2001 } }));
}

// The logged drops are 2147483001, 2147484001 and 2147485001. Only the first fits an int, whose
// largest value is 2147483647; the counter itself has to go on in 64 bits without wrapping.
TEST (RepeatFilter, KeepsCountingAndLoggingPastTheIntRange)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    constexpr std::int64_t start = 2147483000; // the next drop, 2147483001, is logged
    link.duplicateCount = start;
    const auto beat = juce::MidiMessage::controllerEvent (1, 121, 2);
    for (int i = 0; i < 2002; ++i)
        link.handleIncomingMidiMessage (nullptr, beat);

    EXPECT_EQ (link.duplicateCount, start + 2001);
    std::vector<std::pair<char, int>> entries;
    for (const auto& e : link.timingLog)
        entries.emplace_back (e.code, e.value);
    // The log's value is an int: past its range it shows the largest one.
    constexpr int largest = std::numeric_limits<int>::max();
    EXPECT_EQ (entries, (std::vector<std::pair<char, int>> { { 'B', 2 }, { 'F', 2147483001 }, { 'F', largest }, { 'F', largest } }));
}

// Each callback notes the size of the log. An entry written after its callback would make the
// sizes start at 0 instead of 1.
TEST (RepeatFilter, AcceptedSyncAndPedalMessagesAreLoggedBeforeTheirCallback)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    std::vector<std::size_t> logSizeInCallback;
    const auto note = [&] (int) { logSizeInCallback.push_back (link.timingLog.size()); };
    link.onBar = note;
    link.onBeat = note;
    link.onSection = note;
    link.onPedal = note;
    for (int controller : { 122, 120, 121, 123 })
        link.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, controller, 2));

    EXPECT_EQ (logSizeInCallback, (std::vector<std::size_t> { 1, 2, 3, 4 }));
    std::string codes;
    for (const auto& e : link.timingLog)
        codes += e.code;
    EXPECT_EQ (codes, "SMBE");
}
} // namespace
} // namespace plexa::test
