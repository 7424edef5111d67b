/*
 * Formats the slots into one text, measuring every age against the same clock reading.
 */
#include "tracing/ActivityReport.h"

#include "tracing/ActivitySlot.h"

namespace plexa
{
namespace
{
juce::String slotLine (const char* label, const ActivitySlot& slot, double nowMs)
{
    const char* name = slot.name.load();
    // The cast drops the fraction, so an age of 5012.9 prints as 5012.
    const auto ageMs = (juce::int64) (nowMs - slot.sinceMs.load());
    return juce::String (label) + ": " + (name != nullptr ? name : "?") + "  (" + juce::String (ageMs) + " ms)\n";
}
} // namespace

juce::String activityReport()
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    return slotLine ("mesaj   ", messageActivity, nowMs)
         + slotLine ("midi-in ", midiInActivity, nowMs)
         + slotLine ("gonderici", senderActivity, nowMs);
}

} // namespace plexa
