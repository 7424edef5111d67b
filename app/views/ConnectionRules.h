#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// How long the window waits for the device's style list after asking for it.
inline constexpr juce::uint32 styleListTimeoutMs = 2500;

// The port to preselect among the listed names: the saved name exactly, else the
// first name holding "Velkoran" or "Zvk" in any case; -1 for none.
int preselectedPortIndex (const juce::StringArray& names, const juce::String& savedName);

// Whether a style-list request made at requestedMs has waited past the time-out
// at nowMs. Both are 32-bit millisecond counters, so a wrap in between is measured right.
bool styleRequestExpired (juce::uint32 nowMs, juce::uint32 requestedMs);

} // namespace plexa
