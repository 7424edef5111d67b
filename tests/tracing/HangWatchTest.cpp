/*
 * Runs a real watchdog thread against made-up heartbeats and reads back the text it appends. The
 * fields a test needs are set before the thread starts, except the heartbeat, which is atomic and
 * may also change while it runs. Backdating the heartbeat by 5000 ms passes the default 3000 ms
 * threshold at once, so no test waits for a real stall. A fresh folder name for each test keeps
 * the reports apart.
 */
#include "tracing/ActivityScope.h"
#include "tracing/HangWatch.h"

#include <gtest/gtest.h>

#include <atomic>

namespace plexa
{
namespace
{
constexpr const char* reportTitle = "=== Velkoran Plexa Studio askida kalma raporu  ";

// Polls without a message loop: the watchdog never needs one.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 8000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // The condition gets one more look at the deadline, so a change during the last sleep
        // still counts.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::Thread::sleep (10);
    }
    return true;
}

class HangWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("hangwatch-" + juce::Uuid().toString());
        watch.reportFile = folder.getChildFile ("hang_report.txt"); // the folder is created by the report
    }

    void TearDown() override
    {
        // The thread stops before the folder goes, because a report written later would create the
        // folder again.
        watch.stopThread (1500);
        folder.deleteRecursively();
    }

    void beatNow() { watch.lastHeartbeatMs = juce::Time::getMillisecondCounterHiRes(); }
    void beatLongAgo() { watch.lastHeartbeatMs = juce::Time::getMillisecondCounterHiRes() - 5000.0; }

    juce::String reportText() const { return watch.reportFile.loadFileAsString(); }
    // Each report carries one title line, so the count of titles is the count of reports appended
    // so far.
    int countTitles() const
    {
        int count = 0;
        for (const auto& line : juce::StringArray::fromLines (reportText()))
            count += line.startsWith (reportTitle) ? 1 : 0;
        return count;
    }

    juce::File folder;
    HangWatch watch;
};

TEST_F (HangWatchTest, WritesNothingBeforeTheFirstHeartbeat)
{
    watch.startThread();
    // At one look every 250 ms this spans about three looks, which find the heartbeat still at
    // 0.0.
    juce::Thread::sleep (800);
    EXPECT_FALSE (watch.reportFile.exists());
}

TEST_F (HangWatchTest, AHeartbeatYoungerThanTheThresholdIsNoStall)
{
    watch.lastHeartbeatMs = juce::Time::getMillisecondCounterHiRes() - 1500.0;
    watch.startThread();
    juce::Thread::sleep (600); // several looks while the heartbeat is well below 3000 ms old
    EXPECT_FALSE (watch.reportFile.exists());
}

TEST_F (HangWatchTest, OneStallGivesOneReportAndAWorkingHeartbeatRearmsIt)
{
    beatLongAgo();
    watch.startThread();
    ASSERT_TRUE (waitFor ([this] { return countTitles() == 1; }));
    juce::Thread::sleep (800); // several more looks at the same stall
    EXPECT_EQ (countTitles(), 1);

    // A look must fall inside this healthy phase to clear the reported flag, and 600 ms leaves
    // room for two. Without one, the next old heartbeat would pass for the same stall and give no
    // second report.
    beatNow();
    juce::Thread::sleep (600); // the watchdog sees the message thread alive again
    beatLongAgo();
    ASSERT_TRUE (waitFor ([this] { return countTitles() == 2; }));
    juce::Thread::sleep (600);
    EXPECT_EQ (countTitles(), 2);
}

TEST_F (HangWatchTest, TheReportHasItsExactLayoutWithCrLfLineEnds)
{
    // This text ends in a line break of its own; buildReport() and appendReport() add one each,
    // which gives the two empty lines at the end.
    watch.diagnostics = [] { return juce::String ("kuyruk(outQ)=0  bagli=0\nson gunluk:\n"); };
    const auto before = juce::Time::getCurrentTime();
    beatLongAgo();
    watch.startThread();
    ASSERT_TRUE (waitFor ([this] { return watch.reportFile.getSize() > 0; }));
    const auto after = juce::Time::getCurrentTime();
    // A size above zero shows only that writing has begun; the pause leaves time for the rest.
    juce::Thread::sleep (100);

    const auto text = reportText();
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line break is CR LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    juce::StringArray lines;
    // Empty tokens are kept, so the 11 line breaks of this report give 12 entries.
    lines.addTokens (text, "\n", {});
    for (auto& line : lines)
        line = line.trimCharactersAtEnd ("\r");

    ASSERT_EQ (lines.size(), 12) << text;
    EXPECT_TRUE (lines[0].startsWith (reportTitle));
    // Date, time with seconds, 24-hour clock: the current time as the report was written.
    bool titleTimeMatches = false;
    // The title shows whole seconds, so each second from just before to just after the write is
    // tried.
    for (auto t = before - juce::RelativeTime::seconds (1); t <= after + juce::RelativeTime::seconds (1); t += juce::RelativeTime::seconds (1))
        titleTimeMatches = titleTimeMatches || lines[0] == reportTitle + t.toString (true, true, true, true);
    EXPECT_TRUE (titleTimeMatches) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("mesaj is parcacigi "));
    EXPECT_TRUE (lines[1].endsWith (" ms'dir nabiz vermiyor"));
    // A line starting "mesaj is parcacigi 5012 ms'dir" yields "5012".
    const auto silentText = lines[1].fromFirstOccurrenceOf ("parcacigi ", false, false).upToFirstOccurrenceOf (" ", false, false);
    EXPECT_TRUE (silentText.containsOnly ("0123456789")) << "whole milliseconds";
    const auto silentMs = silentText.getLargeIntValue();
    EXPECT_GE (silentMs, 5000);
    EXPECT_LT (silentMs, 60000);
    EXPECT_EQ (lines[2], "");
    const char* const labels[] = { "mesaj   : ", "midi-in : ", "gonderici: " };
    for (int i = 0; i < 3; ++i)
    {
        const auto& line = lines[3 + i];
        EXPECT_TRUE (line.startsWith (labels[i])) << line;
        EXPECT_TRUE (line.endsWith (" ms)")) << line;
        const auto age = line.fromLastOccurrenceOf ("  (", false, false).upToFirstOccurrenceOf (" ms)", false, false);
        EXPECT_TRUE (age.isNotEmpty() && age.containsOnly ("0123456789")) << line;
    }
    EXPECT_EQ (lines[6], "");
    EXPECT_EQ (lines[7], "kuyruk(outQ)=0  bagli=0");
    EXPECT_EQ (lines[8], "son gunluk:");
    EXPECT_EQ (lines[9], "");  // two empty lines close the report
    EXPECT_EQ (lines[10], "");
    EXPECT_EQ (lines[11], ""); // after the final CR LF
}

TEST_F (HangWatchTest, ShowsWhatTheMessageSlotHeldDuringTheStall)
{
    const ActivityScope stuck (messageActivity, "paint");
    beatLongAgo();
    watch.startThread();
    ASSERT_TRUE (waitFor ([this] { return watch.reportFile.getSize() > 0; }));
    juce::Thread::sleep (100);
    EXPECT_TRUE (reportText().contains ("\r\nmesaj   : paint  ("));
}

TEST_F (HangWatchTest, WithoutDiagnosticsTheSectionIsLeftOut)
{
    beatLongAgo();
    watch.startThread();
    ASSERT_TRUE (waitFor ([this] { return watch.reportFile.getSize() > 0; }));
    juce::Thread::sleep (100);
    // Three breaks: the end of the last slot line, one from buildReport() and one from
    // appendReport().
    EXPECT_TRUE (reportText().endsWith (" ms)\r\n\r\n\r\n")) << reportText();
}

TEST_F (HangWatchTest, WithoutAReportFileTheReportIsBuiltButNotStored)
{
    std::atomic<int> built { 0 };
    watch.reportFile = juce::File();
    watch.diagnostics = [&built] { ++built; return juce::String(); };
    beatLongAgo();
    watch.startThread();
    // The provider runs inside buildReport(), before the file is looked at, so the counter shows
    // that a report was built although nothing is stored.
    ASSERT_TRUE (waitFor ([&built] { return built.load() == 1; }));
    EXPECT_FALSE (folder.exists());
}

TEST_F (HangWatchTest, AReportFileThatCannotBeWrittenIsIgnored)
{
    // A plain file where the folder should be: the report is lost, the watchdog lives on.
    folder.replaceWithText ("not a folder");
    std::atomic<int> built { 0 };
    watch.diagnostics = [&built] { ++built; return juce::String(); };
    beatLongAgo();
    watch.startThread();
    ASSERT_TRUE (waitFor ([&built] { return built.load() == 1; }));
    // The file calls signal failure by their return values, not by exceptions, so the loop goes on
    // to its next look.
    EXPECT_TRUE (watch.isThreadRunning());
    EXPECT_FALSE (watch.reportFile.exists());
    folder.deleteFile();
}
} // namespace
} // namespace plexa
