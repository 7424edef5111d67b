/*
 * Records timing events and prints them as text. logEvent appends under logLock and drops the
 * oldest entry beyond the capacity; dumpLog walks the entries from the oldest, remembering the
 * last beat so that eventText can print the distance to it. Times count from the oldest entry
 * still held, so the zero point moves once entries have been dropped.
 */
#include "device/DeviceLink.h"

namespace plexa
{
namespace
{
constexpr int timeColumnWidth = 9;

juce::String oneDecimal (double ms)
{
    return juce::String (ms, 1);
}

juce::String eventText (const DeviceLink::LogEntry& entry, double previousBeatMs, bool hasPreviousBeat)
{
    const juce::String value (entry.value);
    switch (entry.code)
    {
        case 'B':
            return "VURUS " + value
                 + (hasPreviousBeat ? "  (+" + oneDecimal (entry.timeMs - previousBeatMs) + " ms)" : juce::String());
        case 'E':
            // The log text is Turkish: geri is back, ileri is forward.
            return juce::String ("PEDAL ") + (entry.value == 2 ? "geri" : "ileri");
        case 'F':
            return "!! SENKRON SELI: " + value + " tekrar CC atildi";
        case 'M':
            // Bars arrive counted from 0 and are printed from 1.
            return "OLCU  " + juce::String (entry.value + 1);
        case 'N':
            return "  >> akor HEMEN root=" + value;
        case 'P':
            return "  >> akor SONRAKI VURUSA root=" + value
                 + (hasPreviousBeat ? "  (son vurustan " + oneDecimal (entry.timeMs - previousBeatMs) + " ms sonra)" : juce::String());
        case 'S':
            // Undoes kind * 8 + variation: 10 prints as kind 1, idx 2.
            return "BOLUM kind=" + juce::String ((entry.value >> 3) & 3) + " idx=" + juce::String (entry.value & 7);
        default:
            return "? " + value;
    }
}
} // namespace

void DeviceLink::logEvent (char code, int value)
{
    // Stamped under the lock, so entries from several threads stay in time order.
    const juce::ScopedLock sl (logLock);
    timingLog.push_back ({ currentTimeMs(), code, value });
    // One entry is added per call, so removing one is enough to hold the limit.
    if (timingLog.size() > timingLogCapacity)
        timingLog.pop_front();
}

juce::String DeviceLink::dumpLog() const
{
    const juce::ScopedLock sl (logLock);
    if (timingLog.empty())
        return {};

    juce::MemoryOutputStream text;
    const double t0 = timingLog.front().timeMs;
    double previousBeatMs = 0.0;
    bool hasPreviousBeat = false;

    for (const auto& entry : timingLog)
    {
        text << oneDecimal (entry.timeMs - t0).paddedLeft (' ', timeColumnWidth) << "  "
             << eventText (entry, previousBeatMs, hasPreviousBeat) << "\n";
        // Updated after the line is written, so a beat is measured against the one before it:
        // beats at 1000 and 1500 ms print +500.0 on the second.
        if (entry.code == 'B')
        {
            previousBeatMs = entry.timeMs;
            hasPreviousBeat = true;
        }
    }
    return text.toUTF8();
}

void DeviceLink::clearLog()
{
    const juce::ScopedLock sl (logLock);
    timingLog.clear();
}

} // namespace plexa
