/*
 * Picks the port to offer first and tells when a style request has waited too long, both from the
 * arguments alone.
 */
#include "app/views/ConnectionRules.h"

namespace plexa
{

int preselectedPortIndex (const juce::StringArray& names, const juce::String& savedName)
{
    if (savedName.isNotEmpty())
        for (int i = 0; i < names.size(); ++i)
            if (names[i] == savedName)
                return i;

    for (int i = 0; i < names.size(); ++i)
        if (names[i].containsIgnoreCase ("Velkoran") || names[i].containsIgnoreCase ("Zvk"))
            return i;

    return -1;
}

bool styleRequestExpired (juce::uint32 nowMs, juce::uint32 requestedMs)
{
    // Unsigned subtraction carries over the wrap: asked at 4294967000, the wait at 2204 is 2500
    // and still in time, at 2205 it has expired.
    return (juce::uint32) (nowMs - requestedMs) > styleListTimeoutMs;
}

} // namespace plexa
