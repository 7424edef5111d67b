/*
 * Tests how a pasted song sheet becomes a queue of chord chips and how that queue is then edited
 * and used up. Extraction fills queueView.items; queueIdx points at the next chord to place, and
 * the labels, chip colours and log follow from these two. Duplicating, deleting, placing and
 * dropping are judged largely by where they leave queueIdx, because it has to keep naming the
 * right chord while the list changes around it. Tests on the plain fixture call the component's
 * methods and buttons directly, whereas the mouse fixture first gives it a desktop window and
 * sends events through that.
 */
#include "tests/app/ChordQueueSupport.h"
#include "tests/app/MouseInput.h"

#include <chrono>
#include <iostream>

namespace plexa::test
{
namespace
{

// The five headings come in different styles: with a colon, in brackets, in capitals and as a bare
// word. The chord lines hold 4 + 2 + 2 + 4 + 2 + 2 + 1 = 17 chords, xyz is a token that is no
// chord, and two lines are lyrics. The expected counts in the first test depend on this text, so a
// change here changes them too.
const char* const realSheet =
    "Giriş:\n"
    "Am  F  C  G\n"
    "\n"
    "[Verse 1]\n"
    "Am          F\n"
    "Bir gün gelir her şey biter\n"
    "C           G\n"
    "Söyle bana nereye gider\n"
    "\n"
    "NAKARAT\n"
    "F  G  Em  Am\n"
    "Dm7 E7 xyz\n"
    "\n"
    "Bridge\n"
    "Fmaj7 G\n"
    "\n"
    "Final\n"
    "Am\n";

using ChordQueue = ChordQueueTest;

TEST_F (ChordQueue, ExtractsAMultiBlockSheetIntoChipsHeadingsSummaryAndLog)
{
    auto& c = makeOnChordsTab();
    extract (utf8 (realSheet));

    EXPECT_EQ (queueNames().joinIntoString (" "), "Am F C G Am F C G F G Em Am Dm7 E7 Fmaj7 G Am");
    // A heading keeps its own wording, without colon or brackets, and gains the section it maps
    // to. The verse, chorus and bridge take MainA, MainB and MainC in turn.
    EXPECT_EQ (headingTexts().joinIntoString ("|"), utf8 ("Giriş  -> [Intro] Intro 1|Verse 1  -> [MainA] Main A|"
                                                          "NAKARAT  -> [MainB] Main B|Bridge  -> [MainC] Main C|"
                                                          "Final  -> [Ending] End 1"));
    // Roots count semitones from C, so A is 9, and type 1 is minor. The heading is stored on the
    // first chord that follows it.
    const auto& first = c.queueView.items.front();
    EXPECT_EQ (first.root, 9);
    EXPECT_EQ (first.type, 1);
    EXPECT_EQ (first.heading, utf8 ("Giriş  -> [Intro] Intro 1"));

    EXPECT_EQ (c.sheetSummaryLabel.getText(), utf8 ("5 blok, 17 akor · 2 söz satırı atıldı · 1 tanınmayan"));
    EXPECT_EQ (lastLogText(), utf8 ("Akor sayfası: 17 akor ayıklandı (yerleştirme elle)"));
    // The index counts from zero but the label counts from one, so index 0 of 17 chords reads
    // (1/17).
    EXPECT_EQ (c.queueIdx, 0);
    EXPECT_EQ (c.nextChordLabel.getText(), "Am");
    EXPECT_EQ (c.queueCountLabel.getText(), "(1/17)");
    EXPECT_EQ (chips().size(), 17u);
    // An empty queue view is 36 high, so a greater height shows that the view grew to hold its
    // chips.
    EXPECT_GT (c.queueView.getHeight(), 36);
    EXPECT_EQ (c.queueView.getWidth(), c.queueViewport.getMaximumVisibleWidth());
}

TEST_F (ChordQueue, SummaryOmitsUnrecognisedWhenThereAreNone)
{
    auto& c = makeOnChordsTab();
    extract ("[Chorus]\nC G\nla la la\n");
    EXPECT_EQ (c.sheetSummaryLabel.getText(), utf8 ("1 blok, 2 akor · 1 söz satırı atıldı"));

    // A second extraction replaces the first queue instead of adding to it. A sheet of nothing but
    // words still counts as an extraction: it gets a summary and a log line with zero chords,
    // unlike a blank sheet, which gets neither.
    extract ("just words\nand more words\n");
    EXPECT_EQ (c.sheetSummaryLabel.getText(), utf8 ("0 blok, 0 akor · 2 söz satırı atıldı"));
    EXPECT_EQ (lastLogText(), utf8 ("Akor sayfası: 0 akor ayıklandı (yerleştirme elle)"));
    EXPECT_EQ (c.nextChordLabel.getText(), utf8 ("—"));
    EXPECT_EQ (c.queueCountLabel.getText(), "");
}

TEST_F (ChordQueue, EmptySheetAndClearEmptyTheQueueWithoutALogLine)
{
    auto& c = makeOnChordsTab();
    extract ("C G Am F\n");
    c.queueView.chipClicked (1, {});
    ASSERT_TRUE (c.duplicateSelectedButton.isEnabled());
    const auto logged = c.logLines.size();

    // Both ways of emptying must end in the same state, so the queue is filled and a chip selected
    // again before each of them. Otherwise the second pass would start from an empty queue and
    // prove nothing.
    for (auto* action : { "blank extract", "Temizle" })
    {
        extract ("C G Am F\n");
        c.queueView.chipClicked (2, {});
        // Taken after the refill, because that extraction writes a log line of its own.
        const auto before = c.logLines.size();
        if (juce::String (action) == "Temizle")
            click (c.sheetClearButton);
        else
            extract ("   \n\t ");

        EXPECT_TRUE (c.queueView.items.empty()) << action;
        EXPECT_TRUE (c.queueView.selection.empty()) << action;
        EXPECT_EQ (c.queueView.anchor, -1) << action;
        EXPECT_EQ (c.queueIdx, 0) << action;
        EXPECT_EQ (c.sheetSummaryLabel.getText(), "") << action;
        EXPECT_EQ (c.nextChordLabel.getText(), utf8 ("—")) << action;
        EXPECT_EQ (c.queueCountLabel.getText(), "") << action;
        EXPECT_FALSE (c.duplicateSelectedButton.isEnabled()) << action;
        EXPECT_FALSE (c.deleteSelectedButton.isEnabled()) << action;
        EXPECT_EQ (c.logLines.size(), before) << action;
        EXPECT_EQ (c.queueView.getHeight(), 36) << action;
    }
    // The last pass pressed the clear button, so this checks that it empties the editor along with
    // the queue.
    EXPECT_TRUE (c.sheetEditor.isEmpty());
    EXPECT_GT (c.logLines.size(), logged);
}

TEST_F (ChordQueue, QueueCursorIsClampedAndLabelled)
{
    auto& c = makeOnChordsTab();
    struct Case
    {
        int index, expected;
        const char* next;
        const char* count;
    };
    extract ("C Dm Em F\n");
    // The index may run from 0 to the number of chords. The value 4 is one past the last of four
    // chords and means that the queue is used up; -1 is raised to 0 and 9 is lowered to 4. The
    // count label stops at (4/4) and never shows (5/4).
    const Case cases[] = {
        { -1, 0, "C", "(1/4)" },
        { 2, 2, "Em", "(3/4)" },
        { 3, 3, "F", "(4/4)" },
        { 4, 4, "bitti", "(4/4)" },
        { 9, 4, "bitti", "(4/4)" },
    };
    for (const auto& tc : cases)
    {
        c.setQueueIdx (tc.index);
        EXPECT_EQ (c.queueIdx, tc.expected) << tc.index;
        EXPECT_EQ (c.queueView.current, tc.expected) << tc.index;
        EXPECT_EQ (c.nextChordLabel.getText(), tc.next) << tc.index;
        EXPECT_EQ (c.queueCountLabel.getText(), tc.count) << tc.index;
    }

    // The placed chips turn to the placed colours, the next one to purple.
    c.setQueueIdx (2);
    const auto chipList = chips();
    EXPECT_EQ (chipList[1]->findColour (juce::TextButton::textColourOffId).getARGB(), 0xff64748bu);
    EXPECT_EQ (chipList[2]->findColour (juce::TextButton::textColourOffId).getARGB(), 0xffce93d8u);
}

TEST_F (ChordQueue, QueueButtonsStepAndRestart)
{
    auto& c = makeOnChordsTab();
    extract ("C Dm Em\n");
    struct Step
    {
        // Held by reference, since a JUCE component cannot be copied.
        juce::Button& button;
        int expected;
    };
    // The steps build on one another, so their order matters. Going back from 0 stays at 0, and
    // the fourth step forward stays at 3, the used-up position of a three-chord queue. Going back
    // from there leads to the last chord, index 2.
    const Step steps[] = {
        { c.queuePrevButton, 0 }, { c.queueNextButton, 1 }, { c.queueNextButton, 2 }, { c.queueNextButton, 3 },
        { c.queueNextButton, 3 }, { c.queuePrevButton, 2 }, { c.queueStartButton, 0 },
    };
    for (const auto& step : steps)
    {
        click (step.button);
        EXPECT_EQ (c.queueIdx, step.expected) << step.button.getName();
    }
}

TEST_F (ChordQueue, DuplicateInsertsCopiesAfterTheLastSelectedChip)
{
    auto& c = makeOnChordsTab();
    extract ("C D E F G A B C\n");
    c.setQueueIdx (6);
    // Ctrl adds single chips to the selection and leaves the cursor at 6, on B.
    c.queueView.chipClicked (2, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    c.queueView.chipClicked (4, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    ASSERT_TRUE (c.duplicateSelectedButton.isEnabled());

    click (c.duplicateSelectedButton);
    // The selected E and G are copied together behind the last selected chip, so they go in at
    // index 5. The selection and its anchor move to the copies at 5 and 6. Both copies lie before
    // the cursor, which therefore shifts from 6 to 8 to stay on B.
    EXPECT_EQ (queueNames().joinIntoString (" "), "C D E F G E G A B C");
    EXPECT_EQ (c.queueView.selection, (std::set<int> { 5, 6 }));
    EXPECT_EQ (c.queueView.anchor, 5);
    EXPECT_EQ (c.queueIdx, 8);
    EXPECT_EQ (c.nextChordLabel.getText(), "B") << "the next chord stays the same chord";
    EXPECT_EQ (lastLogText(), utf8 ("2 akor çoğaltıldı"));

    // A selection reaching past the cursor leaves the cursor's index alone.
    c.setQueueIdx (1);
    c.queueView.chipClicked (2, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    // The last selected index is 1, so the copies go in at 2. That is behind the cursor's position
    // 1, and nothing in front of it has moved.
    c.queueView.selection = { 0, 1 };
    c.queueView.rebuild();
    click (c.duplicateSelectedButton);
    EXPECT_EQ (queueNames().joinIntoString (" "), "C D C D E F G E G A B C");
    EXPECT_EQ (c.queueIdx, 1);
}

TEST_F (ChordQueue, DeleteRemovesSelectedChipsAndKeepsTheNextChord)
{
    struct Case
    {
        const char* what;
        std::set<int> selection;
        int queueIdx;
        const char* left;
        int expectedIdx;
        const char* next;
    };
    // The cursor drops by the number of deleted chips that lay before it. With { 1, 4 } deleted
    // and the cursor at 2, just chip 1 counts, giving 2 - 1 = 1, which is still E. If the next
    // chord itself is deleted, the index stays and the chord behind it moves up. A used-up queue
    // stays used up: 5 - 2 = 3, the new size.
    const Case cases[] = {
        { "the next chord itself", { 2 }, 2, "C D F G", 2, "F" },
        { "chips before the cursor", { 0, 1 }, 3, "E F G", 1, "F" },
        { "before and after", { 1, 4 }, 2, "C E F", 1, "E" },
        { "the last chips with the queue used up", { 3, 4 }, 5, "C D E", 3, "bitti" },
    };
    for (const auto& tc : cases)
    {
        auto& c = makeOnChordsTab();
        extract ("C D E F G\n");
        c.setQueueIdx (tc.queueIdx);
        c.queueView.selection = tc.selection;
        // Assigning the set directly notifies nobody, so the callback is called by hand to enable
        // the buttons before the click.
        c.queueView.onSelectionChanged();
        click (c.deleteSelectedButton);

        EXPECT_EQ (queueNames().joinIntoString (" "), tc.left) << tc.what;
        EXPECT_EQ (c.queueIdx, tc.expectedIdx) << tc.what;
        EXPECT_EQ (c.nextChordLabel.getText(), tc.next) << tc.what;
        EXPECT_TRUE (c.queueView.selection.empty()) << tc.what;
        EXPECT_EQ (c.queueView.anchor, -1) << tc.what;
        EXPECT_FALSE (c.deleteSelectedButton.isEnabled()) << tc.what;
        EXPECT_FALSE (c.duplicateSelectedButton.isEnabled()) << tc.what;
        EXPECT_EQ (lastLogText(), juce::String ((int) tc.selection.size()) + " akor kuyruktan silindi") << tc.what;
    }
}

TEST_F (ChordQueue, PlacingTakesTheNextQueuedChordThenThePanelChord)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "C*2", false } });
    extract ("Am F\n");

    // Beat 0 already holds a C, which the placed Am replaces. C*2 is two bars of C, and beat 4 is
    // the start of the second.
    c.placeAt (0, 0);
    c.placeAt (0, 4);
    EXPECT_EQ (describeChanges (0), "0:Am 4:F");
    EXPECT_EQ (c.queueIdx, 2);
    EXPECT_EQ (c.nextChordLabel.getText(), "bitti");

    {
        // The inner braces hold the arrangement's lock just for these two writes. Root 7 with type
        // 6 is G7.
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.lastRoot = 7;
        c.arr.lastType = 6;
    }
    // With both queued chords placed, placeAt falls back on lastRoot and lastType and leaves the
    // queue index at its end.
    c.placeAt (0, 6);
    EXPECT_EQ (describeChanges (0), "0:Am 4:F 6:G7");
    EXPECT_EQ (c.queueIdx, 2);
    EXPECT_EQ (c.nextChordLabel.getText(), "bitti");
}

TEST_F (ChordQueue, ADroppedChipIsPlacedLoggedAndTheQueueMovesPastItAfterTheDrop)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "Intro", "C", false }, { "MainA", "C*2", false } });
    extract ("C D E F G A\n");
    ASSERT_EQ (c.queueIdx, 0);

    // The arguments are section, beat and queue index, so chip 3, the F, lands in MainA at beat 6.
    // The log counts bars and beats from one: 6 / 4 + 1 = 2 and 6 % 4 + 1 = 3.
    c.onChipDropped (1, 6, 3);
    EXPECT_EQ (describeChanges (1), "0:C 6:F");
    EXPECT_EQ (lastLogText(), utf8 ("Bırakıldı: F -> [MainA] ölçü 2 vuruş 3"));
    EXPECT_EQ (c.queueIdx, 0) << "the queue moves only once the drop has been delivered";
    // The index goes to the chip after the dropped one, 3 + 1 = 4, wherever the cursor stood
    // before. C, D and E are passed over without being placed.
    ASSERT_TRUE (pumpUntil ([&] { return c.queueIdx == 4; }));
    EXPECT_EQ (c.nextChordLabel.getText(), "G");

    const auto logged = c.logLines.size();
    // Six chords have the indices 0 to 5, so 6 is the first one past the end. These drops must be
    // ignored completely, without even a log line.
    for (const int bad : { -1, 6, 100 })
        c.onChipDropped (1, 2, bad);
    // The queue moves late after a good drop, so a wrong move would also come late. Waiting gives
    // it time to show before the index is checked.
    pumpFor (50);
    EXPECT_EQ (describeChanges (1), "0:C 6:F");
    EXPECT_EQ (c.logLines.size(), logged);
    EXPECT_EQ (c.queueIdx, 4);
}

TEST_F (ChordQueue, ChordEntryReportsWhatItCannotPlace)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "C*2", false } });
    struct Case
    {
        const char* typed;
        const char* message;
    };
    // The message quotes the entry untrimmed, blanks included. The last row does parse, as the
    // blank before Am7 is accepted, but it fails because no grid cell has been chosen.
    const Case cases[] = {
        { "Hm7 ", "Akor anlaşılamadı: Hm7 " },
        { "  ", "Akor anlaşılamadı:   " },
        { " Am7", "Önce ızgarada bir hücreye tıkla (imleç)" },
    };
    for (const auto& tc : cases)
    {
        c.chordEntry.setText (utf8 (tc.typed), false);
        c.chordEntry.grabKeyboardFocus();
        c.chordEntry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The message may arrive after keyPressed has returned, so the message loop is pumped
        // until it is there.
        ASSERT_TRUE (pumpUntil ([&] { return lastLogText() == utf8 (tc.message); })) << tc.typed;
        EXPECT_EQ (c.statusLabel.getText(), utf8 (tc.message));
        EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), 0xfff59e0bu);
        EXPECT_EQ (c.chordEntry.getText(), utf8 (tc.typed)) << "the text stays";
    }
    EXPECT_EQ (describeChanges (0), "0:C");
}

TEST_F (ChordQueue, SectionTypeSetsTheBarRangeOfANewSection)
{
    auto& c = makeOnChordsTab();
    struct Case
    {
        int id;
        double maximum, value;
    };
    // Fills are limited to 2 bars and start at 1, while other sections reach 64 and start at 4.
    // The ids 12 and 13 stand on either side of the border between the two kinds.
    const Case cases[] = {
        { 9, 2.0, 1.0 },  // Fill2
        { 4, 64.0, 4.0 }, // MainA
        { 12, 2.0, 1.0 }, // Fill5
        { 13, 64.0, 4.0 }, // Ending
    };
    for (const auto& tc : cases)
    {
        // Shows that choosing a type sets the value and does not merely clamp it: a clamped 3
        // would end at 2 for a fill, not at 1, and would not rise to 4 for MainA.
        c.barsSlider.setValue (3.0, juce::dontSendNotification);
        c.sectionTypeBox.setSelectedId (tc.id, juce::sendNotificationSync);
        EXPECT_EQ (c.barsSlider.getMinimum(), 1.0) << tc.id;
        EXPECT_EQ (c.barsSlider.getMaximum(), tc.maximum) << tc.id;
        EXPECT_EQ (c.barsSlider.getInterval(), 1.0) << tc.id;
        EXPECT_EQ (c.barsSlider.getValue(), tc.value) << tc.id;
    }
}

TEST_F (ChordQueue, AddAppendsASectionOfTheChosenTypeAndBars)
{
    auto& c = makeOnChordsTab();
    c.sectionTypeBox.setSelectedId (9, juce::sendNotificationSync); // Fill2
    // Must come after the type is chosen, because that choice resets the bar count.
    c.barsSlider.setValue (2.0, juce::dontSendNotification);
    click (c.addSectionButton);
    // No bar count is set this time, so the second section takes the 4 bars that come with MainB.
    c.sectionTypeBox.setSelectedId (5, juce::sendNotificationSync); // MainB
    click (c.addSectionButton);

    const juce::ScopedLock sl (c.arr.lock);
    ASSERT_EQ (c.arr.sections.size(), 2u);
    EXPECT_EQ (c.arr.sections[0].name, "Fill2");
    EXPECT_EQ (c.arr.analyseSection (0).bars, 2);
    EXPECT_EQ (c.arr.sections[1].name, "MainB");
    EXPECT_EQ (c.arr.analyseSection (1).bars, 4);
}

TEST_F (ChordQueue, AddFromClipboardNeedsAClipboardAndFillsTheNewSection)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "Am*2 F G", false } });
    c.sectionTypeBox.setSelectedId (5, juce::sendNotificationSync); // MainB

    click (c.addFromClipboardButton);
    EXPECT_EQ (c.arr.sections.size(), 1u) << "an empty clipboard adds no section";
    EXPECT_EQ (lastLogText(), utf8 ("Pano boş — önce bir bölümü ya da ölçü aralığını kopyala"));
    EXPECT_EQ (c.statusLabel.findColour (juce::Label::textColourId).getARGB(), 0xfff59e0bu);

    // Copies through the arrangement itself. The new section takes its chords and length from the
    // clipboard but its name from the type box, hence MainB with MainA's contents.
    c.arr.copySection (0);
    click (c.addFromClipboardButton);
    {
        const juce::ScopedLock sl (c.arr.lock);
        ASSERT_EQ (c.arr.sections.size(), 2u);
        EXPECT_EQ (c.arr.sections[1].name, "MainB");
    }
    EXPECT_EQ (describeChanges (1), describeChanges (0));
    EXPECT_EQ (c.arr.analyseSection (1).lengthBeats, c.arr.analyseSection (0).lengthBeats);
    EXPECT_TRUE (logHas ("Panodan yeni bölüm: [MainB]"));
}

// The real mouse path: the peer delivers the events to the chip under the mouse.
class ChordQueueMouse : public ChordQueueTest
{
protected:
    PlexaComponent& show()
    {
        auto& c = makeOnChordsTab();
        c.addToDesktop (0);
        c.setVisible (true);
        // Built last, when the component has a window that can receive the events.
        mouse = std::make_unique<MouseInput> (c);
        return c;
    }

    void TearDown() override
    {
        // The mouse helper was built on the component, so it goes before the base class tears
        // down.
        mouse.reset();
        ChordQueueTest::TearDown();
    }

    std::unique_ptr<MouseInput> mouse;
};

TEST_F (ChordQueueMouse, ClicksWithModifiersSelectAndMoveTheQueue)
{
    auto& c = show();
    extract ("C D E F G A B\n");
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    mouse->clickCentre (*chips()[5]);
    EXPECT_EQ (c.queueIdx, 5);
    EXPECT_EQ (c.queueView.selection, (std::set<int> { 5 }));
    EXPECT_TRUE (c.deleteSelectedButton.isEnabled());

    // Shift selects the range between the anchor, set to 5 by the plain click, and the chip
    // clicked, in either direction.
    mouse->clickCentre (*chips()[2], shift);
    EXPECT_EQ (c.queueView.selection, (std::set<int> { 2, 3, 4, 5 }));
    EXPECT_EQ (c.queueIdx, 5) << "Shift never moves the queue";

    // Ctrl takes the selected chip 3 out again, yet makes it the anchor, so an anchor need not be
    // part of the selection.
    mouse->clickCentre (*chips()[3], ctrl);
    EXPECT_EQ (c.queueView.selection, (std::set<int> { 2, 4, 5 }));
    EXPECT_EQ (c.queueView.anchor, 3);
    EXPECT_EQ (c.queueIdx, 5) << "Ctrl never moves the queue";
    // The modifiers are global to the process, so a Ctrl left set here would reach later tests.
    juce::ModifierKeys::currentModifiers = {};
}

TEST_F (ChordQueueMouse, RightClickPlaysTheChordAndChangesNothingElse)
{
    auto& c = show();
    extract ("C Am7 F\n");
    c.setQueueIdx (2);

    // The last argument asks for the right button. The chord played becomes lastRoot and lastType,
    // the pair that placeAt uses once the queue has run out.
    mouse->clickCentre (*chips()[1], {}, true);
    EXPECT_EQ (lastLogText(), "Akor: Am7");
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.lastRoot, 9);
        EXPECT_EQ (c.arr.lastType, 8);
    }
    EXPECT_EQ (c.queueIdx, 2);
    EXPECT_TRUE (c.queueView.selection.empty());
    EXPECT_EQ (c.queueView.anchor, -1);
}

TEST_F (ChordQueueMouse, AMoveOfFivePixelsIsAClickAndSixStartsADrag)
{
    auto& c = show();
    extract ("C D E F\n");

    auto* chip = chips()[2];
    const auto start = chip->getLocalBounds().getCentre();
    mouse->down (*chip, start);
    // The distance is measured along the diagonal: 3 across and 4 down make exactly 5.
    mouse->move (*chip, start + juce::Point<int> (3, 4)); // 5 px
    EXPECT_FALSE (chip->dragging);
    EXPECT_FALSE (c.isDragAndDropActive());
    mouse->up (*chip, start + juce::Point<int> (3, 4));
    EXPECT_EQ (c.queueIdx, 2) << "the release clicked";

    chip = chips()[3];
    mouse->down (*chip, start);
    mouse->move (*chip, start + juce::Point<int> (6, 0));
    EXPECT_TRUE (chip->dragging);
    EXPECT_TRUE (c.isDragAndDropActive());
    // The drag carries the chip's queue index as an integer, which tells the drop target which
    // chord to place.
    EXPECT_EQ (c.getCurrentDragDescription(), juce::var (3));
    EXPECT_TRUE (c.getCurrentDragDescription().isInt());

    mouse->up (*chip, start + juce::Point<int> (6, 0));
    EXPECT_FALSE (chip->dragging);
    EXPECT_EQ (chip->getState(), juce::Button::buttonNormal);
    EXPECT_EQ (c.queueIdx, 2) << "the release of a drag does not click";
    // The drag can outlast the mouse release, so messages are pumped until it has ended.
    pumpUntil ([&] { return ! c.isDragAndDropActive(); });
    EXPECT_FALSE (c.isDragAndDropActive());
}

TEST_F (ChordQueue, ASheetOfAHundredThousandLinesExtracts)
{
    auto& c = makeOnChordsTab();
    const char* lines[] = { "[Verse]", "Am F C G", "bir gün gelir her şey biter", "Nakarat:", "Dm7 G7" };
    juce::StringArray sheetLines;
    for (int i = 0; i < 100000; ++i)
        sheetLines.add (utf8 (lines[i % 5]));
    // The text is set before the clock starts, so the measured time covers the extraction alone.
    // It is printed and not checked, since it depends on the machine.
    c.sheetEditor.setText (sheetLines.joinIntoString ("\n"), false);

    const auto begin = std::chrono::steady_clock::now();
    c.extractSheet();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - begin);
    std::cout << "[ timing   ] extracting 100000 sheet lines into the queue: " << ms.count() << " ms\n";

    // The five lines repeat 20000 times, and each round brings 4 + 2 = 6 chords, two headings and
    // one lyric line. That makes 120000 chords, 40000 blocks and 20000 dropped lines.
    EXPECT_EQ (c.queueView.items.size(), 20000u * 6u);
    EXPECT_EQ (c.queueCountLabel.getText(), "(1/120000)");
    EXPECT_TRUE (c.sheetSummaryLabel.getText().startsWith (utf8 ("40000 blok, 120000 akor · 20000 söz satırı atıldı")));

    // The window stays usable: the queue still answers its buttons.
    click (c.queueNextButton);
    EXPECT_EQ (c.queueIdx, 1);
}

} // namespace
} // namespace plexa::test
