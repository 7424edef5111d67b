/*
 * Turns key presses into clipboard, delete and cursor actions. keyPressed picks the action and
 * returns whether the key was used; the helpers prefer a present selection and otherwise work at
 * the cursor. Edits go to the player first and are then reported through onEdited, after which the
 * rows may have been laid out anew.
 */
#include "app/views/TimelineView.h"

namespace plexa
{

void TimelineView::copySelection()
{
    if (selectionPresent())
        arr->copyRange (selection.section, selectionLower(), selectionUpper());
    else if (cursorValid())
    {
        // Without a selection the whole bar under the cursor is copied: beat 6 in 4/4 copies bar
        // 1, that is beats 4 to 7.
        const int bar = cursor.beat / grid.beatsInBar;
        arr->copyBars (cursor.section, bar, bar);
    }
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::cutSelection()
{
    const bool hasSelection = selectionPresent();
    if (! hasSelection && ! cursorValid())
        return;

    // The copy has to come before the removal, or the clipboard would receive the emptied beats.
    copySelection();
    if (hasSelection)
        arr->deleteRange (selection.section, selectionLower(), selectionUpper());
    else
    {
        const int bar = cursor.beat / grid.beatsInBar;
        arr->clearBars (cursor.section, bar, bar);
    }
    // Cleared before onEdited, so that the owner's reaction already sees no selection.
    clearSelection();
    if (onEdited)
        onEdited();
}

void TimelineView::pasteAtCursor (bool insert)
{
    if (! cursorValid())
        return;

    int clipboardBeats = 0;
    {
        const juce::ScopedLock sl (arr->lock);
        if (! arr->clipboard.valid)
            return;
        clipboardBeats = arr->clipboard.beats;
    }

    const int section = cursor.section;
    // Computed before the paste, because onEdited may rebuild and move the cursor.
    const int target = cursor.beat + clipboardBeats;
    if (insert)
        arr->insertClipboard (section, cursor.beat);
    else
        arr->pasteOverwrite (section, cursor.beat);
    if (onEdited)
        onEdited();

    // The cursor lands just behind the pasted beats. Eight beats pasted at beat 4 lead to 12; in a
    // section of only 12 beats it goes to the next section's start, or stays on beat 11 if there
    // is none.
    if (target < sectionBeats (section))
        setCursor (section, target, false);
    else if (section + 1 < (int) rows.size())
        setCursor (section + 1, 0, false);
    else
        setCursor (section, sectionBeats (section) - 1, false);
}

void TimelineView::deleteSelection()
{
    if (selectionPresent())
    {
        arr->deleteRange (selection.section, selectionLower(), selectionUpper());
        clearSelection();
    }
    else if (cursorValid())
    {
        // Without a selection only the cursor's own beat is addressed, not its bar as in copying
        // and cutting.
        arr->deleteChange (cursor.section, cursor.beat);
    }
    else
    {
        // Nothing was deleted, so no edit is reported.
        return;
    }
    if (onEdited)
        onEdited();
}

bool TimelineView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    // Handled before the check below, so Escape works without a cursor too.
    if (code == juce::KeyPress::escapeKey && plain)
    {
        clearSelection();
        notifyCursorChanged();
        return true;
    }
    // Returning false passes the key on to the parent components.
    if (! cursorValid() && ! selectionPresent())
        return false;

    if (mods.isCtrlDown())
    {
        if (letter == 'C')
        {
            copySelection();
            return true;
        }
        if (letter == 'X')
        {
            cutSelection();
            return true;
        }
        if (letter == 'V')
        {
            // Shift inserts; without it the paste overwrites.
            pasteAtCursor (mods.isShiftDown());
            return true;
        }
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plain)
    {
        deleteSelection();
        return true;
    }
    if (code == juce::KeyPress::returnKey && plain)
    {
        placeAtCursor();
        return true;
    }
    // A selection can exist without a cursor, but the moves below need one. Ctrl combinations not
    // used above are left to others.
    if (! cursorValid() || mods.isCtrlDown())
        return false;

    const bool shift = mods.isShiftDown();
    // The arrows step by a bar, with Alt by a single beat.
    const int step = mods.isAltDown() ? 1 : grid.beatsInBar;
    const int section = cursor.section;
    const int beat = cursor.beat;
    if (code == juce::KeyPress::leftKey)
        moveCursorTo (section, beat - step, shift);
    else if (code == juce::KeyPress::rightKey)
        moveCursorTo (section, beat + step, shift);
    else if (code == juce::KeyPress::upKey)
    {
        // In the first section Up does nothing but still counts as used. Elsewhere the beat is
        // kept as far as the target allows: beat 12 becomes 7 in a section of 8 beats.
        if (section > 0)
            moveCursorTo (section - 1, beat, shift);
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (section + 1 < (int) rows.size())
            moveCursorTo (section + 1, beat, shift);
    }
    else if (code == juce::KeyPress::homeKey)
        moveCursorTo (section, 0, shift);
    else if (code == juce::KeyPress::endKey)
        moveCursorTo (section, sectionBeats (section) - grid.beatsInBar, shift);
    else
        return false;
    return true;
}

} // namespace plexa
