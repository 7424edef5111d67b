/*
 * Names the downloaded installer and starts it, on Windows through a PowerShell command that first
 * waits for this program to end. The helpers build that command from the inside out: switches,
 * single-quoted texts, the command, then the double-quoted parameter line, each layer escaping
 * what the next would misread. Elsewhere the installer gets an argument vector, or the desktop's
 * opener gets the file, and the new child is watched briefly for an early failure. Starting does
 * not end this program; the caller does that after a true result.
 */
#include "lumo/InstallerLaunch.h"

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace lumo
{
namespace
{
// A child that could not run its program ends at once with this code.
constexpr int execFailedExitCode = 255;
// How long a fresh child is watched for that early end before it counts as started.
constexpr int startCheckMs = 300;

bool keptInFileName (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '.' || c == '-' || c == '_' || c == '+';
}

bool isTypographicSingleQuote (juce::juce_wchar c)
{
    return c >= 0x2018 && c <= 0x201b;
}

#if JUCE_WINDOWS
juce::String processName()
{
    // Wait-Process expects the name without ".exe".
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension();
}
#else
// The file test is needed because folders usually carry the execute bit too.
bool isExecutableFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasReadAccess() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

juce::File findOnPath (const juce::String& program)
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", "");
    for (const auto& folder : folders)
    {
        // Relative and empty entries would depend on the current working folder.
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (program);
        if (isExecutableFile (candidate))
            return candidate;
    }
    return {};
}

// Runs the argument vector without a shell; false when it did not start, or when the
// child ended at once in a way that says the program never ran.
bool startWithoutShell (const juce::StringArray& arguments, bool anyFailureCounts)
{
    // Nothing is captured from the child's output, and destroying this object at the end of the
    // function leaves the child running.
    juce::ChildProcess child;
    if (! child.start (arguments, 0))
        return false;
    // A child still running after the wait counts as started.
    if (child.waitForProcessToFinish (startCheckMs))
    {
        const auto code = (int) child.getExitCode();
        // The start call can succeed although the program could not be run, so the exit code
        // decides. An early exit with 1 is a failure only with anyFailureCounts; 255 is one either
        // way.
        if (code == execFailedExitCode || (anyFailureCounts && code != 0))
            return false;
    }
    return true;
}
#endif
} // namespace

// Other characters are dropped, not replaced: "1.2 beta/3" becomes "1.2beta3", and a version made
// only of such characters becomes empty.
juce::String fileNameSafeVersion (const juce::String& version)
{
    juce::String kept;
    for (auto p = version.getCharPointer(); ! p.isEmpty(); ++p)
        if (keptInFileName (*p))
            kept << juce::String::charToString (*p);
    return kept;
}

juce::File installerFileFor (const juce::String& appKey, const juce::String& version)
{
    // Key "demo" and version "1.2.0" give "Velkoran-demo-Setup-1.2.0.exe". The same version maps
    // to the same file each time.
    const auto name = "Velkoran-" + fileNameSafeVersion (appKey) + "-Setup-" + fileNameSafeVersion (version) + ".exe";
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
}

juce::File installerLogFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Velkoran-update.log");
}

// Holds the same switches as installerSwitchArguments, so a change to one belongs in both. The
// quotes keep a path with blanks in one piece.
juce::String installerSwitches (const juce::String& logPath)
{
    return "/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /LOG=\"" + logPath + "\"";
}

juce::StringArray installerSwitchArguments (const juce::String& logPath)
{
    // The quotes of the one-text form are command-line quoting, not part of the argument.
    return { "/SILENT", "/NORESTART", "/SP-", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS", "/LOG=" + logPath };
}

// Each quote is doubled with itself, which PowerShell reads back as one: it's becomes it''s.
juce::String powerShellQuoted (const juce::String& text)
{
    juce::String quoted;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        quoted << juce::String::charToString (c);
        if (c == '\'' || isTypographicSingleQuote (c))
            quoted << juce::String::charToString (c);
    }
    return quoted;
}

juce::String powerShellCommand (const juce::String& process, const juce::String& installerPath, const juce::String& switches)
{
    // The errors of the wait are silenced, so the installer starts as well when the process is
    // already gone or still runs after 60 seconds.
    return "Wait-Process -Name '" + powerShellQuoted (process)
           + "' -Timeout 60 -ErrorAction SilentlyContinue; Start-Process -FilePath '" + powerShellQuoted (installerPath)
           + "' -ArgumentList '" + powerShellQuoted (switches) + "'";
}

juce::String powerShellParameters (const juce::String& command)
{
    // The command sits between double quotes, so its own are escaped: /LOG="x" becomes /LOG=\"x\".
    // Unescaped, the first one would end the command.
    return "-NoProfile -NonInteractive -WindowStyle Hidden -ExecutionPolicy Bypass -Command \""
           + command.replace ("\"", "\\\"") + "\"";
}

bool startInstallerDirectly (const juce::File& installer, const juce::StringArray& switches)
{
#if JUCE_WINDOWS
    return installer.startAsProcess (switches.joinIntoString (" "));
#else
    if (! installer.existsAsFile())
        return false;
    if (isExecutableFile (installer))
    {
        juce::StringArray arguments { installer.getFullPathName() };
        arguments.addArray (switches);
        // The installer's own exit code is no start failure: a quick end with 1 still shows that
        // it ran.
        return startWithoutShell (arguments, false);
    }
    // A downloaded file carries no execute bit: the desktop decides how to open it.
    const auto opener = findOnPath ("xdg-open");
    if (opener == juce::File())
        return false;
    // The opener hands the file on and ends, so here any early non-zero code means that nothing
    // was opened. It receives the file alone, without the switches.
    return startWithoutShell ({ opener.getFullPathName(), installer.getFullPathName() }, true);
#endif
}

bool startInstaller (const juce::File& installer)
{
    const auto logPath = installerLogFile().getFullPathName();
#if JUCE_WINDOWS
    const auto powerShell = juce::File::getSpecialLocation (juce::File::windowsSystemDirectory)
                                .getChildFile ("WindowsPowerShell/v1.0/powershell.exe");
    if (powerShell.existsAsFile())
    {
        const auto command = powerShellCommand (processName(), installer.getFullPathName(), installerSwitches (logPath));
        // True means that PowerShell started. The installer follows only after this program has
        // gone or the wait has run out.
        return powerShell.startAsProcess (powerShellParameters (command));
    }
    return installer.startAsProcess (installerSwitches (logPath));
#else
    return startInstallerDirectly (installer, installerSwitchArguments (logPath));
#endif
}
} // namespace lumo
