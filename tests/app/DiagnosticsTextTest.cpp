/*
 * Pins down the component's diagnostics text and what becomes of it when a lock is busy. The text
 * has four parts, for the link, the player, the log lines and the timing log, and each depends on
 * a lock of its own. Two tests compare the whole text and so empty both logs first; the others
 * hold a lock, on a helper thread or on the message thread itself, and check that just the part
 * behind it is missing.
 */
#include "tests/app/PlexaComponentFixture.h"

#include "tests/support/MessagePump.h"

#include <atomic>
#include <thread>

namespace plexa::test
{
namespace
{

using DiagnosticsText = PlexaComponentTest;

// Removes the lines logged while the component was built, which would otherwise show up in the
// text.
void clearLogLines (PlexaComponent& c)
{
    const juce::ScopedLock sl (c.logLinesLock);
    c.logLines.clear();
}

// Holds a lock on a thread of its own until destroyed, as a busy thread would.
class LockHolder
{
public:
    // Returns once the lock is really held, so the caller needs no wait of its own. A separate
    // thread is needed because a CriticalSection is re-entrant: the thread that owns it could
    // simply enter again.
    explicit LockHolder (const juce::CriticalSection& lock)
        : thread ([this, &lock]
          {
              const juce::ScopedLock sl (lock);
              held = true;
              while (! release)
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
          })
    {
        while (! held)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // Joining means the lock is free again when the destructor returns. The lock must outlive this
    // object.
    ~LockHolder()
    {
        release = true;
        thread.join();
    }

private:
    std::atomic<bool> held { false }, release { false };
    // Declared after the flags on purpose: the thread starts during initialisation and reads them
    // at once.
    std::thread thread;
};

TEST_F (DiagnosticsText, AFreshComponentShowsNoConnectionAndEmptyLogs)
{
    auto& c = make();
    clearLogLines (c);
    c.link.clearLog();

    // The headings stay even with nothing beneath them, and -1 marks the positions that are not
    // set yet.
    EXPECT_EQ (c.diagnosticsText(),
               "kuyruk(outQ)=0  bagli=0\n"
               "arr: playing=0 follow=0 arrIdx=0 followPos=-1 bolum=0 active=-1/0 syncBar=-1 syncBeat=-1\n"
               "son gunluk:\n"
               "\ntani (son 25):\n");
}

TEST_F (DiagnosticsText, ShowsThePlayerTheLogLinesAndTheLastTwentyFiveTimingLines)
{
    auto& c = make();
    clearLogLines (c);
    c.log ("birinci");
    c.log (utf8 ("ikinci satır"));
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "C", false }, { "Fill1", "G", false } };
        c.arr.follow = true;
        c.arr.arrIdx = 1;
        c.arr.followPos = 5;
        c.arr.activeKind = 2;
        c.arr.activeVariation = 3;
        c.arr.syncBar = 7;
        c.arr.syncBeat = 2;
    }
    c.link.clearLog();
    for (int bar = 0; bar < 30; ++bar)
        c.link.logEvent ('M', bar);

    // The expected timing lines come from the link's own dump, because they carry times that the
    // test cannot predict.
    juce::StringArray timing;
    timing.addTokens (c.link.dumpLog(), "\n", {});
    timing.removeEmptyStrings();
    ASSERT_EQ (timing.size(), 30);

    juce::String expected = "kuyruk(outQ)=0  bagli=0\n"
                            "arr: playing=0 follow=1 arrIdx=1 followPos=5 bolum=2 active=2/3 syncBar=7 syncBeat=2\n"
                            "son gunluk:\n";
    {
        const juce::ScopedLock sl (c.logLinesLock);
        ASSERT_EQ (c.logLines.size(), 2u);
        for (const auto& line : c.logLines)
            expected << "  " << line << "\n";
    }
    expected << "\ntani (son 25):\n";
    // Of 30 lines the last 25 are kept, so the first one expected is at index 30 - 25 = 5.
    for (int i = 5; i < 30; ++i)
        expected << "  " << timing[i] << "\n";

    const auto text = c.diagnosticsText();
    EXPECT_EQ (text, expected);
    EXPECT_TRUE (text.contains ("OLCU  6\n")) << "the oldest kept line is the sixth bar";
    // Bar numbers are logged from 0 and printed from 1, so index 5 reads "6". The two spaces pad a
    // single digit, which keeps "OLCU 15" and "OLCU 25" from matching here.
    EXPECT_FALSE (text.contains ("OLCU  5\n"));
}

TEST_F (DiagnosticsText, ABusyLockLeavesOnlyItsOwnPartOut)
{
    auto& c = make();
    clearLogLines (c);
    c.log ("satir");
    c.link.logEvent ('B', 1);

    struct Row
    {
        const char* what;
        // A reference, so the lock taken is the very one that the component uses.
        const juce::CriticalSection& lock;
        const char* missing;
    };
    const Row rows[] = {
        { "link lock", c.link.lock, "kuyruk(outQ)=" },
        { "player lock", c.arr.lock, "arr: playing=" },
        { "log lines lock", c.logLinesLock, "son gunluk:" },
        { "timing log lock", c.link.logLock, "tani (son 25):" },
    };
    const char* const parts[] = { "kuyruk(outQ)=", "arr: playing=", "son gunluk:", "tani (son 25):" };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::String text;
        {
            // The holder lets go at the end of this block, after the text has been fetched. A
            // diagnosticsText that waited for the lock would therefore hang here instead of
            // leaving its part out.
            const LockHolder busy (row.lock);
            text = c.diagnosticsText();
        }
        for (const auto* part : parts)
            EXPECT_EQ (text.contains (part), juce::String (part) != row.missing) << part << "\n" << text;
        // The bracket closes the time stamp in front of a log line, so this finds the logged line
        // itself.
        if (juce::String (row.missing) != "son gunluk:")
            EXPECT_TRUE (text.contains ("] satir\n"));
        if (juce::String (row.missing) != "tani (son 25):")
            EXPECT_TRUE (text.contains ("VURUS 1\n"));
    }
}

TEST_F (DiagnosticsText, AMessageThreadStuckWithThePlayerLockStillGetsItsHangReport)
{
    auto& c = make();
    const auto report = juce::File::createTempFile ("hang").getSiblingFile ("stuck_hang_report.txt");
    // The name is fixed, so a report left by an earlier run would end the wait below at once.
    report.deleteFile();
    c.hangWatch.reportFile = report;

    // The watchdog needs a first heartbeat before a missing one can count as a hang.
    ASSERT_TRUE (pumpUntil ([&c] { return c.hangWatch.lastHeartbeatMs.load() > 0.0; }));

    // This thread is the message thread: it stops beating while it holds the
    // lock, as a long timeline paint would.
    bool written = false;
    {
        const juce::ScopedLock sl (c.arr.lock);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        // Sleeps instead of pumping, since pumped messages would let the heartbeat go on and no
        // hang would be seen.
        while (! (written = report.existsAsFile()) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (20);
        // Let the watchdog finish appending before the file is read.
        juce::Thread::sleep (200);
    }
    ASSERT_TRUE (written);

    const auto text = report.loadFileAsString();
    report.deleteFile();
    // The report file has \r\n line ends, unlike the text compared in the tests above.
    EXPECT_TRUE (text.contains ("kuyruk(outQ)=0  bagli=0\r\n")) << text;
    EXPECT_FALSE (text.contains ("arr: playing=")) << text;
    EXPECT_TRUE (text.contains ("son gunluk:\r\n")) << text;
    EXPECT_TRUE (text.contains ("tani (son 25):\r\n")) << text;
}

} // namespace
} // namespace plexa::test
