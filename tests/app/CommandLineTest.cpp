/*
 * Checks how a list of program arguments is turned into one request: do nothing, open a song, or
 * run a diagnostic with an output file and a duration. The table test passes readCommandLine an
 * explicit working folder and sets the process's own folder to a different one, so that the two
 * cannot be confused. Real files in a temporary folder are needed because a song is opened only if
 * it exists. The second test covers leadingInteger, whose rules for odd and oversized numbers
 * match those the table expects for the seconds.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace plexa::test
{
namespace
{

using Action = CommandLineRequest::Action;

// A folder with a song, a song whose name has blanks and a sub-folder.
class CommandLineWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder has to be created before the
        // songs can be written into it.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (song.replaceWithText ("ZSNG1\n"));
        ASSERT_TRUE (blankSong.replaceWithText ("ZSNG1\n"));
        ASSERT_TRUE (subFolder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the paths below are built from this one.
    juce::File folder = juce::File::createTempFile ("cmdline");
    juce::File working = folder.getChildFile ("work");
    juce::File song = folder.getChildFile ("song.zsng");
    juce::File blankSong = folder.getChildFile ("my song.zsng");
    juce::File subFolder = folder.getChildFile ("sub");
};

TEST_F (CommandLineWalk, TheFirstQualifyingArgumentDecides)
{
    ASSERT_TRUE (working.createDirectory());
    const auto abs = song.getFullPathName();
    // The blanks inside the quotes are dropped when a song is opened. The paths after --diag
    // differ, as they keep their blanks once the quotes are off.
    const auto quotedBlank = "\"  " + blankSong.getFullPathName() + "  \"";
    const int intMax = std::numeric_limits<int>::max();

    struct Row
    {
        const char* what;
        juce::StringArray arguments;
        // Arguments are read from left to right and the first one that qualifies decides. The flag
        // qualifies only with two arguments after it; with fewer it is passed over, and the
        // argument behind it is judged as a song. A song qualifies if it is an absolute path to an
        // existing file, so folders, missing files and relative names are skipped.
        Action action;
        // For a diagnostic run, relative paths are resolved against the working folder and need
        // not exist: ../s.zsng climbs from work to its parent folder.
        juce::File song; // the song to open or run
        juce::File out;
        // Without a number above zero the run lasts 14 seconds, which covers a missing value, a
        // word, 0 and -5. Leading digits are enough, so 7abc gives 7, but a quoted 5 starts with
        // no digit and gives 14. Values too large stop at the largest int, and one below the
        // smallest int is still negative, so it gives 14 as well.
        int seconds;
    };
    const Row rows[] = {
        { "no arguments", {}, Action::nothing, {}, {}, 0 },
        { "song and output only", { "--diag", "s.zsng", "out.txt" }, Action::diagnosticRun, working.getChildFile ("s.zsng"), working.getChildFile ("out.txt"), 14 },
        { "seconds given", { "--diag", "s.zsng", "out.txt", "20" }, Action::diagnosticRun, working.getChildFile ("s.zsng"), working.getChildFile ("out.txt"), 20 },
        { "zero seconds", { "--diag", "s", "o", "0" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "negative seconds", { "--diag", "s", "o", "-5" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "a word for seconds", { "--diag", "s", "o", "abc" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "digits then letters", { "--diag", "s", "o", "7abc" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 7 },
        { "blank and plus sign", { "--diag", "s", "o", " +9" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 9 },
        { "quoted seconds are not unquoted", { "--diag", "s", "o", "\"5\"" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "largest int", { "--diag", "s", "o", "2147483647" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), intMax },
        { "one past the largest int", { "--diag", "s", "o", "2147483648" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), intMax },
        { "twenty digits", { "--diag", "s", "o", "99999999999999999999" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), intMax },
        { "one below the smallest int", { "--diag", "s", "o", "-2147483649" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "relative paths climb from the working folder", { "--diag", "../s.zsng", "sub/o.txt" }, Action::diagnosticRun, folder.getChildFile ("s.zsng"), working.getChildFile ("sub/o.txt"), 14 },
        { "absolute paths stay", { "--diag", abs, "/nowhere/o.txt" }, Action::diagnosticRun, song, juce::File ("/nowhere/o.txt"), 14 },
        { "quotes come off the paths, blanks stay", { "--diag", "\" a b.zsng\"", "'out dir/o.txt'" }, Action::diagnosticRun, working.getChildFile (" a b.zsng"), working.getChildFile ("out dir/o.txt"), 14 },
        { "a quoted flag", { "'--diag'", "s", "o" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "a padded flag", { " --diag\t", "s", "o" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "words before the flag are passed over", { "foo", "", "--diag", "s", "o" }, Action::diagnosticRun, working.getChildFile ("s"), working.getChildFile ("o"), 14 },
        { "flag with one argument: that argument opens", { "--diag", abs }, Action::openSong, song, {}, 0 },
        { "flag with one relative argument", { "--diag", "s.zsng" }, Action::nothing, {}, {}, 0 },
        { "flag in capitals is passed over", { "--DIAG", "s", abs }, Action::openSong, song, {}, 0 },
        { "a song before the flag wins", { abs, "--diag", "s", "o" }, Action::openSong, song, {}, 0 },
        { "a quoted path with blanks", { quotedBlank }, Action::openSong, blankSong, {}, 0 },
        { "a relative path of an existing song", { "song.zsng" }, Action::nothing, {}, {}, 0 },
        { "a missing file", { folder.getChildFile ("missing.zsng").getFullPathName() }, Action::nothing, {}, {}, 0 },
        { "a folder, then a song", { subFolder.getFullPathName(), abs }, Action::openSong, song, {}, 0 },
        { "only a folder", { subFolder.getFullPathName() }, Action::nothing, {}, {}, 0 },
        { "quote characters alone", { "\"", "''" }, Action::nothing, {}, {}, 0 },
    };

    // A relative name that exists in the process's working folder is still not opened.
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    // song.zsng does exist in this folder, so the row with that relative name would open it if the
    // process's folder were consulted.
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto request = readCommandLine (row.arguments, working);
        EXPECT_EQ (request.action, row.action);
        // After a wrong action the remaining fields would only add noise, and a request to do
        // nothing has no paths to compare.
        if (request.action != row.action || row.action == Action::nothing)
            continue;
        EXPECT_EQ (request.song.getFullPathName(), row.song.getFullPathName());
        // An opened song uses neither output nor seconds, so those columns are just placeholders
        // in its rows.
        if (row.action == Action::diagnosticRun)
        {
            EXPECT_EQ (request.out.getFullPathName(), row.out.getFullPathName());
            EXPECT_EQ (request.seconds, row.seconds);
        }
    }

    // The setting belongs to the whole process, and TearDown is about to delete the folder it
    // points to.
    previous.setAsCurrentWorkingDirectory();
}

TEST (LeadingInteger, ReadsWithinTheIntRange)
{
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    // Leading blanks and tabs are skipped, one sign is accepted, and reading stops at the first
    // character that is not a digit, so "1 2" gives 1. Without digits the result is 0. Values
    // outside the int range stop at its nearest end: 2147483648 becomes 2147483647. Length alone
    // is no overflow, as the long run of zeros before the 7 shows.
    const std::pair<const char*, int> rows[] = {
        { "", 0 }, { "x1", 0 }, { "-", 0 }, { "+", 0 }, { "12", 12 }, { "  -3x", -3 }, { "\t4", 4 }, { "1 2", 1 },
        { "2147483647", intMax }, { "2147483648", intMax }, { "-2147483648", intMin }, { "-2147483649", intMin },
        { "000000000000000000000000007", 7 }, { "-99999999999999999999999", intMin },
    };
    // The text is printed in quotes so that blanks and an empty string can be seen in a failure
    // message.
    for (const auto& [text, expected] : rows)
        EXPECT_EQ (leadingInteger (text), expected) << '"' << text << '"';
}

} // namespace
} // namespace plexa::test
