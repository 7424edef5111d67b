#include "notation/files/CheckedWrite.h"
#include "notation/Utf8.h"
#include "tests/notation/files/FifoPartner.h"
#include "tests/notation/files/FileSystemShim.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SongFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa::test
{
namespace
{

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

struct stat statOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info;
}

using CheckedWrite = SongInAFolder;

TEST_F (CheckedWrite, ReplacesTheFileWithExactlyTheBytes)
{
    const auto text = utf8 ("ZSNG1\nname=Gül\r\n[Intro] Am\n");
    ASSERT_TRUE (writeFileChecked (target, text));
    EXPECT_EQ (bytesOf (target), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    ASSERT_TRUE (writeFileChecked (target, juce::String()));
    EXPECT_EQ (target.getSize(), 0);

    const auto fresh = folder.getChildFile ("yeni.zsng");
    ASSERT_TRUE (writeFileChecked (fresh, text));
    EXPECT_EQ (fresh.loadFileAsString(), text);
    EXPECT_EQ (hiddenNames (folder), juce::StringArray());
}

TEST_F (CheckedWrite, AWriteCutShortByTheFileSizeLimitLeavesTheOldFile)
{
    // A second name makes the write go into the song itself; without one it goes
    // to a new file. Shorter than the old bytes (a write error alone tells: the
    // song is cut to the new length all the same), longer, and larger than a
    // stream's buffer.
    for (const bool hardLinked : { false, true })
        for (const auto size : { 1516, 5000, 200000 })
        {
            SCOPED_TRACE ((hardLinked ? "hard-linked, " : "one name, ") + juce::String (size));
            const auto second = folder.getChildFile ("second.zsng");
            if (hardLinked)
                ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
            const auto inode = statOf (target).st_ino;
            const auto text = repeated ("x", size);

            const int code = underFileSizeLimit (100, [&] { return writeFileChecked (target, text) ? 1 : 0; });

            EXPECT_EQ (code, 0) << "1: reported success";
            expectOldFileAlone (hardLinked ? 2 : 1);
            EXPECT_EQ (statOf (target).st_ino, inode);
            if (hardLinked)
            {
                EXPECT_EQ (second.loadFileAsString(), oldText);
                ASSERT_TRUE (second.deleteFile());
            }
        }
}

TEST_F (CheckedWrite, AReadOnlyFileIsLeftAsItWasAndAReadOnlyFolderGetsNoNewFile)
{
    const auto text = juce::String ("ZSNG1\n[Intro] C\n");

    ASSERT_TRUE (target.setReadOnly (true));
    EXPECT_EQ (inChild ([&] { obeyFilePermissions(); return writeFileChecked (target, text) ? 1 : 0; }), 0);
    expectOldFileAlone();
    ASSERT_TRUE (target.setReadOnly (false));

    // A song we may write is written into, though its folder takes no new file.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    const auto inode = statOf (target).st_ino;
    EXPECT_EQ (inChild ([&]
    {
        obeyFilePermissions();
        const bool over = writeFileChecked (target, text);
        const bool beside = writeFileChecked (folder.getChildFile ("yeni.zsng"), text);
        return (over ? 0 : 1) | (beside ? 2 : 0);
    }), 0);
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_EQ (target.loadFileAsString(), text);
    EXPECT_EQ (statOf (target).st_ino, inode);
    EXPECT_FALSE (folder.getChildFile ("yeni.zsng").exists());
    EXPECT_EQ (hiddenNames (folder), juce::StringArray());
}

TEST_F (CheckedWrite, RootSavingAnothersSongKeepsItsOwnerGroupAndSetIdBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";

    // The owner's change clears set-id bits: it must come before the rights.
    for (const mode_t rights : { 06755, 02775, 04700, 0640 })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) rights));
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 2001, 3000), 0);
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), rights), 0);
        const auto before = statOf (target);

        ASSERT_TRUE (writeFileChecked (target, "ZSNG1\n[Intro] C\n"));

        const auto after = statOf (target);
        EXPECT_EQ (target.loadFileAsString(), "ZSNG1\n[Intro] C\n");
        EXPECT_EQ (after.st_uid, 2001u);
        EXPECT_EQ (after.st_gid, 3000u);
        EXPECT_EQ (after.st_mode & 07777, rights);
        EXPECT_NE (after.st_ino, before.st_ino) << "a file that can carry everything is renamed over the song";
        EXPECT_EQ (hiddenNames (folder), juce::StringArray());
    }
}

TEST_F (CheckedWrite, NamesUpToTheFileSystemsLimitAreSavedWithoutATemporaryFileLeft)
{
    const auto text = juce::String ("ZSNG1\n[Intro] C\n");
    for (const int bytes : { 240, 250, 255 })
    {
        SCOPED_TRACE (bytes);
        // Two-byte letters count twice: the limit is in bytes.
        const auto name = juce::String::repeatedString (utf8 ("ş"), (bytes - 6) / 2)
                          + juce::String::repeatedString ("a", (bytes - 6) % 2 + 1) + ".zsng";
        ASSERT_EQ ((int) name.getNumBytesAsUTF8(), bytes);
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeFileChecked (file, text));
        EXPECT_EQ (file.loadFileAsString(), text);
        EXPECT_EQ (hiddenNames (folder), juce::StringArray());
        ASSERT_TRUE (writeFileChecked (file, text + "[MainA] G\n")) << "replacing it, too";
        EXPECT_EQ (hiddenNames (folder), juce::StringArray());
        file.deleteFile();
    }
}

// A FIFO is refused before it is opened: an open would release whoever waits at
// its other end (and, without a partner, could wait itself).
TEST_F (CheckedWrite, AFifoAReaderWaitsOnIsNeverOpened)
{
    const auto fifo = folder.getChildFile ("pipe.zsng");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0666), 0);
    const FifoPartner reader (fifo, O_RDONLY);

    EXPECT_FALSE (writeFileChecked (fifo, "ZSNG1\n[Intro] C\n"));
    EXPECT_TRUE (reader.stillWaits()) << "the save opened the FIFO";
}

// A file system that takes half of each write and reports it whole: only the
// size of what reached the disk tells.
TEST_F (CheckedWrite, AWriteTheFileSystemCutsShortWhileReportingItWholeIsRefused)
{
    const auto run = underShim ("short-writes", folder, "savesAreRefused");
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_GT (run.answered, 0) << "the stand-in was not in place";
    expectOldFileAlone();
}

TEST (UnderAMisbehavingFileSystem, DISABLED_savesAreRefused)
{
    const auto folder = shimFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_FALSE (writeFileChecked (folder.getChildFile (utf8 ("Şarkı.zsng")), repeated ("[Intro] C\n", 300)));
    EXPECT_FALSE (writeFileChecked (folder.getChildFile ("yeni.zsng"), repeated ("[Intro] C\n", 300)));
    reportShimCalls();
}

} // namespace
} // namespace plexa::test
