/*
 * Drives the timeline view with simulated mouse input on a real desktop window and checks what
 * each gesture does to the cursor, the selection, the chord changes and the sections. The fixture
 * shows two sections and hooks up the view's callbacks so that each one appends a short text to a
 * shared list. A test performs a gesture, then compares that list, the edit count and the view's
 * own state with what it expects. Gestures within a test build on each other, so the order of its
 * steps matters.
 */
#include "tests/app/TimelineDesktop.h"
#include "tests/support/MessagePump.h"

namespace plexa::test
{
namespace
{

using Layout = TimelineView::RowLayout;

class TimelineMouse : public TimelineOnDesktop
{
protected:
    void SetUp() override
    {
        TimelineOnDesktop::SetUp();
        // With four beats to a bar, both sections run from beat 0 to beat 15. Beats 4, 8 and 12 of
        // MainA start bars, while the E of MainB sits inside its second bar, at beat 6.
        show ({ { "MainA", 4, { { 0, "C" }, { 4, "G" }, { 8, "Am" }, { 12, "F" } } },
                { "MainB", 4, { { 0, "D" }, { 6, "E" } } } });
        view->onPlaceAtCursor = [this] (int section, int beat) { events.push_back ("place " + cell (section, beat)); };
        view->onAudition = [this] (int root, int type) { events.push_back ("audition " + chordName (root, type).toStdString()); };
        // A null change means that no chord starts on the clicked cell; it is recorded as "-".
        view->onCellPopup = [this] (int section, int beat, const Change* change, juce::Point<int> screen)
        {
            events.push_back ("popup " + cell (section, beat) + " " + (change != nullptr ? change->name.toStdString() : "-"));
            popupAt = screen;
        };
        view->onNameClicked = [this] (int section, juce::Point<int> screen)
        {
            events.push_back ("name " + std::to_string (section));
            popupAt = screen;
        };
        view->onDrop = [this] (int section, int beat, int value)
        {
            events.push_back ("drop " + cell (section, beat) + " chip " + std::to_string (value));
        };
    }

    // Section and beat count from 0 here, while the status text counts bars and beats from 1: cell
    // 0:4 reads there as "2.1".
    static std::string cell (int section, int beat) { return std::to_string (section) + ":" + std::to_string (beat); }

    std::string cursorText() const { return cell (view->cursor.section, view->cursor.beat); }

    // Prints the range as stored, without sorting it, so a backward drag shows as "0:1-0". A
    // cleared selection has -1 in all three fields and prints as "-1:-1--1".
    std::string selectionText() const
    {
        const auto& s = view->selection;
        return std::to_string (s.section) + ":" + std::to_string (s.start) + "-" + std::to_string (s.end);
    }

    // A point just above the first cell of the bar, where its number is. The bar counts from 0:
    // bar 3 at four beats starts at beat 12.
    juce::Point<int> barNumber (int section, int bar) const
    {
        const auto first = view->cellBounds (view->rows[(size_t) section], bar * beatsPerBar());
        return { first.getX() + 3, first.getY() - 5 };
    }

    // Hands over the recorded events and empties the list, so that a later check sees only what
    // happened since.
    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    std::vector<std::string> events;
    // Screen position passed by the last popup or name click; both callbacks write to it.
    juce::Point<int> popupAt;
};

using Events = std::vector<std::string>;

TEST_F (TimelineMouse, AClickMovesTheCursorAndEmptySpaceClearsOnlyTheSelection)
{
    click (cellCentre (0, 5));
    EXPECT_EQ (cursorText(), "0:5");
    EXPECT_TRUE (view->hasKeyboardFocus (false));

    view->selection = { 0, 1, 3 };
    click (cellCentre (1, 2));
    EXPECT_EQ (cursorText(), "1:2");
    EXPECT_EQ (selectionText(), "-1:-1--1"); // a plain click drops the selection

    view->selection = { 1, 1, 3 };
    click ({ 500, 12 }); // between the header's pieces
    EXPECT_EQ (selectionText(), "-1:-1--1");
    EXPECT_EQ (cursorText(), "1:2");
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (edits, 0);

    // The pointer is a hand over anything that reacts.
    mouse (cellCentre (0, 1), {});
    EXPECT_EQ (view->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    mouse ({ 500, 12 }, {});
    EXPECT_EQ (view->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    mouse (headerPoint (0, &Layout::removeButton), {});
    EXPECT_EQ (view->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (TimelineMouse, DraggingOverCellsSelectsWithinTheSection)
{
    press (cellCentre (0, 1));
    dragTo (cellCentre (0, 1) + juce::Point<int> (5, 0)); // not yet a drag
    EXPECT_EQ (selectionText(), "-1:-1--1");
    dragTo (cellCentre (0, 6));
    // The pressed cell stays the start of the range and the cell under the pointer becomes its
    // end; the cursor goes along with the end.
    EXPECT_EQ (selectionText(), "0:1-6");
    EXPECT_EQ (cursorText(), "0:6");
    dragTo (cellCentre (1, 9)); // another section changes nothing
    EXPECT_EQ (selectionText(), "0:1-6");
    // Dragging back past the pressed cell keeps beat 1 as the start and makes beat 0 the end. Both
    // ends count, so the status text speaks of 2 beats.
    dragTo (cellCentre (0, 0));
    release (cellCentre (0, 0));
    EXPECT_EQ (selectionText(), "0:1-0");
    EXPECT_EQ (cursorText(), "0:0");
    EXPECT_EQ (view->statusText(), utf8 ("İmleç: [MainA] ölçü 1.1  ·  Seçim: 2 vuruş"));
    EXPECT_EQ (edits, 0);
}

TEST_F (TimelineMouse, ShiftClickExtendsFromTheCursor)
{
    click (cellCentre (0, 2));
    click (cellCentre (0, 9), shift);
    EXPECT_EQ (selectionText(), "0:2-9");
    EXPECT_EQ (cursorText(), "0:9");
    // The cursor now stands on beat 9, yet the range still starts at 2: a further Shift click
    // keeps the start of the present selection.
    click (cellCentre (0, 12), shift);
    EXPECT_EQ (selectionText(), "0:2-12");

    // In another section the anchor is the clicked cell itself.
    click (cellCentre (1, 3), shift);
    EXPECT_EQ (selectionText(), "1:3-3");
    // A range whose start equals its end is stored but doesn't count as a selection.
    EXPECT_FALSE (view->selectionPresent());
    EXPECT_EQ (cursorText(), "1:3");
}

TEST_F (TimelineMouse, ABarNumberSelectsItsBarAndShiftExtendsByBars)
{
    click (barNumber (0, 1));
    EXPECT_EQ (selectionText(), "0:4-7");
    EXPECT_EQ (cursorText(), "0:4");
    EXPECT_EQ (view->statusText(), utf8 ("İmleç: [MainA] ölçü 2.1  ·  Seçim: 1 ölçü"));

    // Bar 3 covers beats 12 to 15. The end of the range goes to its last beat, the cursor to its
    // first.
    click (barNumber (0, 3), shift);
    EXPECT_EQ (selectionText(), "0:4-15");
    EXPECT_EQ (cursorText(), "0:12");
    // For a bar before the start, the end becomes that bar's first beat, 0, and the start stays at
    // 4.
    click (barNumber (0, 0), shift);
    EXPECT_EQ (selectionText(), "0:4-0");

    // Shift on another section's bar starts afresh.
    click (barNumber (1, 2), shift);
    EXPECT_EQ (selectionText(), "1:8-11");
}

TEST_F (TimelineMouse, CtrlDragMovesAChangeWithinItsSection)
{
    press (cellCentre (0, 4), ctrl);
    dragTo (cellCentre (0, 6), ctrl);
    EXPECT_EQ (view->dragHover, (TimelineView::Cell { 0, 6 }));
    dragTo (cellCentre (1, 6), ctrl);
    // Over another section the hover falls back to the default cell, since a drop there would move
    // nothing.
    EXPECT_EQ (view->dragHover, (TimelineView::Cell {}));
    dragTo (cellCentre (0, 6), ctrl);
    release (cellCentre (0, 6), ctrl);
    // Only the dragged G has a new beat, 6 instead of 4; the other changes stay where they were.
    EXPECT_EQ (chordsOf (0), "0:C 6:G 8:Am 12:F");
    EXPECT_EQ (cursorText(), "0:6");
    EXPECT_EQ (edits, 1);
    EXPECT_EQ (view->dragMode, 0);
    EXPECT_TRUE (events.empty()); // a drag is no audition

    // Into another section, or back onto its own cell: nothing moves.
    press (cellCentre (0, 6), ctrl);
    dragTo (cellCentre (1, 5), ctrl);
    release (cellCentre (1, 5), ctrl);
    press (cellCentre (0, 6), ctrl);
    // The detour over beat 7 turns this into a drag. Pressing and releasing on one cell without it
    // would be the Ctrl click that plays the chord.
    dragTo (cellCentre (0, 7), ctrl);
    dragTo (cellCentre (0, 6), ctrl);
    release (cellCentre (0, 6), ctrl);
    EXPECT_EQ (chordsOf (0), "0:C 6:G 8:Am 12:F");
    EXPECT_EQ (chordsOf (1), "0:D 6:E");
    EXPECT_EQ (edits, 1);

    // Ctrl on a cell without a change selects by dragging instead.
    press (cellCentre (0, 1), ctrl);
    dragTo (cellCentre (0, 3), ctrl);
    release (cellCentre (0, 3), ctrl);
    EXPECT_EQ (selectionText(), "0:1-3");
    EXPECT_EQ (chordsOf (0), "0:C 6:G 8:Am 12:F");
}

TEST_F (TimelineMouse, ACtrlClickOnAChordPlaysItOnRelease)
{
    press (cellCentre (0, 8), ctrl);
    // The press alone must stay silent, because it may still turn into a drag that moves the
    // chord.
    EXPECT_TRUE (events.empty());
    // Two pixels of travel are too few for a drag, so this release still counts as a click.
    release (cellCentre (0, 8) + juce::Point<int> (2, 1), ctrl);
    EXPECT_EQ (takeEvents(), (Events { "audition Am" }));
    EXPECT_EQ (cursorText(), "0:8");

    // Beat 9 sounds as Am too, but only the cell where the change starts plays it.
    click (cellCentre (0, 9), ctrl); // no change there
    click (cellCentre (0, 12));      // no Ctrl
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (edits, 0);
}

TEST_F (TimelineMouse, ARightClickHandsTheCellAndItsChangeToThePopup)
{
    view->selection = { 1, 1, 3 };
    rightClick (cellCentre (0, 8));
    EXPECT_EQ (takeEvents(), (Events { "popup 0:8 Am" }));
    EXPECT_EQ (popupAt, view->localPointToGlobal (cellCentre (0, 8)));
    EXPECT_EQ (cursorText(), "0:8");
    EXPECT_EQ (selectionText(), "1:1-3"); // kept

    // A cell inside a chord that began earlier has no change of its own.
    rightClick (cellCentre (0, 9));
    EXPECT_EQ (takeEvents(), (Events { "popup 0:9 -" }));
    rightClick (cellCentre (0, 9) + juce::Point<int> (3, 0)); // same cell again
    EXPECT_EQ (takeEvents(), (Events { "popup 0:9 -" }));
    EXPECT_EQ (cursorText(), "0:9");
}

TEST_F (TimelineMouse, ADoubleClickPlacesAtTheCellAndAdvances)
{
    doubleClick (cellCentre (1, 5));
    EXPECT_EQ (takeEvents(), (Events { "place 1:5" }));
    // The cursor goes to the start of the next bar, not to the next beat: from 5 to 8.
    EXPECT_EQ (cursorText(), "1:8");

    // Neither a double click with Shift nor one on a bar number places anything.
    doubleClick (cellCentre (1, 2), shift);
    doubleClick (barNumber (1, 0));
    EXPECT_TRUE (events.empty());
}

TEST_F (TimelineMouse, HeaderButtonsEditTheSections)
{
    click (headerPoint (0, &Layout::minusButton));
    EXPECT_EQ (barsOf (0), 3);
    click (headerPoint (1, &Layout::plusButton));
    EXPECT_EQ (barsOf (1), 5);
    EXPECT_EQ (view->rows[1].bars, 5); // rebuilt through onEdited
    EXPECT_EQ (edits, 2);

    click (headerPoint (1, &Layout::upButton));
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "MainB", "MainA" }));
    click (headerPoint (1, &Layout::downButton)); // already last
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "MainB", "MainA" }));
    click (headerPoint (0, &Layout::downButton));
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "MainA", "MainB" }));
    // The three clicks since the last check raise the count from 2 to 5, so the one on the last
    // section's down button is counted although the order stayed the same.
    EXPECT_EQ (edits, 5);

    click (headerPoint (1, &Layout::loopButton));
    {
        // The sections belong to the player and are read under its lock.
        const juce::ScopedLock sl (player.lock);
        EXPECT_TRUE (player.sections[1].loop);
        EXPECT_FALSE (player.sections[0].loop);
    }

    const auto name = headerPoint (1, &Layout::nameArea);
    click (name);
    EXPECT_EQ (takeEvents(), (Events { "name 1" }));
    EXPECT_EQ (popupAt, view->localPointToGlobal (name));
}

TEST_F (TimelineMouse, BarCountsStayWithinOneAndSixtyFour)
{
    // Replaces the fixture's sections with one at each limit, so that a single click would already
    // go beyond it.
    show ({ { "MainA", 1, { { 0, "C" } } }, { "MainB", 64, { { 0, "D" } } } });
    click (headerPoint (0, &Layout::minusButton));
    click (headerPoint (1, &Layout::plusButton));
    EXPECT_EQ (barsOf (0), 1);
    EXPECT_EQ (barsOf (1), 64);
}

TEST_F (TimelineMouse, RemoveAsksFirstAndDeletesOnlyOnSil)
{
    // Opens the question for the first section and presses the button with the given text. A
    // failed ASSERT leaves only this lambda; the checks after the call still run.
    const auto answer = [this] (const juce::String& button)
    {
        click (headerPoint (0, &Layout::removeButton));
        // The box is awaited by running the message loop rather than expected as soon as the click
        // returns.
        ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), utf8 ("Bölümü sil"));
        EXPECT_EQ (box->getNumButtons(), 2);
        box->triggerButtonClick (button);
        ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        // Gives the loop a little more time after the box has closed, so that the answer is acted
        // on before the caller checks the sections.
        pumpFor (50);
    };

    answer (utf8 ("İptal"));
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "MainA", "MainB" }));
    EXPECT_EQ (edits, 0);

    answer ("Sil");
    EXPECT_EQ (sectionNames(), (std::vector<std::string> { "MainB" }));
    EXPECT_EQ (edits, 1);
    EXPECT_EQ (view->rows.size(), 1u);
}

TEST_F (TimelineMouse, AChipDroppedOnACellIsHandedOverAndTheCursorAdvances)
{
    using Source = juce::DragAndDropTarget::SourceDetails;
    // Only a whole number is accepted as a chip: the text "3" and the fraction 2.5 are both
    // refused.
    EXPECT_TRUE (view->isInterestedInDragSource (Source (juce::var (3), nullptr, {})));
    EXPECT_FALSE (view->isInterestedInDragSource (Source (juce::var ("3"), nullptr, {})));
    EXPECT_FALSE (view->isInterestedInDragSource (Source (juce::var (2.5), nullptr, {})));

    view->itemDragEnter (Source (juce::var (7), nullptr, cellCentre (1, 5)));
    EXPECT_EQ (view->dropHover, (TimelineView::Cell { 1, 5 }));

    // The hovered cell is lit for the drop.
    juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (palette::bg);
        view->paintEntireComponent (g, false);
    }
    const auto r = view->cellBounds (view->rows[1], 5);
    // The colour is built up in layers: background, the bar panel's faint white, then the drop's
    // cyan. The comparison allows 3 steps per channel for rounding in the blending.
    const auto expected = palette::bg.overlaidWith (juce::Colours::white.withAlpha (0.03f))
                              .overlaidWith (palette::cyan.withAlpha (0.35f));
    const auto lit = image.getPixelAt (r.getX() + 5, r.getY() + 5);
    EXPECT_NEAR (lit.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (lit.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (lit.getBlue(), expected.getBlue(), 3);

    view->itemDragMove (Source (juce::var (7), nullptr, { 500, 12 }));
    EXPECT_EQ (view->dropHover, (TimelineView::Cell {}));
    // Hovers over a real cell first, so that leaving has something to clear.
    view->itemDragMove (Source (juce::var (7), nullptr, cellCentre (0, 2)));
    view->itemDragExit (Source (juce::var (7), nullptr, cellCentre (0, 2)));
    EXPECT_EQ (view->dropHover, (TimelineView::Cell {}));

    // A bar number is no cell, so a drop there is not handed over.
    view->itemDropped (Source (juce::var (7), nullptr, barNumber (1, 1)));
    EXPECT_TRUE (events.empty());

    view->itemDragEnter (Source (juce::var (7), nullptr, cellCentre (1, 6)));
    view->itemDropped (Source (juce::var (7), nullptr, cellCentre (1, 6)));
    EXPECT_EQ (takeEvents(), (Events { "drop 1:6 chip 7" }));
    EXPECT_EQ (view->dropHover, (TimelineView::Cell {}));
    // As after a double click, the cursor goes on to the next bar, here from beat 6 to beat 8.
    EXPECT_EQ (cursorText(), "1:8");
}

} // namespace
} // namespace plexa::test
