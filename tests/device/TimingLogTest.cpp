/*
 * Checks the text that dumpLog() makes of the timing log, character by character. Most tests write
 * entries through logAt() at times chosen by hand; the last one lets the chord senders of a
 * connected link write them. Times in the dump count from the oldest entry still kept, and beats
 * and next-beat chords also show their distance from the last beat. The expected labels are
 * Turkish.
 */
#include "tests/device/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
// The clock is set first, because logEvent() takes no time and the entry is stamped from the
// link's clock.
void logAt (ManualClockLink& link, double atMs, char code, int value)
{
    link.now = atMs;
    link.logEvent (code, value);
}

TEST (TimingLog, AnEmptyLogDumpsAsAnEmptyText)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    EXPECT_EQ (link.dumpLog(), juce::String());
}

// The first entry, at 5000, is the zero point, so 5012.34 prints as 12.3. Bars are stored from 0
// and shown from 1, while beats appear as stored. A section is split into value / 8 and value % 8:
// 26 gives kind 3, index 2. The chord at 6012.56 comes 12.56 ms after the beat at 6000, printed as
// 12.6.
TEST (TimingLog, DumpsEveryKindOfEventInItsExactForm)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    logAt (link, 5000.0, 'M', 0);
    logAt (link, 5000.0, 'S', 9);
    logAt (link, 5012.34, 'P', 5); // before any beat: no interval
    logAt (link, 5500.0, 'B', 1);  // the first beat: no interval
    logAt (link, 6000.0, 'B', 2);
    logAt (link, 6012.56, 'P', 7);
    logAt (link, 6013.0, 'N', 11);
    logAt (link, 6100.0, 'E', 2);
    logAt (link, 6100.0, 'E', 1);
    logAt (link, 6200.0, 'F', 1001);
    logAt (link, 6300.0, 'S', 26);

    EXPECT_EQ (link.dumpLog(),
               "      0.0  OLCU  1\n"
               "      0.0  BOLUM kind=1 idx=1\n"
               "     12.3    >> akor SONRAKI VURUSA root=5\n"
               "    500.0  VURUS 1\n"
               "   1000.0  VURUS 2  (+500.0 ms)\n"
               "   1012.6    >> akor SONRAKI VURUSA root=7  (son vurustan 12.6 ms sonra)\n"
               "   1013.0    >> akor HEMEN root=11\n"
               "   1100.0  PEDAL geri\n"
               "   1100.0  PEDAL ileri\n"
               "   1200.0  !! SENKRON SELI: 1001 tekrar CC atildi\n"
               "   1300.0  BOLUM kind=3 idx=2\n");
}

// 12345678.9 has ten characters, so that line grows by one instead of losing a digit.
TEST (TimingLog, TheTimeColumnIsNineWideAndNeverCut)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    logAt (link, 0.0, 'M', 0);
    logAt (link, 12345.67, 'M', 1);
    logAt (link, 1234567.8, 'M', 2);
    logAt (link, 12345678.9, 'M', 3);
    EXPECT_EQ (link.dumpLog(),
               "      0.0  OLCU  1\n"
               "  12345.7  OLCU  2\n"
               "1234567.8  OLCU  3\n"
               "12345678.9  OLCU  4\n");
}

// Entry 4001 pushes out the first, with time 100 and value 0. The zero point moves to 101, so the
// last entry, at 4100, prints as 3999.0.
TEST (TimingLog, Keeps4000EntriesAndTimesThemFromTheOldestKept)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    for (int i = 0; i < 4001; ++i)
        logAt (link, 100.0 + i, 'M', i);

    EXPECT_EQ (link.timingLog.size(), 4000u);
    const auto lines = juce::StringArray::fromLines (link.dumpLog().trimEnd());
    ASSERT_EQ (lines.size(), 4000);
    EXPECT_EQ (lines[0], "      0.0  OLCU  2");
    EXPECT_EQ (lines[3999], "   3999.0  OLCU  4001");
}

// The beat at 900 shows no interval although one was logged at 600, so clearing has to forget the
// last beat as well as the entries.
TEST (TimingLog, AfterAClearTheDumpStartsAfreshWithoutABeatInterval)
{
    ManualClockLink link (std::make_shared<VirtualMidiPorts>());
    logAt (link, 100.0, 'B', 1);
    logAt (link, 600.0, 'B', 2);
    link.clearLog();
    EXPECT_EQ (link.dumpLog(), juce::String());
    logAt (link, 900.0, 'B', 3);
    logAt (link, 901.0, 'P', 4);
    EXPECT_EQ (link.dumpLog(),
               "      0.0  VURUS 3\n"
               "      1.0    >> akor SONRAKI VURUSA root=4  (son vurustan 1.0 ms sonra)\n");
}

TEST (TimingLog, ChordSendersLogWhatTheyQueue)
{
    ConnectedLink connected;
    ASSERT_TRUE (connected.waitForHello());
    connected.link.sendChordNow (9, 1);
    connected.link.sendChordNextBeat (2, 0);
    // Exactly two entries: opening the link and its hello add none. The value logged is the
    // chord's root, not its type.
    ASSERT_EQ (connected.link.timingLog.size(), 2u);
    EXPECT_EQ (connected.link.timingLog[0].code, 'N');
    EXPECT_EQ (connected.link.timingLog[0].value, 9);
    EXPECT_EQ (connected.link.timingLog[1].code, 'P');
    EXPECT_EQ (connected.link.timingLog[1].value, 2);
}
} // namespace
} // namespace plexa::test
