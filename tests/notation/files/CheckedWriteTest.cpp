#include "notation/files/CheckedWrite.h"
#include "notation/Utf8.h"
#include "tests/support/ChildProcess.h"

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

// Names in the folder that nobody asked for: a temporary file left behind.
juce::StringArray hiddenNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    return names;
}

// Writes past the file size limit fail instead of ending the child, as in the program.
int underFileSizeLimit (rlim_t bytes, const std::function<int()>& body)
{
    return inChild ([&]
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, bytes };
        return setrlimit (RLIMIT_FSIZE, &limit) == 0 ? body() : 3;
    });
}

class CheckedWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("checked");
        ASSERT_TRUE (folder.createDirectory());
        target = folder.getChildFile (utf8 ("Şarkı.zsng"));
        ASSERT_TRUE (target.replaceWithText (oldText, false, false, "\n"));
    }
    void TearDown() override
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // Nothing but the target (and its second name) is left behind, and it holds its old bytes.
    void expectOldFileAlone (int names = 1)
    {
        EXPECT_EQ (target.loadFileAsString(), oldText);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), names);
        EXPECT_EQ (hiddenNames (folder), juce::StringArray()) << "no temporary file";
    }

    juce::String oldText = repeated ("[MainA] Am F C G\n", 212); // 3604 bytes
    juce::File folder, target;
};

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
    // Smaller than the stream's buffer (fails only at the flush) and larger (fails in the write).
    for (const auto size : { 1516, 200000 })
    {
        SCOPED_TRACE (size);
        const auto text = repeated ("x", size);
        const int code = underFileSizeLimit (100, [&] { return writeFileChecked (target, text) ? 1 : 0; });
        EXPECT_EQ (code, 0) << "1: reported success";
        expectOldFileAlone();
    }
}

TEST_F (CheckedWrite, AReadOnlyFolderOrFileIsLeftAsItWas)
{
    const auto text = juce::String ("ZSNG1\n[Intro] C\n");

    ASSERT_TRUE (target.setReadOnly (true));
    EXPECT_EQ (inChild ([&] { obeyFilePermissions(); return writeFileChecked (target, text) ? 1 : 0; }), 0);
    expectOldFileAlone();
    ASSERT_TRUE (target.setReadOnly (false));

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_EQ (inChild ([&]
    {
        obeyFilePermissions();
        const bool over = writeFileChecked (target, text);
        const bool beside = writeFileChecked (folder.getChildFile ("yeni.zsng"), text);
        return over || beside ? 1 : 0;
    }), 0);
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    expectOldFileAlone();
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

} // namespace
} // namespace plexa::test
