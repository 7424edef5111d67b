/*
 * Drives the open and save dialogs end to end through a shell script that takes zenity's place on
 * PATH. A test writes the path to be chosen into the answer file, clicks a button and pumps
 * messages until the effect shows, then reads back which arguments and start folder the script was
 * given. PATH, HOME and the working directory belong to the whole process, so the tests put them
 * back before later ones run.
 */
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

#include <cstdlib>
#include <sys/stat.h>

namespace plexa::test
{
namespace
{

using SongDialogZenity = PlexaComponentTest;

// A stand-in zenity first on PATH (before the first dialog of the process, which
// decides once whether one exists): it records its folder and its arguments (the
// whole list at once) and answers with the path in a file.
struct StandInZenity
{
    StandInZenity()
    {
        // The script writes folder.txt before it moves args.txt into place, so a test that sees
        // args.txt can read the start folder as well. The move is a rename within one folder, so a
        // half-written argument list is not seen under the final name. Its output is the chosen
        // path; without an answer file cat prints nothing there.
        bin.createDirectory();
        bin.getChildFile ("zenity").replaceWithText ("#!/bin/sh\npwd > '" + folder.getFullPathName()
                                                         + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                                         + args.getFullPathName() + ".new' && mv '"
                                                         + args.getFullPathName() + ".new' '"
                                                         + args.getFullPathName() + "'\ncat '"
                                                         + answer.getFullPathName() + "'\n",
                                                     false, false, "\n");
        bin.getChildFile ("zenity").setExecutePermission (true);
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~StandInZenity()
    {
        // The script records its start folder with pwd, so the dialog's folder travels as a
        // working directory. That directory and PATH are put back before the folder PATH points
        // into is deleted.
        workingDirectory.setAsCurrentWorkingDirectory();
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        bin.deleteRecursively();
    }

    juce::StringArray arguments() const { return juce::StringArray::fromLines (args.loadFileAsString()); }
    juce::String startFolder() const { return folder.loadFileAsString().trim(); }

    // Members are initialised in this order: the three files need bin, and oldPath has to hold the
    // former PATH before the constructor body changes it.
    const juce::File bin = juce::File::createTempFile ("zenity-bin");
    const juce::File args = bin.getChildFile ("args.txt");
    const juce::File folder = bin.getChildFile ("folder.txt");
    const juce::File answer = bin.getChildFile ("answer.txt");
    const juce::String oldPath { std::getenv ("PATH") };
    const juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
};

// The desktop dialog once for real.
TEST_F (SongDialogZenity, TheSaveAndOpenDialogsGoThroughTheDesktopDialog)
{
    const StandInZenity zenity;
    ASSERT_TRUE (zenity.bin.getChildFile ("zenity").existsAsFile());
    const auto& args = zenity.args;
    const auto& answer = zenity.answer;

    const auto songs = juce::File::createTempFile ("zenity-songs");
    ASSERT_TRUE (songs.createDirectory());
    auto& c = make();
    c.properties.getUserSettings()->setValue ("lastDir", songs.getFullPathName());
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "Am G", true } };
    }
    // The slash tells two rules apart: the suggested file name drops it, giving GülDalı.zsng,
    // while the name= line in the saved song keeps it.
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
        // Emptied so that one section afterwards can come from the opened file alone. The answer
        // file still holds the path just saved, so the open dialog picks that song.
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
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait without end and
    // the status text would not arrive within the 15 seconds.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (answer.replaceWithText (pipe.getFullPathName() + "\n", false, false, "\n"));
    c.openButton.triggerClick();
    const auto unreadable = utf8 ("boru.zsng: ZSNG1 başlığı yok");
    EXPECT_TRUE (pumpUntil ([&] { return c.statusLabel.getText() == unreadable; }, 15000)) << c.statusLabel.getText();
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.sections.size(), 1u);
    }

    component.reset();
    songs.deleteRecursively();
}

// A fresh home has no documents folder: both dialogs start in the home folder
// instead of offering "Documents" as the name of the file.
TEST_F (SongDialogZenity, WithoutADocumentsFolderTheDialogsStartInTheHomeFolder)
{
    const StandInZenity zenity;
    auto& c = make();
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "MainA", "Am G", true } };
    }
    const juce::String oldHome (std::getenv ("HOME"));
    const auto home = juce::File::createTempFile ("fresh-home");
    ASSERT_TRUE (home.createDirectory());
    // HOME changes after the component is made, so the dialogs are what meets the fresh home. The
    // assertion below confirms that the documents folder is really absent.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).exists());

    struct Row
    {
        const char* dialog;
        juce::TextButton& button;
        juce::String fileName;
    };
    // The open dialog starts at a folder, whose own name arrives as --filename; the save dialog
    // has no song name to use and falls back to Sarki.zsng.
    const Row rows[] = { { "open", c.openButton, "--filename=" + home.getFileName() },
                         { "save", c.saveButton, "--filename=Sarki.zsng" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.dialog);
        // Cancelled: the stand-in answers nothing.
        zenity.args.deleteFile();
        // With the previous row's args.txt gone, its reappearance shows that this row's dialog has
        // run.
        row.button.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return zenity.args.existsAsFile(); }, 15000));
        EXPECT_EQ (zenity.startFolder(), home.getFullPathName());
        const auto args = zenity.arguments();
        EXPECT_TRUE (args.contains (row.fileName)) << args.joinIntoString (" ");
        EXPECT_FALSE (args.contains ("--filename=Documents")) << args.joinIntoString (" ");
    }

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    component.reset();
    home.deleteRecursively();
}

} // namespace
} // namespace plexa::test
