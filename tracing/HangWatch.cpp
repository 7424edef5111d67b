/*
 * Looks at the heartbeat about four times a second and turns the first look that finds it too old
 * into one appended report. A younger heartbeat arms the check again. The report is built in full,
 * diagnostics included, before the file is touched.
 */
#include "tracing/HangWatch.h"

#include "tracing/ActivityReport.h"

namespace plexa
{
namespace
{
constexpr int checkIntervalMs = 250;
constexpr int stopTimeoutMs = 1500;
} // namespace

HangWatch::HangWatch()
    : juce::Thread ("HangWatch")
{
}

HangWatch::~HangWatch()
{
    stopThread (stopTimeoutMs);
}

void HangWatch::run()
{
    while (! threadShouldExit())
    {
        wait (checkIntervalMs);
        // stopThread() wakes the wait early, so the flag is tested again before a look starts.
        if (! threadShouldExit())
            checkHeartbeat();
    }
}

void HangWatch::checkHeartbeat()
{
    const double heartbeat = lastHeartbeatMs.load();
    if (heartbeat <= 0.0)
        return; // still starting up

    const double ageMs = juce::Time::getMillisecondCounterHiRes() - heartbeat;
    if (thresholdMs > ageMs)
    {
        reported = false;
        return;
    }
    if (reported)
        return;

    // Set before the write, so a report that cannot be stored is not tried again during the same
    // stall.
    reported = true;
    appendReport (buildReport (ageMs));
}

juce::String HangWatch::buildReport (double silentMs) const
{
    auto text = "=== Velkoran Plexa Studio askida kalma raporu  "
              + juce::Time::getCurrentTime().toString (true, true, true, true) + "\n";
    text << "mesaj is parcacigi " << juce::String ((juce::int64) silentMs) << " ms'dir nabiz vermiyor\n\n";
    text << activityReport() << "\n";
    if (diagnostics)
        text << diagnostics() << "\n";
    return text;
}

void HangWatch::appendReport (const juce::String& report) const
{
    if (reportFile == juce::File())
        return;
    reportFile.getParentDirectory().createDirectory();
    reportFile.appendText (report + "\n", false, false, "\r\n"); // a failed write loses this report only
}

} // namespace plexa
