#pragma once

#include <juce_core/juce_core.h>

namespace lumo
{
// One reading of the update manifest: the entry of this application, or why there is none.
struct UpdateInfo
{
    juce::String version; // trimmed
    juce::String url;     // trimmed
    juce::String sha256;  // trimmed, lower case
    juce::String notes;   // as given
    bool ok = false;
    juce::String error;   // set when ok is false
};
} // namespace lumo
