#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

#include <cstdlib>
#include <sys/stat.h>

namespace plexa::test
{
namespace
{

using SongDialogZenity = PlexaComponentTest;

// The desktop dialog once for real: a stand-in zenity first on PATH (before the
// first dialog of the process, which decides once whether one exists) records
// its arguments and answers with the path in a file.
TEST_F (SongDialogZenity, TheSaveAndOpenDialogsGoThroughTheDesktopDialog)
{
    const auto bin = juce::File::createTempFile ("zenity-bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto args = bin.getChildFile ("args.txt");
    const auto answer = bin.getChildFile ("answer.txt");
    const auto script = bin.getChildFile ("zenity");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                         + args.getFullPathName() + "'\ncat '" + answer.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    const auto songs = juce::File::createTempFile ("zenity-songs");
    ASSERT_TRUE (songs.createDirectory());
    auto& c = make();
    c.properties.getUserSettings()->setValue ("lastDir", songs.getFullPathName());
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "Am G", true } };
    }
    c.songNameEditor.setText (utf8 ("Gül/Dalı"));

    const auto saved = songs.getChildFile ("kayit.zsng");
    ASSERT_TRUE (answer.replaceWithText (saved.getFullPathName() + "\n", false, false, "\n"));
    c.saveButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }, 15000));
    const auto saveArgs = juce::StringArray::fromLines (args.loadFileAsString());
    EXPECT_TRUE (saveArgs.contains ("--save"));
    EXPECT_TRUE (saveArgs.contains ("--title=.zsng kaydet"));
    EXPECT_TRUE (saveArgs.contains ("--file-filter=*.zsng"));
    EXPECT_TRUE (saveArgs.contains ("--confirm-overwrite"));
    EXPECT_TRUE (saveArgs.contains (utf8 ("--filename=GülDalı.zsng"))) << saveArgs.joinIntoString (" ");
    EXPECT_TRUE (saved.loadFileAsString().contains (utf8 ("name=Gül/Dalı\n")));

    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections.clear();
    }
    c.openButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { const juce::ScopedLock sl (c.arr.lock); return c.arr.sections.size() == 1; }, 15000));
    const auto openArgs = juce::StringArray::fromLines (args.loadFileAsString());
    EXPECT_TRUE (openArgs.contains (utf8 ("--title=.zsng aç"))) << openArgs.joinIntoString (" ");
    EXPECT_FALSE (openArgs.contains ("--save"));
    EXPECT_EQ (c.tabs.getCurrentTabIndex(), 1);

    // A FIFO chosen in the dialog is a file that cannot be read, and the window goes on.
    const auto pipe = songs.getChildFile ("boru.zsng");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (answer.replaceWithText (pipe.getFullPathName() + "\n", false, false, "\n"));
    c.openButton.triggerClick();
    const auto unreadable = utf8 ("boru.zsng: ZSNG1 başlığı yok");
    EXPECT_TRUE (pumpUntil ([&] { return c.statusLabel.getText() == unreadable; }, 15000)) << c.statusLabel.getText();
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.sections.size(), 1u);
    }

    workingDirectory.setAsCurrentWorkingDirectory();
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    component.reset();
    bin.deleteRecursively();
    songs.deleteRecursively();
}

} // namespace
} // namespace plexa::test
