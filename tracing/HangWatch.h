#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace plexa
{

// Notices a message thread that has stopped beating and appends one report per
// stall to a text file. The owner stores the heartbeat from its timer, sets the
// file and the diagnostics provider, then starts the thread.
class HangWatch : public juce::Thread
{
public:
    HangWatch();
    ~HangWatch() override;

    void run() override;

    std::function<juce::String()> diagnostics; // called on the watchdog thread
    juce::File reportFile;                     // no report is stored while it is unset
    double thresholdMs = 3000.0;
    std::atomic<double> lastHeartbeatMs { 0.0 }; // 0 or less: no heartbeat yet
    bool reported = false;                       // the current stall has its report

private:
    void checkHeartbeat();
    juce::String buildReport (double silentMs) const;
    void appendReport (const juce::String& report) const;

    JUCE_DECLARE_NON_COPYABLE (HangWatch)
};

} // namespace plexa
