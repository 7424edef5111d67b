/*
 * Lets the simulated device play by itself and checks what a DeviceLink on the same virtual ports
 * makes of it. Commands go out through the link, or straight to the device where the link has no
 * matching sender or range; sync messages come back through the link's callbacks into a
 * SyncRecorder. Since the device runs in real time, the tests wait for a condition with a timeout
 * and compare order and lower time bounds, not exact moments. The last two tests cover the answers
 * to requests and the filtering of doubled sync messages.
 */
#include "tests/device/LinkTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
// The link's sync callbacks as "section 9", "bar 0", "beat 1", ... in arrival order.
// Declare it before the connected link, so that it outlives the link's input thread.
struct SyncRecorder
{
    // Turns three callbacks into one list of texts, so the order between sections, bars and beats
    // is kept as well.
    void attach (DeviceLink& link)
    {
        link.onSection = [this] (int v) { add ("section " + std::to_string (v)); };
        link.onBar = [this] (int v) { add ("bar " + std::to_string (v)); };
        link.onBeat = [this] (int v) { add ("beat " + std::to_string (v)); };
    }

    // Both vectors grow under one lock, so times[i] belongs to events[i].
    void add (std::string event)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        events.push_back (std::move (event));
        times.push_back (juce::Time::getMillisecondCounterHiRes());
    }

    // Returns a copy, which the caller can index while further events arrive.
    std::vector<std::string> snapshot() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return events;
    }

    // More than count events may be there on return, so callers compare only the first ones or
    // search for one.
    bool waitFor (std::size_t count, int timeoutMs = 10000) const
    {
        return pumpUntil ([&] { return snapshot().size() >= count; }, timeoutMs);
    }

    // Index of the first event equal to `event` at or after `from`, or -1.
    int find (const std::string& event, std::size_t from = 0) const
    {
        const auto all = snapshot();
        for (auto i = from; i < all.size(); ++i)
            if (all[i] == event)
                return (int) i;
        return -1;
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::string> events;
    std::vector<double> times;
};

// A section's number is kind * 8 + index: Main is kind 1, so index 1 gives 9. In 3/4 with two-bar
// sections, the section is announced again before the third bar.
TEST (SimulatedDevice, PlaysBarsBeatsAndItsSectionAtItsTempoAndMeter)
{
    SyncRecorder sync;
    ConnectedLink connected;
    sync.attach (connected.link);
    ASSERT_TRUE (connected.waitForHello());
    connected.device.setMeter (3, 4);
    connected.device.setSectionBars (2);
    connected.link.sendTempo (280); // clamped to 167 BPM
    connected.link.sendSection (SectionKind::Main, 1, 1);
    connected.link.sendPlay (true);

    ASSERT_TRUE (sync.waitFor (12));
    connected.link.sendPlay (false);
    // The stop travels through the link, so the test waits until the device has taken it before it
    // reads the record.
    ASSERT_TRUE (pumpUntil ([&] { return ! connected.device.isPlaying(); }));
    const auto events = sync.snapshot();
    EXPECT_EQ (std::vector<std::string> (events.begin(), events.begin() + 12),
               (std::vector<std::string> { "section 9", "bar 0", "beat 1", "beat 2", "beat 3",
                                           "bar 1", "beat 1", "beat 2", "beat 3",
                                           "section 9", "bar 2", "beat 1" })); // Main repeats after 2 bars
    EXPECT_EQ (connected.device.getTempo(), 167);

    // 167 BPM is a beat every 359 ms; a loaded machine only makes it later.
    const double firstToLastBeat = sync.times[11] - sync.times[2];
    // Events 2 and 11 are both a beat 1, two bars of three beats apart: 6 beats, about 2156 ms at
    // 167 BPM. The bound of 1800 ms leaves room for a late first beat.
    EXPECT_GT (firstToLastBeat, 6 * 300.0);

    // The first pause lets events still on their way arrive. The second is longer than one beat of
    // 359 ms, so a device that had not stopped would add to the count.
    pumpFor (600);
    const auto countAfterStop = sync.snapshot().size();
    pumpFor (600);
    EXPECT_EQ (sync.snapshot().size(), countAfterStop);
}

TEST (SimulatedDevice, SwitchesSectionsAtTheMomentTheModeSays)
{
    SyncRecorder sync;
    ConnectedLink connected;
    sync.attach (connected.link);
    ASSERT_TRUE (connected.waitForHello());
    auto& device = connected.device;
    // Set on the device itself, because the link's sendTempo() would clamp it to 167.
    device.setTempo (600); // 100 ms a beat
    device.setMeter (2, 4);
    device.setSectionBars (2);
    connected.link.sendSection (SectionKind::Main, 0, 1);
    connected.link.sendPlay (true);
    ASSERT_TRUE (sync.waitFor (4)); // section 8, bar 0, beat 1, beat 2

    // Mode 0: at the end of the bar.
    connected.link.sendArmSection (SectionKind::Main, 1, 0);
    ASSERT_TRUE (pumpUntil ([&] { return sync.find ("section 9") >= 0; }));
    const int atBar = sync.find ("section 9");
    ASSERT_TRUE (sync.waitFor ((std::size_t) atBar + 2));
    // The prefix test shows that a bar starts right after the section message, so the switch did
    // not fall inside a bar.
    EXPECT_EQ (sync.snapshot()[(std::size_t) atBar + 1].rfind ("bar ", 0), 0u);

    // Mode 2: at the end of the section, which lasts two bars.
    connected.link.sendFillTarget (0, 2);
    connected.link.sendArmSection (SectionKind::Fill, 0, 2);
    ASSERT_TRUE (pumpUntil ([&] { return device.getSection() == SectionId { SectionKind::Fill, 0 }; }));
    // The fill leads to its target Main C by itself.
    ASSERT_TRUE (pumpUntil ([&] { return sync.find ("section 10") >= 0; }));
    EXPECT_EQ (device.getSection(), (SectionId { SectionKind::Main, 2 }));

    // Mode 1: at once; an Ending then stops the device.
    connected.link.sendSection (SectionKind::Ending, 0, 1);
    ASSERT_TRUE (pumpUntil ([&] { return sync.find ("section 24") >= 0; }));
    // The Ending is announced when it starts, so the device must still be playing here and stop
    // only later.
    EXPECT_TRUE (device.isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { return ! device.isPlaying(); }));
}

TEST (SimulatedDevice, AnswersStateStyleAndSdRequests)
{
    std::vector<DeviceState> states;
    std::vector<StyleItem> styles;
    juce::StringArray sd;
    ConnectedLink connected;
    connected.link.onState = [&] (const DeviceState& s) { states.push_back (s); };
    connected.link.onStyleList = [&] (const std::vector<StyleItem>& list) { styles = list; };
    connected.link.onSdText = [&] (const juce::String& line) { sd.add (line); };
    ASSERT_TRUE (connected.waitForHello());

    auto& device = connected.device;
    device.setMeter (6, 8);
    device.setStyles ({ { 1, "Pop" }, { 300, " Rock Ballad " } });
    // The explicit length of 9 keeps the NUL inside the string; a plain literal would end at the
    // "a".
    device.setSdLines ({ "/STYLES", std::string ("  a\0b.sty", 9) });

    connected.link.sendTempo (90);
    connected.link.sendChordNow (4, 6);
    connected.link.sendStyleSelect (300);
    // Requested last, so that the one answer shows the tempo and the chord sent before it.
    connected.link.requestState();
    ASSERT_TRUE (pumpUntil ([&] { return states.size() == 1; }));
    EXPECT_EQ (states[0].tempo, 90);
    EXPECT_EQ (states[0].chordRoot, 4);
    EXPECT_EQ (states[0].chordType, 6);
    EXPECT_EQ (states[0].meterNumerator, 6);
    EXPECT_EQ (states[0].meterDenominator, 8);
    EXPECT_EQ (device.getStyleId(), 300);

    device.setReportsMeter (false);
    connected.link.requestState();
    ASSERT_TRUE (pumpUntil ([&] { return states.size() == 2; }));
    // A state that carries no meter is reported as 0/0, not as the 6/8 of the answer before.
    EXPECT_EQ (states[1].meterNumerator, 0);
    EXPECT_EQ (states[1].meterDenominator, 0);

    connected.link.requestStyleList();
    ASSERT_TRUE (pumpUntil ([&] { return styles.size() == 2; }));
    EXPECT_EQ (styles[1].id, 300);
    // Style names arrive trimmed. The SD lines below keep their leading spaces and lose only the
    // NUL, and an empty third line follows the two that were set.
    EXPECT_EQ (styles[1].name, "Rock Ballad");

    connected.link.sendSysEx ({ 0x0C });
    ASSERT_TRUE (pumpUntil ([&] { return sd.size() == 3; }));
    EXPECT_EQ (sd, juce::StringArray ("/STYLES", "  ab.sty", ""));
}

TEST (SimulatedDevice, RepeatedSyncMessagesReachThePlayerOnce)
{
    SyncRecorder sync;
    ConnectedLink connected;
    sync.attach (connected.link);
    ASSERT_TRUE (connected.waitForHello());
    connected.device.setRepeatSync (true);
    connected.device.setTempo (600);
    connected.link.sendPlay (true);
    ASSERT_TRUE (sync.waitFor (8));
    connected.link.close(); // duplicateCount belongs to the input thread until then

    const auto events = sync.snapshot();
    // Neighbours in normal play differ in kind or number, so two equal ones in a row would be a
    // repeat that got through.
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_NE (events[i], events[i - 1]) << i;
    // Eight events have arrived, but the repeat of the last one may not have come in before
    // close(), so only seven drops are certain.
    EXPECT_GE (connected.link.duplicateCount, 7);
}
} // namespace
} // namespace plexa::test
