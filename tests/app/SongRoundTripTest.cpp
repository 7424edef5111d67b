/*
 * Round-trip tests for song files: a text is written into a temporary folder, opened in the
 * application component with openZsng and saved again with saveZsng, and the bytes or the
 * resulting sections are compared. The fixture owns the folder for the length of one test, and
 * make() has to run before openAndSave, which works on the component. The last test opens large or
 * malformed files and checks that the window still takes a new section afterwards.
 */
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

#include <iostream>

namespace plexa::test
{
namespace
{

class SongRoundTrip : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        // createTempFile picks an unused name and creates nothing, so the directory has to be made
        // here.
        folder = juce::File::createTempFile ("roundtrip");
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override
    {
        PlexaComponentTest::TearDown();
        folder.deleteRecursively();
    }

    // Hands the file back even when writing failed; an ASSERT cannot be used in a function that
    // returns a value.
    juce::File write (const juce::String& name, const void* data, size_t size)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    }
    juce::File write (const juce::String& name, const juce::String& text)
    {
        return write (name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Opens the file and saves it again as the save dialog's completion does.
    juce::MemoryBlock openAndSave (const juce::File& file)
    {
        auto& c = *component;
        c.openZsng (file);
        std::vector<SectionRow> rows;
        {
            // The rows are copied so that the lock is released before the file is written.
            const juce::ScopedLock sl (c.arr.lock);
            rows = c.arr.sections;
        }
        const auto saved = folder.getChildFile ("saved.zsng");
        c.saveZsng (saved, c.gatherSongInfo(), rows);
        juce::MemoryBlock bytes;
        saved.loadFileAsData (bytes);
        return bytes;
    }

    juce::File folder;
};

// Loop numbers count from 1, as i does, so loop=40 names the Ending1 row at the very end.
juce::String fortySections()
{
    juce::String text = "ZSNG1\nname=Uzun\nstyle=Rock\nmode=manual\nmeter=4/4\nloop=5,6,40\n";
    for (int i = 1; i <= 40; ++i)
        text << "[" << (i == 1 ? "Intro" : i == 40 ? "Ending1" : "MainA") << "] Am F C G:2 E7/Am\n";
    return text;
}

TEST_F (SongRoundTrip, ASongInWrittenFormIsSavedByteForByte)
{
    // The first song fills the header and uses non-ASCII letters in the file name, the fields and
    // a section name; the second leaves most fields out, and they must not appear in the save.
    std::vector<std::pair<juce::String, juce::String>> songs = {
        { utf8 ("Gönül Dağı.zsng"),
          utf8 ("ZSNG1\nname=Gönül Dağı\nstyle=Türkü 9/8\ntempo=132\nkey=A#m\nmode=auto\nmeter=9/8\nloop=2,3\n"
                "[Intro] A#m*2\n[MainA] A#m G#:3 F#:2 A#m:4\n[Köprü] D#m/F\n[Ending1] A#m\n") },
        { "plain.zsng", "ZSNG1\nmode=manual\nmeter=4/4\n[MainA] C\n" },
        { "forty.zsng", fortySections() },
    };
    const char* meters[] = { "2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "9/4", "5/8", "6/8",
                             "7/8", "8/8", "9/8", "10/8", "11/8", "12/8", "15/8", "16/16" };
    for (const auto* meter : meters)
        songs.push_back ({ juce::String ("meter ") + juce::String (meter).replace ("/", "-") + ".zsng",
                           utf8 ("ZSNG1\nname=Ölçü\nmode=manual\nmeter=") + meter + "\nloop=1\n[MainA] C G/D Am:3\n" });

    // One window takes the songs in turn: a name, tempo or key left over from the first would show
    // up in the save of plain.zsng.
    make();
    for (const auto& [name, text] : songs)
    {
        SCOPED_TRACE (name);
        const auto file = write (name, text);
        const auto saved = openAndSave (file);
        EXPECT_EQ (saved.toString(), text);
        EXPECT_EQ (saved.getSize(), text.getNumBytesAsUTF8());
    }
}

TEST_F (SongRoundTrip, EmptyRowsAreNotSavedAndTheLoopNumbersFollowTheRowsWritten)
{
    make();
    // Intro has no chords and Fill1 just spaces, so rows 1 and 3 are dropped; MainA and MainB move
    // from 2 and 4 to 1 and 2, and loop=2,4 becomes loop=1,2. The missing meter is written as 4/4.
    const auto file = write ("bos.zsng", "ZSNG1\r\nmode=manual\r\n\r\n# yorum\r\n[Intro]\r\n[MainA] Am\r\n"
                                         "[Fill1]   \r\n[MainB] C\r\nloop=2,4\r\n");
    const auto once = openAndSave (file);
    EXPECT_EQ (once.toString(), "ZSNG1\nmode=manual\nmeter=4/4\nloop=1,2\n[MainA] Am\n[MainB] C\n");

    // What is saved is in written form and stays as it is from then on.
    const auto copy = write ("kopya.zsng", once.getData(), once.getSize());
    EXPECT_EQ (openAndSave (copy), once);
}

TEST_F (SongRoundTrip, ATypedSectionNameWithBracketsOrLineBreaksReadsBackAsTyped)
{
    auto& c = make();
    c.addDraftSectionButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows.size() == 1; }));
    c.draftRows.rows[0].chords->setText ("Am G", true);
    auto* label = c.draftRows.rows[0].name.get();
    label->showEditor();
    // A section is stored as [name] chords on one line, so a closing bracket or line break kept in
    // the name would cut it short when read.
    label->getCurrentTextEditor()->setText (utf8 ("Nakarat] Em\nSon"));
    label->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The row is looked up again on each pass, as the rename may replace it together with its
    // label.
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows[0].name->getText() == "Nakarat EmSon"; }));

    const auto saved = folder.getChildFile ("ad.zsng");
    std::vector<SectionRow> rows;
    {
        const juce::ScopedLock sl (c.arr.lock);
        rows = c.arr.sections;
    }
    c.saveZsng (saved, c.gatherSongInfo(), rows);
    // Emptying the draft first proves that the section checked below came out of the file.
    c.clearDraftButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows.empty(); }));
    c.openZsng (saved);
    const juce::ScopedLock sl (c.arr.lock);
    ASSERT_EQ (c.arr.sections.size(), 1u);
    EXPECT_EQ (c.arr.sections[0], (SectionRow { "Nakarat EmSon", "Am G", false }));
}

TEST_F (SongRoundTrip, BadFilesOpenWithoutHarmAndTheWindowStaysUsable)
{
    juce::Random random (42);
    const size_t twentyMegabytes = 20u * 1024u * 1024u;

    juce::MemoryBlock noise (twentyMegabytes);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    juce::MemoryOutputStream comments;
    comments << "ZSNG1\n";
    while (comments.getDataSize() < twentyMegabytes)
        comments << "# " << juce::String::repeatedString ("x", 1000) << "\n";

    juce::MemoryOutputStream manySections;
    manySections << "ZSNG1\n";
    for (int i = 0; i < 10000; ++i)
        manySections << "[MainA] Am F\n";

    const auto longLine = "ZSNG1\n[MainA] " + juce::String::repeatedString ("Am ", 333334) + "\n";
    // \xc3 lacks its continuation byte, \xff is never valid UTF-8, and the other two sequences
    // break off early; the ] after \xe2\x82 must still close the name, as one section is expected.
    const std::string invalidUtf8 = "ZSNG1\nname=\xc3\x28\xff\n[Intro\xe2\x82] C \xf0\x9f\n";

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* error; // nullptr: opens
        size_t sections;
    };
    const Case cases[] = {
        { "noise.zsng", noise, "ZSNG1 başlığı yok", 0 },
        { "comments.zsng", comments.getMemoryBlock(), "Dosyada bölüm yok", 0 },
        { "nul.zsng", juce::MemoryBlock (1 << 20, true), "ZSNG1 başlığı yok", 0 },
        { "utf8.zsng", juce::MemoryBlock (invalidUtf8.data(), invalidUtf8.size()), nullptr, 1 },
        { "many.zsng", manySections.getMemoryBlock(), nullptr, 10000 },
        { "long.zsng", juce::MemoryBlock (longLine.toRawUTF8(), longLine.getNumBytesAsUTF8()), nullptr, 1 },
    };

    auto& c = make();
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        // The previous case added a section of its own, which would spoil the count of 0 if a
        // refused file left it in place.
        c.clearDraft();
        const auto file = write (row.name, row.bytes.getData(), row.bytes.getSize());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        c.openZsng (file);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        std::cout << "opening " << row.name << " (" << row.bytes.getSize() << " bytes): " << (int) elapsed << " ms" << std::endl;

        if (row.error != nullptr)
            EXPECT_EQ (c.statusLabel.getText(), juce::String (row.name) + ": " + utf8 (row.error));
        {
            const juce::ScopedLock sl (c.arr.lock);
            EXPECT_EQ (c.arr.sections.size(), row.sections);
        }
        EXPECT_EQ (c.draftRows.rows.size(), row.sections);

        // Still usable: a section can be added and the window drawn.
        c.addDraftSectionButton.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return c.draftRows.rows.size() == row.sections + 1; }));
        EXPECT_TRUE (c.createComponentSnapshot (c.getLocalBounds()).isValid());
        file.deleteFile();
    }
}

} // namespace
} // namespace plexa::test
