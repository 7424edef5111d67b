#include "tests/app/ChordQueueSupport.h"

#include "notation/SongFile.h"

namespace plexa::test
{
namespace
{

using ChordsTabSnapshot = ChordQueueTest;

// A picture of the chords tab with an opened song, part of the queue placed, a
// chip selection, the grid cursor and a grid selection, saved for a person to look at.
TEST_F (ChordsTabSnapshot, SavesThePictureOfAnOpenedSongOnTheChordsTab)
{
    auto& c = make();
    ASSERT_EQ (c.getWidth(), 1440);
    ASSERT_EQ (c.getHeight(), 900);

    SongInfo info;
    info.name = utf8 ("Gün Gelir");
    info.key = "Am";
    info.tempo = "96";
    info.meter = "4/4";
    const std::vector<SectionRow> rows { { "Intro", "Am*2 F G", false },
                                         { "MainA", "Am F C G Am F E7 E7", true },
                                         { "MainB", "F G Em Am Dm7 G7 C E7", false },
                                         { "Fill1", "E7", false },
                                         { "Ending", "Am*2", false } };
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshot.zsng");
    ASSERT_TRUE (file.replaceWithText (writeZsng (info, rows, {}), false, false, "\n"));
    c.openZsng (file);
    ASSERT_EQ (c.tabs.getCurrentTabIndex(), 1);

    c.sheetEditor.setText (utf8 ("Giriş\nAm F C G\n\n[Verse]\nAm F\nBir gün gelir her şey biter\nC G\n\n"
                                 "Nakarat:\nF G Em Am\nDm7 E7\n"), false);
    c.extractSheet();
    c.setQueueIdx (5);
    c.queueView.chipClicked (8, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    c.queueView.chipClicked (10, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));

    // The grid cursor in MainA and a selection of two bars in MainB.
    c.timeline.cursor = { 1, 5 };
    c.timeline.selection = { 2, 4, 11 };
    c.refreshStatus();
    c.timeline.repaint();
    ASSERT_TRUE (c.timeline.cursorValid());
    EXPECT_TRUE (c.cursorLabel.getText().startsWith (utf8 ("İmleç: [MainA] ölçü 2.2  ·  Seçim: 2 ölçü")))
        << c.cursorLabel.getText();

    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getWidth(), 1440);
    EXPECT_EQ (image.getHeight(), 900);

    const juce::File folder (PLEXA_SNAPSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto out = folder.getChildFile ("chords-tab.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    }
    EXPECT_GT (out.getSize(), 10000);

    // The selected chips are drawn in the selection's orange.
    const auto chip = chips()[9];
    const auto centre = c.getLocalPoint (chip, chip->getLocalBounds().getCentre());
    const auto pixel = image.getPixelAt (centre.x, centre.y - 8);
    EXPECT_GT (pixel.getRed(), pixel.getBlue()) << pixel.toString();
}

} // namespace
} // namespace plexa::test
