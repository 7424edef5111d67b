#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <deque>

namespace plexa
{

// Decisions of the unattended diagnostic run, apart from the window that runs it.

// The first output whose name holds "Velkoran" or "Zvk" in any case; -1 when none does.
int chooseDiagPort (const juce::Array<juce::MidiDeviceInfo>& outputs);

// How long the run plays: at least 3 seconds, in 64 bits so that no int count of seconds overflows.
juce::int64 diagPlayTimeMs (int seconds);

// The one-line answer when no device port is found, with CR LF.
juce::String diagNoPortText();

// The dump: the tempo line, the log lines, an empty line, then the timing log as it is.
juce::String diagDumpText (int tempo, const std::deque<juce::String>& logLines, const juce::String& timingLog);

} // namespace plexa
