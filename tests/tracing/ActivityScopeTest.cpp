/*
 * Checks that a scope swaps its name into a slot, puts the former name back when it ends, and
 * leaves the start time alone. The scope tests use a local slot, so they share nothing with each
 * other. The report tests go through the global slots that activityReport() reads, so they must
 * leave those slots as they found them.
 */
#include "tracing/ActivityReport.h"
#include "tracing/ActivityScope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace plexa
{
namespace
{
TEST (ActivityScope, NestedScopesRestoreTheOuterNameButKeepTheInnerStartTime)
{
    ActivitySlot slot;
    double innerStart = 0.0;
    {
        const ActivityScope outer (slot, "handleIncomingMidiMessage");
        EXPECT_STREQ (slot.name.load(), "handleIncomingMidiMessage");
        const double outerStart = slot.sinceMs.load();
        EXPECT_GT (outerStart, 0.0);
        {
            // Moves the counter on, so that the strict comparison of the two start times can hold.
            juce::Thread::sleep (2);
            const ActivityScope inner (slot, "onSyncBeat");
            EXPECT_STREQ (slot.name.load(), "onSyncBeat");
            innerStart = slot.sinceMs.load();
            EXPECT_GT (innerStart, outerStart);
        }
        EXPECT_STREQ (slot.name.load(), "handleIncomingMidiMessage");
        EXPECT_EQ (slot.sinceMs.load(), innerStart);
    }
    EXPECT_STREQ (slot.name.load(), "idle");
    EXPECT_EQ (slot.sinceMs.load(), innerStart);
}

TEST (ActivityScope, AnExceptionLeavingTheScopeRestoresThePreviousName)
{
    ActivitySlot slot;
    // Declared outside the try block, so it still holds the slot after unwinding has destroyed the
    // inner scope.
    const ActivityScope outer (slot, "paint");
    try
    {
        const ActivityScope inner (slot, "rebuild");
        throw std::runtime_error ("bad row");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_STREQ (slot.name.load(), "paint");
}

TEST (ActivityScope, ASlotNeverEnteredReadsIdleAtTimeZero)
{
    const ActivitySlot slot;
    EXPECT_STREQ (slot.name.load(), "idle");
    EXPECT_EQ (slot.sinceMs.load(), 0.0);
}

TEST (ActivityScope, AnotherThreadSeesTheWorkUnderWay)
{
    ActivitySlot slot;
    juce::WaitableEvent entered, release;
    std::thread worker ([&]
    {
        const ActivityScope scope (slot, "sendMessageNow(SysEx)");
        entered.signal();
        // Keeps the scope open until the main thread has read the slot; the time limit stops the
        // worker from waiting for good.
        release.wait (10000);
    });
    ASSERT_TRUE (entered.wait (10000));
    EXPECT_STREQ (slot.name.load(), "sendMessageNow(SysEx)");
    release.signal();
    // The scope ends before the thread does, so after the join the restored name is certain to be
    // visible.
    worker.join();
    EXPECT_STREQ (slot.name.load(), "idle");
}

TEST (ActivityReport, ListsTheThreeSlotsWithAlignedLabelsAndAges)
{
    // The sender slot is never entered in this executable: its age is the whole counter.
    const ActivityScope midi (midiInActivity, "onSyncBeat");
    juce::Thread::sleep (20);
    const auto report = activityReport();
    const auto lines = juce::StringArray::fromLines (report.trimEnd());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (report.endsWith (" ms)\n"));

    EXPECT_TRUE (lines[0].startsWith ("mesaj   : idle  ("));
    EXPECT_TRUE (lines[1].startsWith ("midi-in : onSyncBeat  ("));
    EXPECT_TRUE (lines[2].startsWith ("gonderici: idle  ("));

    const auto ageOf = [] (const juce::String& line)
    {
        // Takes the last bracket, since a name may hold one itself, as in "sendMessageNow(SysEx)".
        // A line ending in "(23 ms)" gives 23.
        return line.fromLastOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (" ms)", false, false).getLargeIntValue();
    };
    EXPECT_GE (ageOf (lines[1]), 20);
    EXPECT_LT (ageOf (lines[1]), 60000);
    EXPECT_GE (ageOf (lines[2]), (juce::int64) juce::Time::getMillisecondCounterHiRes() - 60000);
}

TEST (ActivityReport, ANullNameIsPrintedAsAQuestionMark)
{
    const char* before = messageActivity.name.exchange (nullptr);
    const auto report = activityReport();
    // Put back before the check, so later reports see the slot's usual name.
    messageActivity.name.exchange (before);
    EXPECT_TRUE (report.startsWith ("mesaj   : ?  ("));
}
} // namespace
} // namespace plexa
