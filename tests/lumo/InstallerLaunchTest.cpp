/*
 * Checks how an installer file is named, how the Windows command line that starts it is put
 * together, and how it is started directly. The first two parts compare strings only and run
 * nothing. The direct start runs small shell scripts in place of the installer and the opener;
 * they write their arguments to a file, which the test then reads back. Those tests change PATH
 * for the whole process, so the fixture saves and restores it.
 */
#include "lumo/InstallerLaunch.h"
#include "notation/Utf8.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace
{
using plexa::test::writeScript;

using plexa::utf8;

TEST (InstallerFile, HostileVersionsGiveAPlainNameInTheTemporaryFolder)
{
    struct Case
    {
        const char* version;
        const char* expectedName;
    };
    // Letters, digits, dots, hyphens, underscores and plus signs stay; the other characters in
    // these rows are dropped, not replaced. "../../etc/x" loses its three slashes and becomes
    // "....etcx". An empty version still gives a name, ending in "Setup-.exe".
    const Case cases[] = {
        { "1.2.0", "Velkoran-plexa-studio-Setup-1.2.0.exe" },
        { "1.2.0-rc_1+b7", "Velkoran-plexa-studio-Setup-1.2.0-rc_1+b7.exe" },
        { "../../etc/x", "Velkoran-plexa-studio-Setup-....etcx.exe" },
        { "1.2\\..\\..\\x", "Velkoran-plexa-studio-Setup-1.2....x.exe" },
        { "1.2$(touch PWNED)", "Velkoran-plexa-studio-Setup-1.2touchPWNED.exe" },
        { "1.2`id`;rm -rf ~", "Velkoran-plexa-studio-Setup-1.2idrm-rf.exe" },
        { "1.2 'a' \"b\" <c>|d*e?f:g", "Velkoran-plexa-studio-Setup-1.2abcdefg.exe" },
        { "1.2\n\t\x01", "Velkoran-plexa-studio-Setup-1.2.exe" },
        { "", "Velkoran-plexa-studio-Setup-.exe" },
    };
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& c : cases)
    {
        const auto file = lumo::installerFileFor ("plexa-studio", c.version);
        // A path separator left in the name would put the file in another folder, so the parent is
        // compared as well as the name.
        EXPECT_EQ (file.getParentDirectory(), temp) << c.version;
        EXPECT_EQ (file.getFileName(), c.expectedName) << c.version;
    }
    // Letters outside ASCII go too.
    EXPECT_EQ (lumo::fileNameSafeVersion (utf8 ("1.2-güncel’")), "1.2-gncel");
}

TEST (InstallerCommand, PowerShellTextDoublesEverySingleQuote)
{
    const auto log = utf8 ("C:\\Users\\O'Brien\\AppData\\Local\\Temp\\Velkoran-update.log");
    // At this level the log path is wrapped in double quotes and its single quote stays as it is;
    // doubling comes with the PowerShell text.
    const auto switches = lumo::installerSwitches (log);
    EXPECT_EQ (switches, utf8 ("/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS "
                               "/LOG=\"C:\\Users\\O'Brien\\AppData\\Local\\Temp\\Velkoran-update.log\""));

    const auto command = lumo::powerShellCommand (
        "PlexaStudio", utf8 ("C:\\Users\\O'Brien\\AppData\\Local\\Temp\\Velkoran-plexa-studio-Setup-1.2.exe"), switches);
    EXPECT_EQ (command,
               utf8 ("Wait-Process -Name 'PlexaStudio' -Timeout 60 -ErrorAction SilentlyContinue; "
                     "Start-Process -FilePath 'C:\\Users\\O''Brien\\AppData\\Local\\Temp\\Velkoran-plexa-studio-Setup-1.2.exe' "
                     "-ArgumentList '/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS "
                     "/LOG=\"C:\\Users\\O''Brien\\AppData\\Local\\Temp\\Velkoran-update.log\"'"));

    // One more layer: the whole command goes between double quotes, so the double quotes around
    // the log path get a backslash. The single quotes doubled before are not doubled again.
    EXPECT_EQ (lumo::powerShellParameters (command),
               utf8 ("-NoProfile -NonInteractive -WindowStyle Hidden -ExecutionPolicy Bypass -Command \""
                     "Wait-Process -Name 'PlexaStudio' -Timeout 60 -ErrorAction SilentlyContinue; "
                     "Start-Process -FilePath 'C:\\Users\\O''Brien\\AppData\\Local\\Temp\\Velkoran-plexa-studio-Setup-1.2.exe' "
                     "-ArgumentList '/SILENT /NORESTART /SP- /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS "
                     "/LOG=\\\"C:\\Users\\O''Brien\\AppData\\Local\\Temp\\Velkoran-update.log\\\"'\""));

    // PowerShell also ends a quoted text at the typographic single quotes.
    EXPECT_EQ (lumo::powerShellQuoted (utf8 ("a‘b’c‚d‛e'f“g")), utf8 ("a‘‘b’’c‚‚d‛‛e''f“g"));
    // The typographic quote is doubled as itself, not turned into a plain one, and the process
    // name is quoted the same way as the path.
    EXPECT_EQ (lumo::powerShellCommand (utf8 ("Plexa’s"), "p", "s"),
               utf8 ("Wait-Process -Name 'Plexa’’s' -Timeout 60 -ErrorAction SilentlyContinue; "
                     "Start-Process -FilePath 'p' -ArgumentList 's'"));
}

class DirectStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("direct-start-test");
        // Clears what an interrupted run may have left, since the recorder appends and old lines
        // would mix with new ones.
        folder.deleteRecursively();
        folder.getChildFile ("bin").createDirectory();
        record = folder.getChildFile ("arguments.txt");
        savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    }
    void TearDown() override
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // A stand-in that writes each argument it gets on a line of its own.
    juce::File recorder (const juce::String& name)
    {
        // "$@" in quotes keeps an argument with spaces in one piece, so one line in the record
        // stands for one argument. printf is built into the usual shells, so the script also works
        // when PATH holds nothing but bin.
        return writeScript (folder.getChildFile (name),
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() + "'; done");
    }

    juce::StringArray recorded() const
    {
        // The child runs on its own; give it time to write.
        for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        // The loop waits up to 500 * 10 ms, 5 seconds, for the file to appear, which happens at
        // the first argument. This pause is for the remaining lines. If nothing was written the
        // list comes back empty and the comparison fails.
        juce::Thread::sleep (50);
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString().trimEnd());
        return lines;
    }

    void onlyOnPath (const juce::File& bin) { setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1); }

    juce::File folder, record;
    juce::String savedPath;
};

TEST_F (DirectStart, AnExecutableInstallerGetsEachSwitchAsOneArgument)
{
    const auto installer = recorder ("O'Brien $(touch PWNED) setup.exe");
    const auto log = folder.getChildFile ("Velkoran update.log").getFullPathName();
    ASSERT_TRUE (lumo::startInstallerDirectly (installer, lumo::installerSwitchArguments (log)));
    // The log path has a space but no quotes around it, unlike in installerSwitches: each switch
    // is passed as an argument of its own.
    const juce::StringArray expected { "/SILENT", "/NORESTART", "/SP-", "/SUPPRESSMSGBOXES", "/CLOSEAPPLICATIONS", "/LOG=" + log };
    EXPECT_EQ (recorded(), expected);
    // A shell that read the file name as a command would create PWNED in its working directory, so
    // both likely places are checked.
    EXPECT_FALSE (folder.getChildFile ("PWNED").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("PWNED").exists());
}

TEST_F (DirectStart, AFileWithoutExecuteBitGoesToTheOpenerAsItsOneArgument)
{
    const auto installer = folder.getChildFile ("setup `id`; x.exe");
    installer.replaceWithText ("MZ");
    recorder ("bin/xdg-open");
    onlyOnPath (folder.getChildFile ("bin"));
    ASSERT_TRUE (lumo::startInstallerDirectly (installer, lumo::installerSwitchArguments ("/tmp/l.log")));
    // The list holds the path alone, so the switches must not be passed on to the opener.
    EXPECT_EQ (recorded(), juce::StringArray { installer.getFullPathName() });
}

TEST_F (DirectStart, AStartThatDidNotHappenIsReported)
{
    const auto plain = folder.getChildFile ("setup.exe");
    plain.replaceWithText ("MZ");

    // No opener on PATH.
    onlyOnPath (folder.getChildFile ("bin"));
    EXPECT_FALSE (lumo::startInstallerDirectly (plain, {}));

    // An opener that could not open it.
    writeScript (folder.getChildFile ("bin/xdg-open"), "exit 4");
    // The opener does start here and only its exit code tells of the failure, so a successful
    // launch alone must not count as success.
    EXPECT_FALSE (lumo::startInstallerDirectly (plain, {}));

    // An executable whose program cannot be run.
    const auto broken = folder.getChildFile ("broken.exe");
    broken.replaceWithText ("#!/nonexistent/interpreter\n");
    // With the execute bit set the file is run directly and not passed to the opener. The run then
    // fails because the interpreter in its first line does not exist.
    broken.setExecutePermission (true);
    EXPECT_FALSE (lumo::startInstallerDirectly (broken, {}));

    // No file at all.
    EXPECT_FALSE (lumo::startInstallerDirectly (folder.getChildFile ("missing.exe"), {}));
}
} // namespace
