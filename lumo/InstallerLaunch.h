#pragma once

#include <juce_core/juce_core.h>

namespace lumo
{
// The version as it may stand in a file name: only ASCII letters, digits, '.', '-', '_'
// and '+' are kept, so the name never holds a path part, a blank or a quote.
juce::String fileNameSafeVersion (const juce::String& version);

// "Velkoran-<key>-Setup-<version>.exe", always a plain name inside the temporary folder.
juce::File installerFileFor (const juce::String& appKey, const juce::String& version);

// The installer log in the temporary folder.
juce::File installerLogFile();

// The installer's switches as one text (PowerShell form) and as separate arguments (direct start).
juce::String installerSwitches (const juce::String& logPath);
juce::StringArray installerSwitchArguments (const juce::String& logPath);

// A text for the inside of a PowerShell single-quoted string: ' and the typographic
// single quotes U+2018 to U+201B, which PowerShell also ends such a string at, are doubled.
juce::String powerShellQuoted (const juce::String& text);

// The PowerShell command that waits for this program to end and then starts the installer.
juce::String powerShellCommand (const juce::String& processName, const juce::String& installerPath,
                                const juce::String& switches);

// The parameter line handed to powershell.exe for that command.
juce::String powerShellParameters (const juce::String& command);

// Starts the installer so that it runs once this program has ended: through PowerShell
// where it exists, else directly with an argument vector (no shell), or through the
// desktop's opener when the file is not executable. True only when a start happened.
bool startInstaller (const juce::File& installer);

// The direct form alone, used where no PowerShell exists.
bool startInstallerDirectly (const juce::File& installer, const juce::StringArray& switches);
} // namespace lumo
