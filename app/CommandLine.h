#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// What the program's arguments ask for at start.
struct CommandLineRequest
{
    enum class Action
    {
        nothing,
        diagnosticRun, // runDiag (song, out, seconds)
        openSong       // openZsng (song)
    };

    Action action = Action::nothing;
    juce::File song;
    juce::File out;
    int seconds = 0;
};

// The play time of a diagnostic run when the command line gives none or one below 1.
inline constexpr int defaultDiagSeconds = 14;

// Walks the arguments (without the program's own path) in order; the first one
// that qualifies decides. Relative paths of a diagnostic run count from workingDirectory.
CommandLineRequest readCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory);

// Leading blanks, a sign and digits, saturated to the int range; anything else reads as 0.
int leadingInteger (const juce::String& text);

} // namespace plexa
