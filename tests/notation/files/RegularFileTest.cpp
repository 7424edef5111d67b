#include "notation/files/PosixDescriptor.h"
#include "notation/files/RegularFile.h"
#include "tests/notation/files/FifoPartner.h"
#include "tests/notation/files/FileSystemShim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plexa
{
namespace
{
using test::reportShimCalls;
using test::shimFolder;
using test::underShim;

class RegularFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run. A failed ASSERT here keeps the test body from running.
        folder = juce::File::createTempFile ("regular-file");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const char* name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        // create leaves an existing file as it is, so without this an empty case reusing a name
        // would keep the earlier bytes. The checks below are EXPECTs because ASSERT needs a
        // function returning void.
        file.deleteFile();
        // replaceWithData deletes the file when given no bytes.
        EXPECT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_TRUE (file.existsAsFile());
        return file;
    }

    juce::File sparse (const char* name, off_t size)
    {
        const auto file = folder.getChildFile (name);
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE (fd, 0);
        // Sets the length without writing data, so even the 5 GB file takes hardly any disk space
        // where the file system supports holes. Such a file reads as zeros.
        EXPECT_EQ (::ftruncate (fd, size), 0);
        ::close (fd);
        return file;
    }

    juce::File fifo (const char* name)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
        return file;
    }

    juce::File link (const char* name, const juce::File& target)
    {
        const auto file = folder.getChildFile (name);
        // The target may be missing, as the dangling link needs; true lets the link replace one of
        // the same name.
        EXPECT_TRUE (target.createSymbolicLink (file, true));
        return file;
    }

    juce::File folder;
};

// Bytes, or "<none>" for a file that cannot be read, "<too large>" for one past the limit.
std::string contentOf (const FileContent& content)
{
    // An empty file that was read gives "", which keeps it distinct from both kinds of refusal.
    switch (content.outcome)
    {
        case FileContent::Outcome::read: return content.bytes.toString().toStdString();
        case FileContent::Outcome::tooLarge: return "<too large>";
        case FileContent::Outcome::unreadable: break;
    }
    return "<none>";
}

// A reader that blocks fails the case instead of hanging the suite; a FIFO
// writer opened afterwards releases it.
FileContent readWithin (const juce::File& file, std::size_t limit)
{
    // launch::async forces a separate thread; a deferred task would run only inside get, and the
    // timeout could never be seen. File and limit are captured by value.
    auto pending = std::async (std::launch::async, [file, limit] { return readRegularFile (file, limit); });
    if (pending.wait_for (std::chrono::seconds (30)) == std::future_status::timeout)
    {
        ADD_FAILURE() << file.getFullPathName() << " blocked the reader";
        // With O_NONBLOCK this open succeeds only if a reader has the FIFO open and fails at once
        // otherwise, so the release cannot block in turn. Closing it again gives the reader its
        // end of file.
        const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }
    return pending.get();
}

TEST_F (RegularFile, readsOnlyRegularFilesWithinTheLimit)
{
    constexpr std::size_t limit = 1000;
    const std::string song = "ZSNG1\nname=Yaz\n[MainA] Am F C G\n";
    const auto songFile = write ("song.zsng", song);

    struct Case
    {
        const char* what;
        // Called only when the row's turn comes, inside its SCOPED_TRACE, so a failure while
        // building the file also names the row.
        std::function<juce::File()> make;
        std::string expected;
    };
    const Case cases[] = {
        { "a song", [&] { return songFile; }, song },
        { "an empty file", [&] { return write ("empty.zsng", {}); }, "" },
        { "exactly the limit", [&] { return write ("full.zsng", std::string (limit, 'x')); }, std::string (limit, 'x') },
        { "one byte over the limit", [&] { return write ("over.zsng", std::string (limit + 1, 'x')); }, "<too large>" },
        { "a sparse file of 5 GB", [&] { return sparse ("huge.zsng", (off_t) 5 << 30); }, "<too large>" },
        { "a missing file", [&] { return folder.getChildFile ("missing.zsng"); }, "<none>" },
        { "a folder", [&] { return folder; }, "<none>" },
        { "a FIFO without a writer", [&] { return fifo ("pipe.zsng"); }, "<none>" },
        { "an endless device", [] { return juce::File ("/dev/zero"); }, "<none>" },
        { "a device that reads empty", [] { return juce::File ("/dev/null"); }, "<none>" },
        { "a link to a song", [&] { return link ("link.zsng", songFile); }, song },
        { "a link to a FIFO", [&] { return link ("pipelink.zsng", fifo ("pipe2.zsng")); }, "<none>" },
        { "a link to a device", [&] { return link ("zerolink.zsng", juce::File ("/dev/zero")); }, "<none>" },
        { "a dangling link", [&] { return link ("dangling.zsng", folder.getChildFile ("gone.zsng")); }, "<none>" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        EXPECT_EQ (contentOf (readWithin (row.make(), limit)), row.expected);
    }
}

TEST_F (RegularFile, theSongLimitRejectsAFileJustPastItWithoutReadingIt)
{
    EXPECT_EQ (readRegularFile (sparse ("past.zsng", (off_t) songFileByteLimit + 1), songFileByteLimit).outcome,
               FileContent::Outcome::tooLarge);
    // The accepted file is all zeros, so its size is what there is to compare.
    const auto atLimit = readRegularFile (sparse ("at.zsng", (off_t) songFileByteLimit), songFileByteLimit);
    ASSERT_EQ (atLimit.outcome, FileContent::Outcome::read);
    EXPECT_EQ (atLimit.bytes.getSize(), songFileByteLimit);
}

TEST_F (RegularFile, aFileWhoseSizeIsNotKnownBeforeReadingIsReadToItsEnd)
{
    // Files of /proc report a size of 0 and yet hold text.
    const auto status = readRegularFile (juce::File ("/proc/self/status"), songFileByteLimit);
    ASSERT_EQ (status.outcome, FileContent::Outcome::read);
    EXPECT_TRUE (status.bytes.toString().startsWith ("Name:"));
    // The reported size of 0 passes any limit, so only counting the bytes as they arrive can show
    // that there are more than 10.
    EXPECT_EQ (readRegularFile (juce::File ("/proc/self/status"), 10).outcome, FileContent::Outcome::tooLarge);
}

TEST_F (RegularFile, aDescriptorOpenedNonBlockingIsReadToItsEndAsABlockingOneWouldBe)
{
    // Some file systems answer "try again" on a regular file opened non-blocking;
    // a pipe whose writer pauses between its pieces answers the same.
    int ends[2];
    ASSERT_EQ (::pipe2 (ends, O_NONBLOCK), 0);
    const PosixDescriptor reader (ends[0]);
    const std::string pieces[] = { "ZSNG1\n", "name=Yaz\n", "[MainA] Am F C G\n" };
    std::thread writer ([&]
    {
        // A pipe reports its end only once no write end is open. The write end therefore lives in
        // the thread; held by the test body it would outlast the read.
        const PosixDescriptor out (ends[1]);
        for (const auto& piece : pieces)
        {
            // Pausing before the first piece too lets the reader meet an empty pipe at the start
            // as well as between pieces.
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            ASSERT_EQ (::write (out.get(), piece.data(), piece.size()), (ssize_t) piece.size());
        }
    });
    const auto content = readToEnd (reader.get(), 1000, 0);
    writer.join();
    EXPECT_EQ (contentOf (content), pieces[0] + pieces[1] + pieces[2]);
}

// A FIFO is refused before it is opened: an open would release a writer that
// waits at its other end.
TEST_F (RegularFile, aFifoAWriterWaitsOnIsNeverOpened)
{
    const auto pipe = fifo ("waiting.zsng");
    const test::FifoPartner writer (pipe, O_WRONLY);

    EXPECT_EQ (contentOf (readWithin (pipe, 1000)), "<none>");
    EXPECT_TRUE (writer.stillWaits()) << "the reader opened the FIFO";
}

// A file system that answers "try again" to every read of a regular file (some
// FUSE mounts do): waiting for readiness is no help, since poll answers at once
// for a regular file, so a reader that retries spins a core. It gives up at once.
TEST_F (RegularFile, aFileSystemThatAlwaysAnswersTryAgainGivesNothingWithoutSpinning)
{
    write ("song.zsng", "ZSNG1\n[MainA] Am F C G\n");
    const auto run = underShim ("eagain-reads", folder, "readsAreGivenUp");
    EXPECT_EQ (run.exitCode, 0);
    // The count stays -1 when the child left no report, which fails here as 0 does.
    EXPECT_GE (run.answered, 1) << "the stand-in was not in place";
    EXPECT_LE (run.answered, 3) << "the reader asked again and again";
}

// underShim builds its filter from this suite name, the DISABLED_ prefix and the name passed
// above; they must change together, or the child runs no test and leaves no report.
TEST (UnderAMisbehavingFileSystem, DISABLED_readsAreGivenUp)
{
    const auto song = shimFolder().getChildFile ("song.zsng");
    ASSERT_TRUE (song.existsAsFile());
    EXPECT_EQ (contentOf (readRegularFile (song, 1000)), "<none>");
    // Comes after the read so that the count includes it; a failed ASSERT above returns first and
    // leaves no report.
    reportShimCalls();
}

TEST_F (RegularFile, textIsDecodedAsTheFrameworkDecodesAWholeFile)
{
    // The lengths 10 and 15 are spelled out because a plain literal would end at its first zero
    // byte. The last case has 7 bytes after a UTF-16 mark, so half a unit is left over.
    const std::string cases[] = {
        "",
        "ZSNG1\nname=G\xc3\xbcl\n",
        "\xef\xbb\xbfZSNG1\n",                     // UTF-8 byte-order mark
        std::string ("\xff\xfeZ\0S\0N\0G\0", 10), // UTF-16 little-endian
        std::string ("ZSNG1\0[Intro] C", 15),
        "\xff\xfe\xc3ZSNG1\n",
    };
    for (const auto& bytes : cases)
    {
        const auto file = write ("text.zsng", bytes);
        // The expected text comes from JUCE's own loader, so the two must agree even on malformed
        // bytes.
        EXPECT_EQ (readRegularFileText (file, songFileByteLimit), file.loadFileAsString());
    }
    EXPECT_EQ (readRegularFileText (juce::File ("/dev/zero"), songFileByteLimit), juce::String());
    // 16 bytes against a limit of 8: the text is refused whole, not cut to its first 8 bytes.
    EXPECT_EQ (readRegularFileText (write ("long.zsng", "ZSNG1\n[MainA] C\n"), 8), juce::String());
}

} // namespace
} // namespace plexa
