/*
 * Handles presses, drags and drops on the grid. hitAt names what lies under the pointer; mouseDown
 * either acts at once or, for a cell, lets pressCell record a gesture in dragMode, dragStart and
 * dragMoved, which mouseDrag follows and mouseUp completes and resets. Drags from outside carry an
 * integer that is handed to onDrop with the target cell.
 */
#include "app/views/TimelineView.h"

#include "notation/Utf8.h"
#include "lumo/FocusReturn.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
// A movement of up to this many pixels still counts as a click.
constexpr int dragThreshold = 6;
} // namespace

void TimelineView::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (hitAt (event.getPosition()).kind != HitKind::none ? juce::MouseCursor::PointingHandCursor
                                                                       : juce::MouseCursor::NormalCursor);
}

void TimelineView::mouseDown (const juce::MouseEvent& event)
{
    const ActivityScope scope (messageActivity, "mouseDown");
    grabKeyboardFocus();
    // Only pressCell starts a gesture, so a press anywhere else leaves mouseDrag with nothing to
    // do.
    dragMode = 0;
    dragStart.section = -1;

    const auto hit = hitAt (event.getPosition());
    const auto screen = event.getScreenPosition();
    switch (hit.kind)
    {
        case HitKind::none:
            clearSelection();
            notifyCursorChanged();
            break;
        case HitKind::barNumber:
            pressBarNumber (hit, juce::ModifierKeys::getCurrentModifiers());
            break;
        case HitKind::cell:
            pressCell (hit, event);
            break;
        case HitKind::name:
            if (onNameClicked)
                onNameClicked (hit.section, screen);
            break;
        case HitKind::barsMinus:
        case HitKind::barsPlus:
            // rebuild() adds one row per section in order, so the section number also indexes
            // rows.
            arr->setBars (hit.section, rows[(size_t) hit.section].bars + (hit.kind == HitKind::barsPlus ? 1 : -1));
            if (onEdited)
                onEdited();
            break;
        case HitKind::moveUp:
        case HitKind::moveDown:
            arr->moveSection (hit.section, hit.kind == HitKind::moveDown ? 1 : -1);
            if (onEdited)
                onEdited();
            break;
        case HitKind::remove:
            confirmRemove (hit.section);
            break;
        case HitKind::loop:
            // No edit is reported here, only a repaint.
            arr->toggleLoop (hit.section);
            repaint();
            break;
    }
}

void TimelineView::pressBarNumber (const Hit& hit, const juce::ModifierKeys& modifiers)
{
    // hit.beat is a bar index here, so bar 3 in 4/4 covers beats 12 to 15.
    const int first = hit.beat * grid.beatsInBar;
    const int last = first + grid.beatsInBar - 1;
    // With Shift the end goes to the far side of the clicked bar, so that the whole bar is
    // included: from anchor 4, bar 3 gives end 15; from anchor 8, bar 0 gives end 0.
    if (modifiers.isShiftDown() && selectionAnchoredIn (hit.section))
        selection.end = last > selection.start ? last : first;
    else
        selection = { hit.section, first, last };
    setCursor (hit.section, first, true);
}

void TimelineView::pressCell (const Hit& hit, const juce::MouseEvent& event)
{
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    const Cell cell { hit.section, hit.beat };

    if (event.mods.isRightButtonDown())
    {
        // The lock stays held during onCellPopup while the MIDI beat handler may be waiting for
        // it, so the callback must return promptly. The lock is re-entrant, so callbacks on this
        // thread may take it again.
        const juce::ScopedLock sl (arr->lock);
        const Change* change = cachedChangeAt (hit.section, hit.beat);
        // A right click keeps the selection, so it is still there when onCellPopup runs.
        if (cursor != cell)
            setCursor (hit.section, hit.beat, true);
        if (onCellPopup)
            onCellPopup (hit.section, hit.beat, change, event.getScreenPosition());
        return;
    }
    if (modifiers.isShiftDown())
    {
        if (! selectionAnchoredIn (hit.section))
        {
            selection.section = hit.section;
            // The anchor is the old cursor beat if the cursor is in this section: from beat 4, a
            // Shift click on 10 selects 4 to 10. Otherwise the clicked beat becomes the anchor and
            // the selection does not count as present yet.
            selection.start = cursorValid() && cursor.section == hit.section ? cursor.beat : hit.beat;
        }
        selection.end = hit.beat;
        setCursor (hit.section, hit.beat, true);
        return;
    }

    // Ctrl moves a change only if one starts on the pressed beat; on any other beat the drag
    // selects.
    dragMode = modifiers.isCtrlDown() && cachedChangeAt (hit.section, hit.beat) != nullptr ? 2 : 1;
    dragStart = cell;
    dragMoved = false;
    setCursor (hit.section, hit.beat, false);
}

void TimelineView::confirmRemove (int section)
{
    juce::String name;
    {
        // The name is copied so that the lock is released before the box opens.
        const juce::ScopedLock sl (arr->lock);
        if (section < 0 || section >= (int) arr->sections.size())
            return;
        name = arr->sections[(size_t) section].name;
    }

    // With a callback given, the box returns at once and the answer comes later. The view may be
    // gone by then, hence the SafePointer.
    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, utf8 ("Bölümü sil"), "[" + name + utf8 ("] bölümü silinsin mi?"),
        "Sil", utf8 ("İptal"), this,
        juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<TimelineView> (this),
                                              section, focusBefore = lumo::FocusReturn()] (int result)
        {
            // Runs before the checks, so cancelling restores the focus too.
            focusBefore.restoreLater();
            auto* view = safeThis.getComponent();
            if (view == nullptr || result != 1)
                return;
            view->arr->deleteSection (section);
            if (view->onEdited)
                view->onEdited();
        }));
}

void TimelineView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == 0)
        return;
    if (! dragMoved)
    {
        if (event.getDistanceFromDragStart() <= dragThreshold)
            return;
        // Once set this stays set until the release, so returning to the start does not turn the
        // drag back into a click.
        dragMoved = true;
    }

    const auto hit = hitAt (event.getPosition());
    const bool inStartSection = hit.kind == HitKind::cell && hit.section == dragStart.section;
    if (dragMode == 1)
    {
        // Outside the starting section the selection keeps its last extent.
        if (! inStartSection)
            return;
        // Built from the starting beat each time, so dragging back across it works: from 8 to 5
        // gives start 8 and end 5.
        selection = { hit.section, dragStart.beat, hit.beat };
        // Set directly because setCursor could scroll the grid under the pointer during the drag.
        cursor.beat = hit.beat;
        notifyCursorChanged();
    }
    else if (dragMode == 2)
    {
        // Leaving the section clears the target, so a release there moves nothing.
        dragHover = inStartSection ? Cell { hit.section, hit.beat } : Cell {};
        repaint();
    }
}

void TimelineView::mouseUp (const juce::MouseEvent& event)
{
    if (dragMoved)
    {
        // The gesture is copied and reset before the player and the callbacks run, so that they
        // find no drag in progress.
        const auto from = dragStart;
        const auto to = dragHover;
        const bool move = dragMode == 2 && to.section == from.section && to.beat >= 0 && to.beat != from.beat;
        dragMoved = false;
        dragMode = 0;
        dragStart.section = -1;
        dragHover = {};
        if (move)
        {
            arr->moveChange (from.section, from.beat, to.beat);
            setCursor (from.section, to.beat, false);
            if (onEdited)
                onEdited();
        }
        repaint();
        return;
    }

    const int mode = dragMode;
    dragMode = 0;
    dragStart.section = -1;
    // A Ctrl click without a drag plays the change. mouseDown has already put the cursor on it, so
    // the cursor names the beat.
    if (mode == 2 && event.mouseWasClicked() && onAudition)
    {
        const juce::ScopedLock sl (arr->lock);
        if (const auto* change = cachedChangeAt (cursor.section, cursor.beat))
            onAudition (change->root, change->type);
    }
}

void TimelineView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto hit = hitAt (event.getPosition());
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    if (hit.kind != HitKind::cell || event.mods.isRightButtonDown() || modifiers.isShiftDown()
        || modifiers.isCtrlDown() || modifiers.isAltDown())
        return;
    // Ends the gesture begun by the press before the callbacks of placeAtCursor run.
    dragMode = 0;
    dragMoved = false;
    setCursor (hit.section, hit.beat, false);
    placeAtCursor();
}

bool TimelineView::isInterestedInDragSource (const SourceDetails& details)
{
    // The chips of the chord queue describe themselves by their queue index; other kinds of
    // description are refused.
    return details.description.isInt();
}

void TimelineView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void TimelineView::itemDragMove (const SourceDetails& details)
{
    const auto hit = hitAt (details.localPosition);
    const Cell target = hit.kind == HitKind::cell ? Cell { hit.section, hit.beat } : Cell {};
    // Drag moves arrive often, so a repaint is made only when the target cell changes.
    if (target != dropHover)
    {
        dropHover = target;
        repaint();
    }
}

void TimelineView::itemDragExit (const SourceDetails&)
{
    dropHover = {};
    repaint();
}

void TimelineView::itemDropped (const SourceDetails& details)
{
    const auto hit = hitAt (details.localPosition);
    // The marker is cleared first, so a drop beside the cells removes it too.
    dropHover = {};
    repaint();
    if (hit.kind != HitKind::cell || ! onDrop)
        return;
    // The cursor must be on the target before advanceCursor, which steps to the next bar from
    // there. Reporting the edit is left to onDrop.
    setCursor (hit.section, hit.beat, false);
    onDrop (hit.section, hit.beat, (int) details.description);
    advanceCursor();
}

} // namespace plexa
