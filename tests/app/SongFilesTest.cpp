/*
 * Checks how songs are opened and saved by calling the component's completion methods directly,
 * without a real dialog. A test writes a song file into a temporary folder, opens or saves it,
 * then compares the header fields, the arrangement, the log and the status line. Arrangement and
 * log are shared state read under their own locks, which the fixture's helpers take while copying.
 * The pure helpers that choose a dialog's title, start folder and file name are tested on their
 * own.
 */
#include "app/views/SongDialogs.h"
#include "notation/files/RegularFile.h"
#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa::test
{
namespace
{

// Opaque ARGB colours expected on the status line: textDim after a save without warnings, orange
// for a warning or a failure.
constexpr juce::uint32 textDim = 0xff94a3b8;
constexpr juce::uint32 orange = 0xfff59e0b;

// Adds a temporary song folder to the component fixture, with helpers that return copies, so a
// test can compare them without holding a lock.
class SongFiles : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        folder = juce::File::createTempFile ("songs");
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the base fixture is taken down while the song folder still
        // exists.
        PlexaComponentTest::TearDown();
        folder.deleteRecursively();
    }

    // Writes the exact UTF-8 bytes without a terminator or line-ending changes, so a test decides
    // what the reader sees.
    juce::File songFile (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        return file;
    }

    // The copy is made before the lock is released, since the return value is built before the
    // local lock object is destroyed.
    std::vector<SectionRow> sections()
    {
        const juce::ScopedLock sl (component->arr.lock);
        return component->arr.sections;
    }

    // Drops the stamp in front of the first "] " so that lines compare by text. A later "] " in
    // the message stays, and a line without one becomes an empty string.
    juce::StringArray logTexts()
    {
        juce::StringArray texts;
        const juce::ScopedLock sl (component->logLinesLock);
        for (const auto& line : component->logLines)
            texts.add (line.fromFirstOccurrenceOf ("] ", false, false));
        return texts;
    }

    juce::String lastDir() { return component->properties.getUserSettings()->getValue ("lastDir"); }

    juce::File folder;
};

// loop=2 counts from one: it marks MainA, the second section, as the looped one. Fill1 has no
// chords on purpose; it is kept on opening and left out on saving.
const char* const yaz = "ZSNG1\nname=Yaz\nstyle=Pop16\ntempo=96\nkey=Am\nmode=auto\nmeter=6/8\nloop=2\n"
                        "[Intro] Am*2\n[MainA] Am F C G\n[Fill1]\n";

TEST_F (SongFiles, OpeningFillsTheHeaderAndTheArrangementAndShowsTheChordsTab)
{
    auto& c = make();
    {
        const juce::ScopedLock sl (c.arr.lock);
        // Leftover positions from an earlier song. Opening must reset them to 0 and -1, or they
        // could point past the end of a shorter arrangement.
        c.arr.arrIdx = 2;
        c.arr.followPos = 7;
    }
    c.openZsng (songFile (utf8 ("Yaz şarkısı.zsng"), yaz));

    EXPECT_EQ (c.songNameEditor.getText(), "Yaz");
    EXPECT_EQ (c.songKeyEditor.getText(), "Am");
    EXPECT_EQ (c.songTempoEditor.getText(), "96");
    EXPECT_EQ (c.songStyleEditor.getText(), "Pop16");
    // Id 2 is the mode box entry for mode=auto; mode=manual further down selects id 1.
    EXPECT_EQ (c.modeBox.getSelectedId(), 2);
    EXPECT_EQ (c.meterBox.getText(), "6/8");
    EXPECT_EQ (beatsPerBar(), 6);
    EXPECT_EQ (sections(), (std::vector<SectionRow> { { "Intro", "Am*2", false }, { "MainA", "Am F C G", true },
                                                       { "Fill1", "", false } }));
    EXPECT_EQ (c.arr.arrIdx, 0);
    EXPECT_EQ (c.arr.followPos, -1);
    EXPECT_EQ (c.tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (c.draftRows.rows.size(), 3u);

    const auto lines = logTexts();
    ASSERT_GE (lines.size(), 2);
    // Counted from the end, because making the component may have logged lines before these two.
    EXPECT_EQ (lines[lines.size() - 2], utf8 ("Ölçü: 6/8 (elle) — ölçü başına 6 vuruş")) << "the meter comes first";
    EXPECT_EQ (lines[lines.size() - 1], utf8 (".zsng yuklendi: Yaz şarkısı.zsng (3 bölüm)"));

    // A file without a meter line goes back to 4/4; a pedal song selects the pedal mode.
    c.openZsng (songFile ("b.zsng", "ZSNG1\nmode=manual\n[MainA] C\n"));
    EXPECT_EQ (c.meterBox.getText(), "4/4");
    EXPECT_EQ (beatsPerBar(), 4);
    EXPECT_EQ (c.modeBox.getSelectedId(), 1);
    // A header line missing from the new file clears its field; the name Yaz from the song before
    // must not linger.
    EXPECT_EQ (c.songNameEditor.getText(), "");
}

// The list's own entries take indexes 0 to 16, so the added meter lands at index 17. Ids are one
// higher than indexes, hence 18. 4/8 has four beats like 4/4, yet it gets its own log line.
TEST_F (SongFiles, AMeterOutsideTheListIsAddedAndStillLogged)
{
    auto& c = make();
    c.openZsng (songFile ("a.zsng", "ZSNG1\nmeter=4/8\n[MainA] C\n"));
    EXPECT_EQ (c.meterBox.getItemText (17), "4/8");
    EXPECT_EQ (c.meterBox.getItemId (17), 18);
    EXPECT_EQ (c.meterBox.getText(), "4/8");
    EXPECT_EQ (beatsPerBar(), 4);
    const auto lines = logTexts();
    EXPECT_EQ (lines[lines.size() - 2], utf8 ("Ölçü: 4/8 (elle) — ölçü başına 4 vuruş"));
}

// Each case first opens a good song and moves the state away from what an open would set, then
// opens a bad file and expects nothing but the message to change. A reader that applied the header
// before it had checked the sections would fail here.
TEST_F (SongFiles, AFailedOpenLeavesHeaderArrangementAndMeterAsTheyWere)
{
    const auto noMagic = utf8 ("ZSNG1 başlığı yok");
    const auto noSections = utf8 ("Dosyada bölüm yok");
    const auto tooLarge = utf8 ("dosya çok büyük (sınır 32 MB)");
    const std::string nulBytes (4096, '\0');
    // A hex escape in a literal runs on over following hex digits; these end at the Z and at the
    // space, so the bytes are the ones meant. Invalid UTF-8 stands both before the first word and
    // inside a section.
    const std::string badUtf8 = "\xff\xfe\xc3ZSNG1\n[Intro] \xe2\x82 C\n";

    // Files that are not regular files cannot be read; a song longer than the
    // program reads is refused for its size, good or not.
    enum class Made { written, missing, fifo, endlessDevice, tooLong, largeSong };
    // One bad file: its name, which also begins the expected message, how it is made and the error
    // text after the colon.
    struct Case
    {
        const char* name;
        std::string bytes; // only for written files
        Made made;
        juce::String error;
    };
    // ZSNG1 has to be the first line, in capitals: lower case or a blank line ahead of it counts
    // as missing. The header-only file passes that check and fails for its lack of sections.
    // Things that are not regular files give the same message as a missing heading.
    const Case cases[] = {
        { "yok.zsng", {}, Made::missing, noMagic },
        { "bos.zsng", {}, Made::written, noMagic },
        { "kucuk.zsng", "zsng1\n[Intro] C\n", Made::written, noMagic },
        { "satir.zsng", "\nZSNG1\n[Intro] C\n", Made::written, noMagic },
        { "baslik.zsng", "ZSNG1\nname=Sadece Başlık\nmeter=3/4\n", Made::written, noSections },
        { "nul.zsng", nulBytes, Made::written, noMagic },
        { "utf8.zsng", badUtf8, Made::written, noMagic },
        { "boru.zsng", {}, Made::fifo, noMagic },
        { "sifir.zsng", {}, Made::endlessDevice, noMagic },
        { "dev.zsng", {}, Made::tooLong, tooLarge },
        { "uzun.zsng", {}, Made::largeSong, tooLarge },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        auto& c = make();
        c.openZsng (songFile ("good.zsng", yaz));
        // Opening a song selects tab 1 and sets arrIdx to 0, so tab 2 and index 1 are values that
        // a partly applied open would disturb.
        c.tabs.setCurrentTabIndex (2);
        {
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.arrIdx = 1;
        }
        const auto infoBefore = c.gatherSongInfo();
        const auto sectionsBefore = sections();
        const auto items = c.meterBox.getNumItems();

        auto file = folder.getChildFile (row.name);
        const auto path = file.getFullPathName().toStdString();
        switch (row.made)
        {
            case Made::written: ASSERT_TRUE (file.replaceWithData (row.bytes.data(), row.bytes.size())); break;
            case Made::missing: break;
            // With no writer at the other end, a plain open for reading would block here.
            case Made::fifo: ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); break;
            // A link, so that the clean-up removes the link and not the device.
            case Made::endlessDevice: ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true)); break;
            case Made::tooLong:
                ASSERT_TRUE (file.replaceWithText ("ZSNG1\n[MainA] C\n"));
                // The cast comes before the shift because 6 << 30 is 6,442,450,944, too large for
                // a 32-bit int. The text at the start is a valid song, so its size is the reason
                // for the refusal.
                ASSERT_EQ (::truncate (path.c_str(), (off_t) 6 << 30), 0); // sparse: 6 GB of holes
                break;
            case Made::largeSong:
            {
                const std::string section = "[MainA] Am G:2 F:1 E7:1\n";
                std::string song = "ZSNG1\nname=Uzun\n";
                // Runs until the song is past the limit. A section line is 24 bytes, so the result
                // is 1 to 24 bytes too long and otherwise a good song.
                while (song.size() <= songFileByteLimit)
                    song += section;
                ASSERT_TRUE (file.replaceWithData (song.data(), song.size()));
                break;
            }
        }
        c.openZsng (file);

        EXPECT_EQ (c.statusLabel.getText(), juce::String (row.name) + ": " + row.error);
        EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), orange);
        EXPECT_EQ (logTexts()[logTexts().size() - 1], juce::String (row.name) + ": " + row.error);
        EXPECT_EQ (c.gatherSongInfo(), infoBefore);
        EXPECT_EQ (sections(), sectionsBefore);
        EXPECT_EQ (c.arr.arrIdx, 1);
        // The header-only case carries meter=3/4, so 6/8 here shows that a header which was read
        // is not applied when the open fails. The item count shows that no meter was added to the
        // list either.
        EXPECT_EQ (c.meterBox.getText(), "6/8");
        EXPECT_EQ (c.meterBox.getNumItems(), items);
        EXPECT_EQ (beatsPerBar(), 6);
        EXPECT_EQ (c.tabs.getCurrentTabIndex(), 2);
        component.reset();
        file.deleteFile();
    }
}

// Checks what the two dialogs would be opened with, without showing them.
TEST_F (SongFiles, DialogsAreBuiltWithTitleStartPatternAndFlags)
{
    const auto save = saveSongDialog ("", folder);
    EXPECT_EQ (save.title, ".zsng kaydet");
    EXPECT_EQ (save.initial, folder.getChildFile ("Sarki.zsng"));
    EXPECT_EQ (save.pattern, "*.zsng");
    EXPECT_EQ (save.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::warnAboutOverwriting);

    const auto open = openSongDialog (folder);
    EXPECT_EQ (open.title, utf8 (".zsng aç"));
    EXPECT_EQ (open.initial, folder);
    EXPECT_EQ (open.pattern, "*.zsng");
    EXPECT_EQ (open.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    // Slashes are removed and the rest is kept: "../../etc/passwd" becomes "....etcpasswd" and
    // then gets .zsng. A name with nothing left, such as "/", falls back to Sarki. Without the
    // slashes a song name cannot lead out of the start folder.
    const std::pair<const char*, const char*> names[] = {
        { "", "Sarki.zsng" }, { "Gül Bahçesi", "Gül Bahçesi.zsng" }, { "AC/DC", "ACDC.zsng" },
        { "..", "...zsng" }, { "../../etc/passwd", "....etcpasswd.zsng" }, { "/", "Sarki.zsng" },
    };
    for (const auto& [name, file] : names)
    {
        SCOPED_TRACE (name);
        const auto suggested = saveSongDialog (utf8 (name), folder).initial;
        EXPECT_EQ (suggested.getFileName(), utf8 (file));
        EXPECT_EQ (suggested.getParentDirectory(), folder) << "stays in the start folder";
    }
}

// The stored folder is used if it is an existing folder given by a full path. Otherwise the
// documents folder follows, then the home folder.
TEST_F (SongFiles, DialogsStartInTheLastFolderWhenItExistsElseInTheDocumentsOrTheHome)
{
    const auto aFile = songFile ("a.zsng", yaz);
    const juce::String oldHome (std::getenv ("HOME"));
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto documents = home.getChildFile ("Documents");
    // Guards the rest of the test: if the documents folder did not follow HOME, the lines below
    // would create and delete a folder outside the temporary one.
    ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), documents);

    // Without a documents folder the home folder stands in for it.
    for (const bool withDocuments : { true, false })
    {
        SCOPED_TRACE (withDocuments ? "with documents" : "without documents");
        if (withDocuments)
            ASSERT_TRUE (documents.createDirectory());
        else
            ASSERT_TRUE (documents.deleteRecursively());
        const auto fallback = withDocuments ? documents : home;
        // The fallbacks in turn: nothing stored, a folder that is gone, a path to a file instead
        // of a folder, and a relative path.
        const std::pair<juce::String, juce::File> cases[] = {
            { folder.getFullPathName(), folder },
            { {}, fallback },
            { folder.getChildFile ("gone").getFullPathName(), fallback },
            { aFile.getFullPathName(), fallback },
            { "songs", fallback },
        };
        for (const auto& [lastDir, start] : cases)
            EXPECT_EQ (songDialogFolder (lastDir), start) << lastDir;
    }
    // HOME is put back before the component is made, so the component does not start in the
    // temporary home.
    setenv ("HOME", oldHome.toRawUTF8(), 1);

    auto& c = make();
    c.properties.getUserSettings()->setValue ("lastDir", folder.getFullPathName());
    EXPECT_EQ (c.songDialogFolder(), folder);
}

TEST_F (SongFiles, SavingWithoutSectionsOpensNoDialog)
{
    auto& c = make();
    // Adding a section and clearing the draft empties the arrangement by way of the buttons, so
    // the save click meets a draft that was used and is now empty.
    c.addDraftSectionButton.triggerClick();
    c.clearDraftButton.triggerClick();
    c.saveButton.triggerClick();
    pumpUntil ([&] { return c.statusLabel.getText().isNotEmpty(); });
    EXPECT_EQ (c.statusLabel.getText(), utf8 ("Önce en az bir bölüm ekle."));
    EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), orange);
    // No chooser was made, so the check for sections comes before the dialog and not after it.
    EXPECT_EQ (c.chooser, nullptr);
}

TEST_F (SongFiles, CompletionsStoreTheFolderAndACancelDoesNothing)
{
    auto& c = make();
    // A default File is what a cancelled dialog hands over. The save completion is given rows as
    // well, to show that it is the missing file that stops it.
    c.openZsngChosen ({});
    c.saveZsng ({}, {}, { { "MainA", "C", false } });
    EXPECT_EQ (lastDir(), "");
    EXPECT_TRUE (logTexts().isEmpty());

    const auto file = songFile ("a.zsng", yaz);
    c.openZsngChosen (file);
    EXPECT_EQ (lastDir(), folder.getFullPathName());
    EXPECT_EQ (sections().size(), 3u);

    // A file that fails to open keeps the folder all the same.
    auto other = folder.getChildFile ("diger");
    other.createDirectory();
    // The folder is stored whether or not the file can be read, so the next dialog starts where
    // the user last looked. The three sections of the song before stay.
    c.openZsngChosen (other.getChildFile ("yok.zsng"));
    EXPECT_EQ (lastDir(), other.getFullPathName());
    EXPECT_EQ (sections().size(), 3u);
}

// Rows holding the given number of chord entries in all.
std::vector<SectionRow> rowsWithEntries (size_t rowCount, size_t entries)
{
    // Deals the entries out in turn, one "C:1 " at a time. For 39 rows and 255 entries the first
    // 21 rows get seven and the other 18 get six. rowCount must not be zero when there are
    // entries, because of the modulo.
    std::vector<SectionRow> rows (rowCount, SectionRow { "MainA", "", false });
    for (size_t i = 0; i < entries; ++i)
        rows[i % rowCount].chords << "C:1 ";
    return rows;
}

TEST_F (SongFiles, TheDeviceLimitIsWarnedAboutAndTheSongSavedAllTheSame)
{
    struct Case
    {
        size_t rows, entries;
        const char* warning; // nullptr: none
    };
    // Both limits are inclusive: 40 sections with 255 entries pass, and one more of either brings
    // the warning.
    const Case cases[] = {
        { 40, 255, nullptr },
        { 41, 255, "Uyarı: cihaz sınırı 40 bölüm / 255 akor girdisi — bu şarkı 41 bölüm, 255 girdi; cihazda sonu kesilir." },
        { 40, 256, "Uyarı: cihaz sınırı 40 bölüm / 255 akor girdisi — bu şarkı 40 bölüm, 256 girdi; cihazda sonu kesilir." },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.rows * 1000 + row.entries);
        auto& c = make();
        // One row fewer is filled here, since the empty Ending1 below makes up the count: 39 + 1 =
        // 40 for the first case.
        auto rows = rowsWithEntries (row.rows - 1, row.entries);
        rows.push_back ({ "Ending1", "", false }); // an empty row counts as a section, too
        SongInfo info;
        // A style is set so that the warning about a missing one does not follow the saved
        // message, which is expected as the last line.
        info.style = "Pop16";
        const auto target = folder.getChildFile ("limit.zsng");
        c.saveZsng (target, info, rows);

        const auto lines = logTexts();
        if (row.warning == nullptr)
            EXPECT_FALSE (lines.joinIntoString ("\n").contains (utf8 ("sınırı")));
        else
            EXPECT_EQ (lines[0], utf8 (row.warning));
        EXPECT_EQ (lines[lines.size() - 1], ".zsng kaydedildi: limit.zsng");
        EXPECT_TRUE (target.existsAsFile());
        component.reset();
    }
}

// An empty style field takes the name of the selected device style. A given style is written
// trimmed and looked up in the device's list, and a name not found there is warned about but still
// written.
TEST_F (SongFiles, TheStyleIsCheckedAgainstTheDeviceList)
{
    struct Case
    {
        const char* songStyle;
        std::vector<StyleItem> deviceStyles;
        int selectedId;
        const char* styleLine;   // nullptr: none written
        const char* warning;     // nullptr: none
    };
    const char* const noStyle = "Uyarı: style= yazılmadı — cihaz o an yüklü ritmi kullanır. Şarkı sekmesinde "
                                "ritim adını girin ya da listeden ritim seçin.";
    const Case cases[] = {
        { "", { { 3, "Rock" }, { 7, utf8 ("Slow Türkü") } }, 7, "style=Slow Türkü", nullptr },
        { "", {}, -1, nullptr, noStyle },
        { "", { { 3, "Rock" } }, 9, nullptr, noStyle },
        { "  Pop 16.ZVK ", { { 1, "Rock" }, { 2, "pop16.zvk" } }, -1, "style=Pop 16.ZVK", nullptr },
        { "Jazz", { { 1, "Rock" } }, 1, "style=Jazz", "Uyarı: 'Jazz' cihazın ritim listesinde yok — cihaz şarkıyı açınca ritmi bulamaz." },
        { "Jazz", {}, -1, "style=Jazz", nullptr },
        { "!!!", { { 1, "Rock" }, { 2, "???" } }, -1, "style=!!!", nullptr },
        { "!!!", { { 1, "Rock" } }, -1, "style=!!!", "Uyarı: '!!!' cihazın ritim listesinde yok — cihaz şarkıyı açınca ritmi bulamaz." },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.songStyle);
        auto& c = make();
        c.styles = row.deviceStyles;
        c.selectedStyleId = row.selectedId;
        SongInfo info;
        info.style = row.songStyle;
        const auto target = folder.getChildFile ("style.zsng");
        c.saveZsng (target, info, { { "MainA", "C", false } });

        const auto written = target.loadFileAsString();
        if (row.styleLine == nullptr)
            EXPECT_FALSE (written.contains ("style="));
        else
            EXPECT_TRUE (written.contains (utf8 (row.styleLine) + "\n")) << written;

        const auto lines = logTexts();
        if (row.warning == nullptr)
        {
            EXPECT_EQ (lines[lines.size() - 1], ".zsng kaydedildi: style.zsng");
            EXPECT_EQ (c.statusLabel.getText(), "Kaydedildi: " + target.getFullPathName());
            EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), textDim);
        }
        else
        {
            // The warning comes after the saved message, so it is the last log line and also what
            // the status line is left showing.
            EXPECT_EQ (lines[lines.size() - 1], utf8 (row.warning));
            EXPECT_EQ (c.statusLabel.getText(), utf8 (row.warning));
            EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), orange);
        }
        component.reset();
        // Removed so that the next row cannot read this row's text if its own save wrote nothing.
        target.deleteFile();
    }
}

TEST_F (SongFiles, SeveralMessagesComeInTheOrderOfTheSteps)
{
    auto& c = make();
    const auto target = folder.getChildFile ("yok").getChildFile ("x.zsng"); // no such folder
    // Three problems at once: 41 sections are one too many although 41 entries are within 255, the
    // folder is missing, and no style is known. The whole log is compared, so an extra saved
    // message would fail the test.
    c.saveZsng (target, {}, rowsWithEntries (41, 41));

    juce::StringArray expected;
    expected.add (utf8 ("Uyarı: cihaz sınırı 40 bölüm / 255 akor girdisi — bu şarkı 41 bölüm, 41 girdi; cihazda "
                        "sonu kesilir."));
    expected.add (utf8 ("Yazılamadı: ") + target.getFullPathName());
    expected.add (utf8 ("Uyarı: style= yazılmadı — cihaz o an yüklü ritmi kullanır. Şarkı sekmesinde ritim adını "
                        "girin ya da listeden ritim seçin."));
    EXPECT_EQ (logTexts(), expected);
    EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), orange);
    EXPECT_EQ (lastDir(), target.getParentDirectory().getFullPathName()) << "kept although the write failed";
    EXPECT_FALSE (target.exists());
}

// The completion writes the header and rows it is handed, not what the component holds by then.
TEST_F (SongFiles, TheSongIsSavedAsItWasWhenTheDialogOpened)
{
    auto& c = make();
    c.openZsng (songFile ("a.zsng", yaz));
    const auto info = c.gatherSongInfo();
    EXPECT_EQ (info, (SongInfo { "Yaz", "Am", "96", "Pop16", "6/8", true }));

    c.songNameEditor.setText (utf8 ("  Kış  "));
    // Gathering trims the spaces around a name. The edited name also differs from the copy in
    // info, so a save that gathered again would write Kış instead of Yaz.
    EXPECT_EQ (c.gatherSongInfo().name, utf8 ("Kış"));

    // Edits after the dialog opened are not saved: the completion has the copies.
    const auto rows = sections();
    c.clearDraftButton.triggerClick();
    c.saveZsng (folder.getChildFile ("b.zsng"), info, rows);
    // The rest of the file comes back byte for byte. Leaving out the empty Fill1 does not shift
    // loop=2, because MainA is still the second section.
    EXPECT_EQ (folder.getChildFile ("b.zsng").loadFileAsString(), juce::String (yaz).replace ("[Fill1]\n", ""));
}

} // namespace
} // namespace plexa::test
