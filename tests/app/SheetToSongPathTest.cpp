#include "tests/app/ChordQueueSupport.h"
#include "tests/app/MouseInput.h"

namespace plexa::test
{
namespace
{

using SheetToSongPath = ChordQueueTest;

// A user's whole way: paste a sheet, extract it, add a section per block, place
// every chord one bar after the other, save, clear, open the file again.
TEST_F (SheetToSongPath, PlacedChordsSurviveSavingClearingAndOpening)
{
    auto& c = makeOnChordsTab();
    c.addToDesktop (0);
    c.setVisible (true);
    MouseInput mouse (c);
    c.sheetEditor.grabKeyboardFocus();
    c.sheetEditor.insertTextAtCaret (utf8 ("Giriş\nAm F C G\n\n[Verse]\nAm F\nBir gün gelir\nC G\n\nNakarat:\n"
                                           "F G Em Am\nDm7 E7\n"));
    click (c.extractButton);
    ASSERT_EQ (c.queueView.items.size(), 14u);

    // One section per block, each with as many bars as the block has chords.
    const struct
    {
        int typeId;
        int bars;
    } sections[] = { { 1, 4 }, { 4, 4 }, { 5, 6 } }; // Intro, MainA, MainB
    for (const auto& section : sections)
    {
        c.sectionTypeBox.setSelectedId (section.typeId, juce::sendNotificationSync);
        c.barsSlider.setValue (section.bars, juce::dontSendNotification);
        click (c.addSectionButton);
    }

    // A click on the first cell, then the place button once per chord: the
    // cursor walks bar by bar through the sections.
    auto& timeline = c.timeline;
    mouse.click (timeline, timeline.cellBounds (timeline.rows[0], 0).getCentre());
    ASSERT_TRUE (timeline.cursorValid());
    for (int placed = 0; placed < 14; ++placed)
        click (c.placeButton);
    EXPECT_EQ (c.nextChordLabel.getText(), "bitti");

    std::vector<SectionRow> before;
    {
        const juce::ScopedLock sl (c.arr.lock);
        before = c.arr.sections;
    }
    ASSERT_EQ (before.size(), 3u);
    EXPECT_EQ (describeChanges (0), "0:Am 4:F 8:C 12:G");
    EXPECT_EQ (describeChanges (1), "0:Am 4:F 8:C 12:G");
    EXPECT_EQ (describeChanges (2), "0:F 4:G 8:Em 12:Am 16:Dm7 20:E7");
    // Moving past the end of the last section gave it one bar more.
    EXPECT_EQ (c.arr.analyseSection (2).bars, 7);

    c.songNameEditor.setText (utf8 ("Gün Gelir"), false);
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ("songs").getChildFile (utf8 ("Gün Gelir.zsng"));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    c.saveZsng (file, c.gatherSongInfo(), before);
    ASSERT_TRUE (file.existsAsFile());

    c.tabs.setCurrentTabIndex (2);
    click (c.clearDraftButton);
    {
        const juce::ScopedLock sl (c.arr.lock);
        ASSERT_TRUE (c.arr.sections.empty());
    }

    c.openZsngChosen (file);
    const juce::ScopedLock sl (c.arr.lock);
    EXPECT_TRUE (c.arr.sections == before);
    for (size_t i = 0; i < before.size() && i < c.arr.sections.size(); ++i)
        EXPECT_EQ (c.arr.sections[i], before[i]) << i << ": " << c.arr.sections[i].chords << " vs " << before[i].chords;
    EXPECT_EQ (c.songNameEditor.getText(), utf8 ("Gün Gelir"));
    EXPECT_EQ (c.tabs.getCurrentTabIndex(), 1);
    file.getParentDirectory().deleteRecursively();
}

} // namespace
} // namespace plexa::test
