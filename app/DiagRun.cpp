/*
 * Supplies the port choice, play time and texts of a diagnostic run as plain functions of their
 * arguments, keeping no state between calls.
 */
#include "app/DiagRun.h"

namespace plexa
{
namespace
{
constexpr int shortestPlaySeconds = 3;
}

int chooseDiagPort (const juce::Array<juce::MidiDeviceInfo>& outputs)
{
    for (int i = 0; i < outputs.size(); ++i)
    {
        const auto& name = outputs.getReference (i).name;
        if (name.containsIgnoreCase ("Velkoran") || name.containsIgnoreCase ("Zvk"))
            return i;
    }
    return -1;
}

juce::int64 diagPlayTimeMs (int seconds)
{
    // Widened before multiplying: 2 seconds are raised to 3 and give 3000, and 2147483647 seconds
    // give 2147483647000.
    return (juce::int64) juce::jmax (seconds, shortestPlaySeconds) * 1000;
}

juce::String diagNoPortText()
{
    return "Velkoran MIDI portu yok\r\n";
}

juce::String diagDumpText (int tempo, const std::deque<juce::String>& logLines, const juce::String& timingLog)
{
    juce::String text;
    text << "bpm=" << tempo << "\n";
    for (const auto& line : logLines)
        text << line << "\n";
    text << "\n" << timingLog;
    return text;
}

} // namespace plexa
