/*
 * Lays the sections out as rows of bars and moves the cursor and selection that the key and mouse
 * handlers share. rebuild() refreshes the section analysis, then the grid, then the rows, and last
 * pulls cursor and selection back into range. The other methods read that stored geometry, so
 * after an edit to the player it stays as it was until the next rebuild. Cursor moves end in
 * onCursorChanged, and edits made here go to the player first and to onEdited after.
 */
#include "app/views/TimelineView.h"

#include "app/views/TimelineViewMetrics.h"
#include "tracing/ActivityScope.h"

#include <algorithm>

namespace plexa
{

using namespace timelineMetrics;

TimelineView::TimelineView (ArrangementPlayer* player) : arr (player), kit (std::make_unique<PaintKit>())
{
    // keyPressed is only reached while the view has the focus, which mouseDown grabs.
    setWantsKeyboardFocus (true);
}

TimelineView::~TimelineView() = default;

//==============================================================================
void TimelineView::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");
    rows.clear();
    analyseRows();

    grid.beatsInBar = analysedBeatsInBar;
    // With 4 beats a cell is 40 wide, a bar 160 and its pitch 166 including the gap.
    grid.cellWidth = timelineCellWidth (grid.beatsInBar);
    grid.barWidth = grid.beatsInBar * grid.cellWidth;
    grid.barPitch = grid.barWidth + barGap;
    grid.barsPerLine = timelineBarsPerLine (grid.beatsInBar, getWidth());
    grid.viewWidth = getWidth();
    // Cached pictures belong to one cell width, so a meter that changes the width drops them all.
    if (spriteCellWidth != grid.cellWidth)
    {
        sprites.clear();
        spriteCellWidth = grid.cellWidth;
    }

    const int sectionCount = (int) sectionCache.size();
    rows.reserve ((size_t) sectionCount);

    int top = firstRowTop;
    for (int i = 0; i < sectionCount; ++i)
    {
        const auto& info = sectionCache[(size_t) i];

        RowLayout row;
        row.section = i;
        row.header = { rowLeft, top, std::max (0, getWidth() - 16), headerHeight };
        // The header is cut up from a copy, so the order of the cuts is the order on screen; cuts
        // whose result is not stored are gaps. The name spans x 8 to 98 and the minus button 208
        // to 232. In a narrow view the later pieces shrink to nothing.
        auto pieces = row.header;
        row.nameArea = pieces.removeFromLeft (90);
        pieces.removeFromLeft (110);
        row.minusButton = pieces.removeFromLeft (24);
        pieces.removeFromLeft (34);
        row.plusButton = pieces.removeFromLeft (24);
        pieces.removeFromLeft (8);
        row.upButton = pieces.removeFromLeft (26);
        pieces.removeFromLeft (4);
        row.downButton = pieces.removeFromLeft (26);
        pieces.removeFromLeft (6);
        row.loopButton = pieces.removeFromLeft (30);
        row.removeButton = pieces.removeFromRight (44);
        row.gridY = top + gridOffset;
        row.bars = info.bars;

        // Nine bars at four per line need three lines, so the row takes 40 + 3 * 50 = 190 pixels.
        top += rowOverhead + linePitch * ceilDiv (row.bars, grid.barsPerLine);
        rows.push_back (row);
    }

    const int rowCount = (int) rows.size();
    if (cursor.section >= rowCount)
        cursor = {};
    else if (cursor.section >= 0)
    {
        // A cursor past a shortened section goes to the first beat of its last bar: with 16 beats
        // left in 4/4, beat 18 becomes 12.
        const int length = sectionBeats (cursor.section);
        if (cursor.beat >= length)
            cursor.beat = std::max (0, length - grid.beatsInBar);
    }

    if (selection.section >= rowCount)
        selection = {};
    else if (selection.section >= 0)
    {
        // Both ends are clamped, so a selection wholly past the new end collapses to one beat and
        // no longer counts as present.
        const int last = sectionBeats (selection.section) - 1;
        selection.start = std::min (selection.start, last);
        selection.end = std::min (selection.end, last);
    }

    // A new size calls resized(). Below a width of 200 this widens the view, so resized() finds a
    // width other than grid.viewWidth and runs a nested rebuild at 200; a change of height alone
    // does not.
    setSize (std::max (200, getWidth()), rows.empty() ? 68 : top + 8);

    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

// Texts are compared by row index, so moving a section analyses again each row whose text now
// differs. If the meter changes during the analysis, the remembered texts are emptied, which makes
// `kept` zero and the next call analyse everything.
void TimelineView::analyseRows()
{
    // The lock is held only to copy the texts: the MIDI beat handler waits for it.
    int beatsInBar = 0;
    {
        const juce::ScopedLock sl (arr->lock);
        beatsInBar = beatsPerBar();
        rowTexts.resize (arr->sections.size());
        for (size_t i = 0; i < rowTexts.size(); ++i)
            rowTexts[i] = arr->sections[i].chords;
    }

    // Entries made under another meter, or past a list changed from outside, are stale.
    const size_t count = rowTexts.size();
    const size_t kept = beatsInBar == analysedBeatsInBar
                            ? std::min ({ analysedTexts.size(), sectionCache.size(), count })
                            : 0;
    analysedBeatsInBar = beatsInBar;
    sectionCache.resize (count);
    analysedTexts.resize (count);
    for (size_t i = 0; i < count; ++i)
    {
        if (i < kept && analysedTexts[i] == rowTexts[i])
            continue;
        sectionCache[i] = analyseRow ((int) i, rowTexts[i], beatsInBar);
        analysedTexts[i] = rowTexts[i];
    }

    // The row reader takes the meter itself: after a change meanwhile, remember nothing.
    if (beatsPerBar() != beatsInBar)
        analysedTexts.clear();
}

//==============================================================================
bool TimelineView::cursorValid() const
{
    return cursor.section >= 0 && cursor.section < (int) rows.size() && cursor.beat >= 0
           && cursor.beat < sectionBeats (cursor.section);
}

// An anchor alone or a single beat is not a selection; copying, cutting and deleting then fall
// back to the cursor.
bool TimelineView::selectionPresent() const
{
    return selection.section >= 0 && selection.start >= 0 && selection.end >= 0 && selection.start != selection.end;
}

int TimelineView::selectionLower() const
{
    return std::min (selection.start, selection.end);
}

int TimelineView::selectionUpper() const
{
    return std::max (selection.start, selection.end);
}

// Unlike selectionPresent(), this accepts a one-beat selection, so a Shift click can extend it.
bool TimelineView::selectionAnchoredIn (int section) const
{
    return selection.section == section && selection.start >= 0;
}

void TimelineView::clearSelection()
{
    selection = {};
}

// Finds only a change that starts exactly on the beat. The pointer leads into sectionCache and
// must not be kept across a rebuild.
const Change* TimelineView::cachedChangeAt (int section, int beat) const
{
    if (section < 0 || section >= (int) sectionCache.size())
        return nullptr;
    for (const auto& change : sectionCache[(size_t) section].changes)
        if (change.beat == beat)
            return &change;
    return nullptr;
}

// An unknown section leaves everything untouched, the selection included. The beat is clamped to
// the laid-out row: in a section of 16 beats, 20 becomes 15.
void TimelineView::setCursor (int section, int beat, bool keepSelection)
{
    if (section < 0 || section >= (int) rows.size())
        return;
    cursor = { section, juce::jlimit (0, std::max (0, sectionBeats (section) - 1), beat) };
    if (! keepSelection)
        clearSelection();
    if (cursorValid())
        scrollToCursor();
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::moveCursorTo (int section, int beat, bool shift)
{
    const int target = beat < 0 ? 0 : std::min (beat, std::max (0, sectionBeats (section) - 1));
    if (shift && section == cursor.section)
    {
        // The first Shift move anchors at the old cursor beat, so this must come before setCursor.
        // From beat 4 in 4/4, Shift+Right gives 4 to 8, then 4 to 12. A Shift move into another
        // section drops the selection.
        if (selectionPresent() && selection.section == section)
            selection.end = target;
        else
            selection = { section, cursor.beat, target };
        setCursor (section, target, true);
    }
    else
    {
        setCursor (section, target, false);
    }
}

void TimelineView::scrollToCursor()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr || ! cursorValid())
        return;

    auto cell = cellBounds (rows[(size_t) cursor.section], cursor.beat);
    // The view area is in the coordinates of the viewed component, which may be a parent of this
    // view.
    if (auto* viewed = viewport->getViewedComponent(); viewed != nullptr && viewed != this)
        cell = viewed->getLocalArea (this, cell);

    const auto area = viewport->getViewArea();
    // Scrolls only if the cell is not fully visible, and then puts its top in the middle: a cell
    // at 600 in an area 400 high gives position 400.
    if (cell.getY() < area.getY() || cell.getBottom() > area.getBottom())
        viewport->setViewPosition (area.getX(), std::max (0, cell.getY() - area.getHeight() / 2));
}

void TimelineView::notifyCursorChanged()
{
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::advanceCursor()
{
    if (! cursorValid())
        return;

    const int section = cursor.section;
    // The start of the next bar: beat 5 in 4/4 leads to 8.
    const int next = (cursor.beat / grid.beatsInBar + 1) * grid.beatsInBar;
    if (next < sectionBeats (section))
    {
        setCursor (section, next, false);
    }
    else if (section + 1 < (int) rows.size())
    {
        setCursor (section + 1, 0, false);
    }
    else
    {
        // Past the last section, the section grows by one bar. setCursor clamps to the laid-out
        // rows, so the cursor reaches the new bar only if onEdited has led to a rebuild.
        arr->setBars (section, rows[(size_t) section].bars + 1);
        if (onEdited)
            onEdited();
        setCursor (section, next, false);
    }
}

void TimelineView::placeAtCursor()
{
    const ActivityScope scope (messageActivity, "placeAtCursor");
    if (! cursorValid())
        return;
    if (onPlaceAtCursor)
        onPlaceAtCursor (cursor.section, cursor.beat);
    advanceCursor();
}

juce::String TimelineView::statusText()
{
    if (! cursorValid())
        return utf8 ("İmleç: yok (bir hücreye tıkla)");

    const int bpb = grid.beatsInBar;
    juce::String text;
    const juce::ScopedLock sl (arr->lock);
    // Bars and beats count from one, so beat 9 in 4/4 reads 3.2. The player's list can be shorter
    // than the rows until the next rebuild, hence the check.
    if (cursor.section < (int) arr->sections.size())
        text = utf8 ("İmleç: [") + arr->sections[(size_t) cursor.section].name + utf8 ("] ölçü ")
               + juce::String (cursor.beat / bpb + 1) + "." + juce::String (cursor.beat % bpb + 1);

    if (selectionPresent())
    {
        // Both ends count, and only the length decides the unit: beats 2 to 5 in 4/4 read as one
        // bar, 4 to 8 as five beats.
        const int n = selectionUpper() - selectionLower() + 1;
        text << utf8 ("  ·  Seçim: ");
        if (n % bpb != 0)
            text << juce::String (n) << utf8 (" vuruş");
        else
            text << juce::String (n / bpb) << utf8 (" ölçü");
    }
    return text;
}

} // namespace plexa
