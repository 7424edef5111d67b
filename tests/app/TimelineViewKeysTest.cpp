/*
 * Sends key presses through the window's peer and checks what the timeline does with them: cursor
 * moves, selection, clipboard, deletion, placing and scrolling. Each test sets the view's cursor
 * and selection directly, sends keys, then reads the result back from the view and, under its
 * lock, from the player. The edit counter runs on through a test until the arrangement is shown
 * again, so expected counts are totals so far, not per key.
 */
#include "tests/app/TimelineDesktop.h"

namespace plexa::test
{
namespace
{

using Key = juce::KeyPress;

class TimelineKeys : public TimelineOnDesktop
{
protected:
    void SetUp() override
    {
        // The base set-up installs the edit handler that counts and rebuilds; showing the sections
        // then resets the count to 0.
        TimelineOnDesktop::SetUp();
        // With four beats to a bar both sections hold beats 0 to 15. E starts on beat 6, inside a
        // bar, so it shows whether an edit works on beats or on whole bars.
        show ({ { "MainA", 4, { { 0, "C" }, { 4, "G" }, { 8, "Am" }, { 12, "F" } } },
                { "MainB", 4, { { 0, "D" }, { 6, "E" } } } });
        // Only records the position and changes no chords, so an edit counted after Return comes
        // from the section growing, not from the placing.
        view->onPlaceAtCursor = [this] (int section, int beat)
        {
            placed.push_back (std::to_string (section) + ":" + std::to_string (beat));
        };
    }

    // A failure is reported at these lines rather than at the caller, which is why the table test
    // adds a trace with the row's name.
    void expectCursor (int section, int beat)
    {
        EXPECT_EQ (view->cursor.section, section);
        EXPECT_EQ (view->cursor.beat, beat);
    }

    std::vector<std::string> placed;
};

TEST_F (TimelineKeys, ArrowsHomeAndEndMoveTheCursorAndShiftSelects)
{
    struct Row
    {
        const char* what;
        TimelineView::Cell from;
        int code;
        juce::ModifierKeys mods;
        bool handled;
        TimelineView::Cell to;
        TimelineView::Selection selection;
    };
    const TimelineView::Selection none;
    // Cells are section and beat; selections are section, start and end. A bar step adds or takes
    // 4 and is held within the section: 5 goes to 9, 2 goes to 0, 13 goes to 15. End gives 16 - 4
    // = 12. The start of a selection stays where the cursor was and the end follows the cursor, so
    // the end may be the smaller one, as in 5 to 4. A key that cannot move the cursor still counts
    // as handled.
    const Row rows[] = {
        { "right is a bar", { 0, 5 }, Key::rightKey, {}, true, { 0, 9 }, none },
        { "alt+right is a beat", { 0, 5 }, Key::rightKey, alt, true, { 0, 6 }, none },
        { "left is a bar", { 0, 5 }, Key::leftKey, {}, true, { 0, 1 }, none },
        { "left from the first bar goes to 0", { 0, 2 }, Key::leftKey, {}, true, { 0, 0 }, none },
        { "left at beat 0 stays", { 0, 0 }, Key::leftKey, {}, true, { 0, 0 }, none },
        { "right at the last beat stays", { 0, 15 }, Key::rightKey, {}, true, { 0, 15 }, none },
        { "right in the last bar goes to the last beat", { 0, 13 }, Key::rightKey, {}, true, { 0, 15 }, none },
        { "home", { 0, 9 }, Key::homeKey, {}, true, { 0, 0 }, none },
        { "end is the first beat of the last bar", { 0, 1 }, Key::endKey, {}, true, { 0, 12 }, none },
        { "down keeps the beat", { 0, 5 }, Key::downKey, {}, true, { 1, 5 }, none },
        { "up keeps the beat", { 1, 7 }, Key::upKey, {}, true, { 0, 7 }, none },
        { "up in the first section", { 0, 5 }, Key::upKey, {}, true, { 0, 5 }, none },
        { "down in the last section", { 1, 5 }, Key::downKey, {}, true, { 1, 5 }, none },
        { "shift+right selects from the old cursor", { 0, 5 }, Key::rightKey, shift, true, { 0, 9 }, { 0, 5, 9 } },
        { "shift+alt+left selects a beat back", { 0, 5 }, Key::leftKey, shift.withFlags (juce::ModifierKeys::altModifier),
          true, { 0, 4 }, { 0, 5, 4 } },
        { "shift+down leaves the section and the selection", { 0, 5 }, Key::downKey, shift, true, { 1, 5 }, none },
        { "ctrl+right is not a cursor key", { 0, 5 }, Key::rightKey, ctrl, false, { 0, 5 }, none },
        { "a plain letter is passed on", { 0, 5 }, 'q', {}, false, { 0, 5 }, none },
        { "ctrl with another letter is passed on", { 0, 5 }, 'q', ctrl, false, { 0, 5 }, none },
        { "shift+escape is passed on", { 0, 5 }, Key::escapeKey, shift, false, { 0, 5 }, none },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Cursor and selection are both set anew, so no row depends on the one before.
        view->cursor = row.from;
        view->selection = {};
        EXPECT_EQ (key (row.code, row.mods), row.handled);
        expectCursor (row.to.section, row.to.beat);
        EXPECT_EQ (view->selection.section, row.selection.section);
        EXPECT_EQ (view->selection.start, row.selection.start);
        EXPECT_EQ (view->selection.end, row.selection.end);
    }
    EXPECT_EQ (edits, 0);
}

TEST_F (TimelineKeys, ShiftExtendsAPresentSelectionAndEscapeClearsIt)
{
    view->cursor = { 0, 4 };
    EXPECT_TRUE (key (Key::rightKey, shift));
    EXPECT_TRUE (key (Key::rightKey, shift));
    // The second step keeps the start at 4 and moves only the end, 8 to 12. Both ends are
    // included, hence 9 beats in the status text. One beat back leaves 4 to 11, which is 8 beats
    // and is shown as 2 bars. Bars and beats are counted from 1 there, so beat 11 reads 3.4.
    EXPECT_EQ (view->selection.start, 4);
    EXPECT_EQ (view->selection.end, 12);
    EXPECT_EQ (view->statusText(), utf8 ("İmleç: [MainA] ölçü 4.1  ·  Seçim: 9 vuruş"));
    EXPECT_TRUE (key (Key::leftKey, shift.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (view->statusText(), utf8 ("İmleç: [MainA] ölçü 3.4  ·  Seçim: 2 ölçü"));

    int reports = 0;
    // Set after the moves above, so it counts the report from Escape alone.
    view->onCursorChanged = [&] { ++reports; };
    EXPECT_TRUE (key (Key::escapeKey));
    EXPECT_EQ (view->selection.section, -1);
    expectCursor (0, 11);
    EXPECT_EQ (reports, 1);
}

TEST_F (TimelineKeys, WithoutACursorOnlyEscapeIsTaken)
{
    view->cursor = {};
    for (int code : { (int) Key::rightKey, (int) Key::returnKey, (int) Key::deleteKey, (int) 'C' })
        EXPECT_FALSE (key (code, code == 'C' ? ctrl : juce::ModifierKeys())) << code;
    EXPECT_TRUE (key (Key::escapeKey));
    EXPECT_EQ (view->statusText(), utf8 ("İmleç: yok (bir hücreye tıkla)"));
    EXPECT_TRUE (placed.empty());
}

TEST_F (TimelineKeys, CopyPasteAndInsertThroughTheClipboard)
{
    // Ctrl+V with nothing copied yet is taken and changes nothing.
    view->cursor = { 1, 0 };
    EXPECT_TRUE (key ('V', ctrl));
    EXPECT_EQ (chordsOf (1), "0:D 6:E");
    EXPECT_EQ (edits, 0);

    // A one-cell selection is no selection: Ctrl+C copies the cursor's bar.
    view->cursor = { 0, 5 };
    view->selection = { 0, 5, 5 };
    // The lower-case code is taken like the capital. Beat 5 lies in the bar of beats 4 to 7, the
    // second one, hence the label 2-2.
    EXPECT_TRUE (key ('c', ctrl));
    {
        const juce::ScopedLock sl (player.lock);
        EXPECT_TRUE (player.clipboard.valid);
        EXPECT_EQ (player.clipboard.beats, 4);
        EXPECT_EQ (player.clipboard.label, "MainA 2-2");
    }

    // Overwrite at the start of MainB; the cursor goes to the end of the block.
    view->cursor = { 1, 0 };
    EXPECT_TRUE (key ('V', ctrl));
    // The block covers beats 0 to 3 and replaces D. Nothing restates D at beat 4, so G lasts until
    // E on beat 6.
    EXPECT_EQ (chordsOf (1), "0:G 6:E");
    expectCursor (1, 4);
    EXPECT_EQ (edits, 1);

    // Insert moves what follows back by the block and grows the section.
    EXPECT_TRUE (key ('V', ctrl.withFlags (juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (barsOf (1), 5);
    // Inserted at beat 4, the block pushes E from 6 to 10. The old beats 4 and 5 were still
    // sounding G, so G is written again at beat 8 where they now begin.
    EXPECT_EQ (chordsOf (1), "0:G 4:G 8:G 10:E");
    expectCursor (1, 8);
    EXPECT_EQ (edits, 2);
    EXPECT_EQ (chordsOf (0), "0:C 4:G 8:Am 12:F"); // the source is untouched
}

TEST_F (TimelineKeys, APasteReachingTheEndMovesToTheNextSectionOrTheLastBeat)
{
    show ({ { "MainA", 2, { { 0, "C" }, { 4, "G" } } }, { "MainB", 2, { { 0, "D" } } } });
    view->cursor = { 0, 0 };
    ASSERT_TRUE (key ('C', ctrl));

    view->cursor = { 0, 4 };
    EXPECT_TRUE (key ('V', ctrl));
    EXPECT_EQ (chordsOf (0), "0:C 4:C");
    // The block ends at 4 + 4 = 8, the length of this section, so the cursor goes on to the next
    // one.
    expectCursor (1, 0);

    view->cursor = { 1, 4 };
    EXPECT_TRUE (key ('V', ctrl));
    // There is no next section here, so the cursor stops on the last beat, 7.
    expectCursor (1, 7);
}

TEST_F (TimelineKeys, CutAndDeleteTakeTheBarTheRangeOrTheChange)
{
    // Ctrl+X without a selection copies the cursor's bar, then clears it.
    view->cursor = { 0, 9 };
    EXPECT_TRUE (key ('X', ctrl));
    EXPECT_EQ (chordsOf (0), "0:C 4:G 12:F");
    {
        const juce::ScopedLock sl (player.lock);
        ASSERT_EQ (player.clipboard.changes.size(), 1u);
        EXPECT_EQ (player.clipboard.changes[0].name, "Am");
    }
    EXPECT_EQ (edits, 1);

    // With a selection: the range is copied and its changes removed, nothing moves.
    view->selection = { 0, 5, 1 };
    EXPECT_TRUE (key ('X', ctrl));
    EXPECT_EQ (chordsOf (0), "0:C 12:F");
    EXPECT_EQ (view->selection.section, -1);
    {
        const juce::ScopedLock sl (player.lock);
        EXPECT_EQ (player.clipboard.beats, 5);
    }

    // Delete takes the change on the cursor, Backspace a selected range.
    view->cursor = { 0, 12 };
    EXPECT_TRUE (key (Key::deleteKey));
    EXPECT_EQ (chordsOf (0), "0:C");
    view->cursor = { 1, 0 };
    view->selection = { 1, 4, 7 };
    EXPECT_TRUE (key (Key::backspaceKey));
    EXPECT_EQ (chordsOf (1), "0:D");
    EXPECT_EQ (edits, 4);

    // With a modifier Delete is no edit.
    EXPECT_FALSE (key (Key::deleteKey, shift));
    EXPECT_EQ (chordsOf (1), "0:D");
}

TEST_F (TimelineKeys, ReturnPlacesAndAdvancesGrowingTheLastSection)
{
    view->cursor = { 0, 5 };
    EXPECT_TRUE (key (Key::returnKey));
    // Return goes to the start of the next bar, not a full bar ahead: 5 becomes 8.
    expectCursor (0, 8);

    view->cursor = { 0, 13 };
    EXPECT_TRUE (key (Key::returnKey));
    expectCursor (1, 0);

    view->cursor = { 1, 13 };
    EXPECT_TRUE (key (Key::returnKey));
    EXPECT_EQ (barsOf (1), 5);
    // Beat 13 would advance to 16, past the end of the last section, so a fifth bar is added to
    // hold it.
    expectCursor (1, 16);
    EXPECT_EQ (edits, 1);
    // The callback gets the cursor as it was before the advance.
    EXPECT_EQ (placed, (std::vector<std::string> { "0:5", "0:13", "1:13" }));

    // A section of 64 bars cannot grow: the cursor stops on its last beat.
    show ({ { "MainA", 64, { { 0, "C" } } } });
    // 64 bars are beats 0 to 255, so 253 is in the last bar.
    view->cursor = { 0, 253 };
    EXPECT_TRUE (key (Key::returnKey));
    EXPECT_EQ (barsOf (0), 64);
    expectCursor (0, 255);

    // Ctrl+Return places nothing.
    placed.clear();
    EXPECT_FALSE (key (Key::returnKey, ctrl));
    EXPECT_TRUE (placed.empty());
}

TEST_F (TimelineKeys, TheCursorIsScrolledIntoTheMiddleOfItsViewport)
{
    // The set-up made the view a window of its own; here it has to be a child of the viewport.
    view->removeFromDesktop();
    std::vector<TestSection> sections (12, TestSection { "MainA", 4 });
    juce::Viewport viewport;
    // False leaves ownership with the fixture, so the viewport does not delete the view.
    viewport.setViewedComponent (view.get(), false);
    viewport.setBounds (0, 0, 1000, 300);
    // Lays out directly because the fixture's show would put the view back on the desktop. The
    // width depends on the viewport's bounds, so those are set first.
    arrange (sections, viewport.getMaximumVisibleWidth());
    viewport.addToDesktop (0);
    viewport.setVisible (true);

    view->cursor = { 0, 0 };
    // Focus can only be taken once the window is on the desktop and visible. The window's peer
    // hands keys to the focused component.
    view->grabKeyboardFocus();
    ASSERT_TRUE (view->hasKeyboardFocus (false)) << "the view needs the focus to get keys from the window";

    auto* windowPeer = viewport.getPeer();
    ASSERT_NE (windowPeer, nullptr);
    // Rows 1 and 2 are in sight; row 3 is below the visible area.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (windowPeer->handleKeyPress (Key (Key::downKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (windowPeer->handleKeyPress (Key (Key::downKey)));
    const auto cell = view->cellBounds (view->rows[3], 0);
    // The scroll puts the top of the cell half a viewport height below the upper edge.
    EXPECT_EQ (viewport.getViewPositionY(), cell.getY() - viewport.getViewHeight() / 2);

    // A cell already in sight does not scroll.
    EXPECT_TRUE (windowPeer->handleKeyPress (Key (Key::rightKey)));
    EXPECT_EQ (viewport.getViewPositionY(), cell.getY() - viewport.getViewHeight() / 2);

    // Back up to the first row scrolls to the top.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (windowPeer->handleKeyPress (Key (Key::upKey)));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    viewport.removeFromDesktop();
}

} // namespace
} // namespace plexa::test
