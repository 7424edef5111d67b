/*
 * Checks that a file write either puts down exactly the given bytes or reports failure and leaves
 * the old file whole, with no temporary file beside it. Each test starts from a new folder that
 * holds one known file. The failures come from real file size limits and permissions, taken on in
 * a forked child so that the test process keeps its own. The child hands back only an exit code,
 * and the parent then inspects the folder they share.
 */
#include "app/CheckedWrite.h"
#include "tests/app/PlexaComponentFixture.h"

#include <linux/capability.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plexa::test
{
namespace
{

// Runs the function in a forked child and gives its exit code (-1 when it did not exit).
int inChild (const std::function<int()>& body)
{
    const pid_t pid = fork();
    // _exit skips the exit handlers and static destructors inherited from the parent, so the child
    // cannot run the test program's own shutdown.
    if (pid == 0)
        _exit (body());

    int status = 0;
    // A child killed by a signal has no exit code. It gives -1, which matches none of the codes
    // the tests expect.
    if (pid < 0 || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;
    return WEXITSTATUS (status);
}

// Permissions hold for this process as for anyone: root loses its right to
// ignore them (only ever called in a child).
void obeyFilePermissions()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    // Version 3 of the call describes 64 capabilities as two blocks of 32 bits. The three cleared
    // below have numbers under 32, so only the first block changes.
    __user_cap_data_struct data[2] {};
    if (syscall (SYS_capget, &header, data) != 0)
        return;
    for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        for (auto* set : { &data[0].effective, &data[0].permitted, &data[0].inheritable })
            *set &= ~(1u << cap);
    syscall (SYS_capset, &header, data);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

class CheckedWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder itself still has to be created.
        folder = juce::File::createTempFile ("checked");
        ASSERT_TRUE (folder.createDirectory());
        target = folder.getChildFile (utf8 ("Şarkı.zsng"));
        ASSERT_TRUE (target.replaceWithText (oldText, false, false, "\n"));
    }
    void TearDown() override
    {
        // A test that stops early can leave the folder or the file read-only. Write permission is
        // given back first so that the deletion can succeed.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // Nothing but the target is left behind, and it holds its old bytes.
    void expectOldFileAlone()
    {
        EXPECT_EQ (target.loadFileAsString(), oldText);
        // Hidden files are left out here and looked for separately below, so a leftover dot file
        // gets its own message.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file";
    }

    juce::String oldText = repeated ("[MainA] Am F C G\n", 212); // 3604 bytes
    juce::File folder, target;
};

TEST_F (CheckedWrite, ReplacesTheFileWithExactlyTheBytes)
{
    // The mixed line endings and the letter outside ASCII would show up a write that converts
    // either of them.
    const auto text = utf8 ("ZSNG1\nname=Gül\r\n[Intro] Am\n");
    ASSERT_TRUE (writeFileChecked (target, text));
    EXPECT_EQ (bytesOf (target), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    // An empty text is a valid write that leaves a file of zero bytes, not a failure.
    ASSERT_TRUE (writeFileChecked (target, juce::String()));
    EXPECT_EQ (target.getSize(), 0);

    const auto fresh = folder.getChildFile ("yeni.zsng");
    ASSERT_TRUE (writeFileChecked (fresh, text));
    EXPECT_EQ (fresh.loadFileAsString(), text);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (CheckedWrite, AWriteCutShortByTheFileSizeLimitLeavesTheOldFile)
{
    // Smaller than the stream's buffer (fails only at the flush) and larger (fails in the write).
    for (const auto size : { 1516, 200000 })
    {
        SCOPED_TRACE (size);
        const auto text = repeated ("x", size);
        const int code = inChild ([&]
        {
            // By default this signal kills a process that passes its file size limit. Once it is
            // ignored, the write call returns an error, which is what the test needs to reach
            // writeFileChecked.
            std::signal (SIGXFSZ, SIG_IGN);
            const rlimit limit { 100, 100 };
            // Code 3 marks a limit that could not be set, so a broken setup is not taken for the
            // expected 0.
            if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
                return 3;
            return writeFileChecked (target, text) ? 1 : 0;
        });
        EXPECT_EQ (code, 0) << "1: reported success";
        expectOldFileAlone();
    }
}

TEST_F (CheckedWrite, AReadOnlyFolderOrFileIsLeftAsItWas)
{
    const auto text = juce::String ("ZSNG1\n[Intro] C\n");

    // The folder stays writable here. The system would allow a rename over the file, since that
    // depends on the folder's permissions alone, yet the write must still be refused.
    ASSERT_TRUE (target.setReadOnly (true));
    EXPECT_EQ (inChild ([&] { obeyFilePermissions(); return writeFileChecked (target, text) ? 1 : 0; }), 0);
    expectOldFileAlone();
    ASSERT_TRUE (target.setReadOnly (false));

    // Now the file is writable but the folder accepts no new, renamed or removed entries.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_EQ (inChild ([&]
    {
        obeyFilePermissions();
        // Both writes are tried before the result is formed, so a success of either one gives 1.
        const bool over = writeFileChecked (target, text);
        const bool beside = writeFileChecked (folder.getChildFile ("yeni.zsng"), text);
        return over || beside ? 1 : 0;
    }), 0);
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    expectOldFileAlone();
}

TEST_F (CheckedWrite, SavingASongUnderTheFileSizeLimitReportsTheFailure)
{
    PlexaComponent c;
    // The chord text alone is 30 times 19 characters, 570 bytes, well over the limit of 100.
    const std::vector<SectionRow> rows (30, SectionRow { "MainA", "Am F C G Dm E7 Am*2", false });
    SongInfo info;
    info.style = "Pop16";

    const int code = inChild ([&]
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { 100, 100 };
        if (setrlimit (RLIMIT_FSIZE, &limit) != 0)
            return 3;
        c.saveZsng (target, info, rows);
        // The outcome of the save is read from the log, in the child, because the parent's copy of
        // the component never sees these lines.
        const juce::ScopedLock sl (c.logLinesLock);
        for (const auto& line : c.logLines)
        {
            if (line.contains ("kaydedildi"))
                return 1;
            // Only the end of the line is compared, as the part up to the bracket is not fixed by
            // the test.
            if (line.endsWith (utf8 ("] Yazılamadı: ") + target.getFullPathName()))
                return 0;
        }
        return 2;
    });
    EXPECT_EQ (code, 0) << "1: reported as saved, 2: no message";
    expectOldFileAlone();
}

} // namespace
} // namespace plexa::test
