/*
 * Checks that placing a chord moves two cursors in step: the queue's index goes to the next chord
 * and the grid's cursor to the next bar. The same placement is reached by button, Return key,
 * double click and drag, while a typed chord moves the grid cursor alone. Events enter through the
 * window's peer, so each test first builds its sections and shows the window, and key presses need
 * the right component focused. Results that arrive through the message loop are awaited by pumping
 * it.
 */
#include "tests/app/ChordQueueSupport.h"
#include "tests/app/MouseInput.h"

namespace plexa::test
{
namespace
{

// The queue and the grid together, driven through the window's peer as a user would.
class ChordQueueOnGrid : public ChordQueueTest
{
protected:
    PlexaComponent& show (std::vector<SectionRow> rows)
    {
        auto& c = makeOnChordsTab();
        setSections (std::move (rows));
        // Rows have to exist before cellCentre can look up a cell, so the timeline is refreshed as
        // soon as the sections are set.
        c.refreshTimeline();
        c.addToDesktop (0);
        c.setVisible (true);
        mouse = std::make_unique<MouseInput> (c);
        return c;
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        mouse.reset();
        ChordQueueTest::TearDown();
    }

    // The result is in the timeline's own coordinates. The section indexes rows directly, so it
    // must be one that show() was given.
    juce::Point<int> cellCentre (int section, int beat)
    {
        auto& timeline = component->timeline;
        return timeline.cellBounds (timeline.rows[(size_t) section], beat).getCentre();
    }

    void clickCell (int section, int beat)
    {
        mouse->click (component->timeline, cellCentre (section, beat));
    }

    // The peer passes the key to whichever component has the focus, so the caller has to grab it
    // first.
    void pressKey (const juce::KeyPress& key)
    {
        component->getPeer()->handleKeyPress (key);
    }

    std::unique_ptr<MouseInput> mouse;
};

TEST_F (ChordQueueOnGrid, PlaceButtonReturnAndDoubleClickPlaceTheNextChordAndMoveOn)
{
    auto& c = show ({ { "MainA", "C*4", false }, { "MainB", "C", false } });
    extract ("Am F G Em E7\n");

    c.placeButton.triggerClick();
    // triggerClick acts later through the message loop. Without this wait the checks below would
    // pass before the button had done anything.
    pumpFor (50);
    EXPECT_EQ (c.queueIdx, 0) << "without a cursor the place button does nothing";
    EXPECT_EQ (describeChanges (0), "0:C");

    clickCell (0, 4);
    ASSERT_TRUE (c.timeline.cursorValid());
    click (c.placeButton);
    EXPECT_EQ (describeChanges (0), "0:C 4:Am");
    EXPECT_EQ (c.queueIdx, 1);
    EXPECT_EQ (c.timeline.cursor.beat, 8) << "the cursor moves to the next bar";

    c.timeline.grabKeyboardFocus();
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (describeChanges (0), "0:C 4:Am 8:F");
    EXPECT_EQ (c.queueIdx, 2);
    EXPECT_EQ (c.timeline.cursor.beat, 12);

    // The double click places at the cell under the mouse, not at the cursor's beat 12. The cursor
    // then goes to the start of the next bar, from beat 2 to 4, and not a full four beats on to 6.
    mouse->doubleClick (c.timeline, cellCentre (0, 2));
    EXPECT_EQ (describeChanges (0), "0:C 2:G 4:Am 8:F");
    EXPECT_EQ (c.queueIdx, 3);
    EXPECT_EQ (c.timeline.cursor.beat, 4);
    EXPECT_EQ (c.nextChordLabel.getText(), "Em");

    // From the last bar of a section the cursor goes on to the next section.
    clickCell (0, 13);
    click (c.placeButton);
    EXPECT_EQ (describeChanges (0), "0:C 2:G 4:Am 8:F 13:Em");
    EXPECT_EQ (c.timeline.cursor.section, 1);
    EXPECT_EQ (c.timeline.cursor.beat, 0);
}

TEST_F (ChordQueueOnGrid, ChordEntryPlacesAtTheCursorWithoutMovingTheQueue)
{
    auto& c = show ({ { "MainA", "C*2", false } });
    extract ("Am F\n");
    clickCell (0, 1);

    // The blanks around the chord are accepted, and the entry is cleared once the chord is placed.
    // From beat 1 the cursor goes to the next bar at 4.
    c.chordEntry.setText (" Dm7 ", false);
    c.chordEntry.grabKeyboardFocus();
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return c.chordEntry.isEmpty(); })) << "the entry is cleared";
    EXPECT_EQ (describeChanges (0), "0:C 1:Dm7");
    EXPECT_EQ (c.timeline.cursor.beat, 4);
    EXPECT_EQ (c.queueIdx, 0);
    EXPECT_EQ (c.nextChordLabel.getText(), "Am");
}

TEST_F (ChordQueueOnGrid, DraggingAChipOntoACellPlacesItAndMovesTheQueuePastIt)
{
    auto& c = show ({ { "Intro", "C", false }, { "MainA", "C*2", false } });
    extract ("C D E F G A\n");
    ASSERT_EQ (c.queueIdx, 0);

    auto* chip = chips()[3];
    const auto start = chip->getLocalBounds().getCentre();
    mouse->down (*chip, start);
    mouse->move (*chip, start + juce::Point<int> (10, 0));
    ASSERT_TRUE (c.isDragAndDropActive());

    // Everything the mouse does now still goes to the chip it pressed on.
    const auto target = c.getLocalPoint (&c.timeline, cellCentre (1, 6));
    // Converted by way of the window into the chip's coordinates, since the events are addressed
    // to the chip.
    const auto overCell = chip->getLocalPoint (&c, target);
    for (int step = 1; step <= 4; ++step)
    {
        // Multiplying before dividing makes the fourth step land exactly on overCell despite
        // integer division.
        mouse->move (*chip, start + (overCell - start) * step / 4);
        pumpFor (20);
    }
    EXPECT_EQ (c.timeline.dropHover.section, 1);
    EXPECT_EQ (c.timeline.dropHover.beat, 6);
    mouse->up (*chip, overCell);

    ASSERT_TRUE (pumpUntil ([&] { return c.queueIdx == 4; }));
    EXPECT_EQ (describeChanges (1), "0:C 6:F");
    EXPECT_TRUE (logHas (utf8 ("Bırakıldı: F -> [MainA] ölçü 2 vuruş 3")));
    EXPECT_EQ (c.timeline.cursor.section, 1);
    EXPECT_EQ (c.timeline.cursor.beat, 8) << "the cursor advanced a bar past the drop";
    EXPECT_EQ (c.nextChordLabel.getText(), "G");
    pumpUntil ([&] { return ! c.isDragAndDropActive(); });
}

TEST_F (ChordQueueOnGrid, RightClickOnACellOpensThePickerOnItsChord)
{
    auto& c = show ({ { "MainA", "C*2 Am7", false } });
    // Two bars of C fill beats 0 to 7, so beat 8 is the start of the Am7.
    mouse->click (c.timeline, cellCentre (0, 8), {}, true);

    juce::CallOutBox* box = nullptr;
    ChordPicker* picker = nullptr;
    // The picker opens in a call-out box that is a desktop window of its own, so the search runs
    // over the desktop's components and then the box's children. It also leaves picker set for the
    // checks that follow.
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if ((box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i))) != nullptr)
                for (auto* child : box->getChildren())
                    if ((picker = dynamic_cast<ChordPicker*> (child)) != nullptr)
                        return true;
        return false;
    }));
    EXPECT_EQ (picker->root, 9);
    EXPECT_EQ (picker->type, 8);

    // Changing the type keeps the root, so Am7 becomes a plain A.
    picker->typeButtons[0]->triggerClick(); // Maj
    ASSERT_TRUE (pumpUntil ([&] { return describeChanges (0) == "0:C 8:A"; })) << describeChanges (0);
    picker->closeButton.triggerClick();
    // Closing also takes effect later. Waiting until no call-out box remains keeps this one from
    // being found by a later test.
    pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)) != nullptr)
                return false;
        return true;
    });
}

} // namespace
} // namespace plexa::test
