#pragma once

// A song in a scratch folder of its own, for tests of writing files: what is left
// in the folder afterwards tells whether a write kept its word.

#include "tests/support/ChildProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace plexa::test
{

// Names in the folder that nobody asked for: a temporary file left behind.
inline juce::StringArray hiddenNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    return names;
}

// Runs the body in a child whose writes past the file size limit fail instead of
// ending it, as in the program; its exit code, 3 when the limit could not be set.
inline int underFileSizeLimit (rlim_t bytes, const std::function<int()>& body)
{
    return inChild ([&]
    {
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, bytes };
        return setrlimit (RLIMIT_FSIZE, &limit) == 0 ? body() : 3;
    });
}

class SongInAFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("songs");
        ASSERT_TRUE (folder.createDirectory());
        target = folder.getChildFile (juce::String::fromUTF8 ("Şarkı.zsng"));
        ASSERT_TRUE (target.replaceWithText (oldText, false, false, "\n"));
    }
    void TearDown() override
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // Nothing but the song (and its further names) is left behind, and it holds its old bytes.
    void expectOldFileAlone (int names = 1)
    {
        EXPECT_EQ (target.loadFileAsString(), oldText);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), names);
        EXPECT_EQ (hiddenNames (folder), juce::StringArray()) << "no temporary file";
    }

    juce::String oldText = juce::String::repeatedString ("[MainA] Am F C G\n", 212); // 3604 bytes
    juce::File folder, target;
};

} // namespace plexa::test
