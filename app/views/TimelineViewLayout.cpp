/*
 * Converts between beats and pixels by arithmetic on the grid and rows of the last rebuild,
 * without asking the player. cellBounds and hitAt are inverses of each other, so a change to the
 * spacing in one must be matched in the other.
 */
#include "app/views/TimelineView.h"

#include "app/views/TimelineViewMetrics.h"

#include <algorithm>
#include <utility>

namespace plexa
{

using namespace timelineMetrics;

int timelineCellWidth (int beatsInBar)
{
    // Three beats give 53 pixels and eight give the minimum of 22. The inner max keeps a meter of
    // zero from dividing by zero.
    return std::max (22, 160 / std::max (1, beatsInBar));
}

int timelineBarsPerLine (int beatsInBar, int viewWidth)
{
    const int barPitch = beatsInBar * timelineCellWidth (beatsInBar) + barGap;
    // At least one, since cellBounds and ceilDiv divide by it. A width of 1000 in 4/4 gives 990 /
    // 166 = 5.
    return std::max (1, (viewWidth - 10) / barPitch);
}

void TimelineView::resized()
{
    // The height is the view's own, set by rebuild: only a new width needs a new layout.
    if (getWidth() != grid.viewWidth)
        rebuild();
}

int TimelineView::barsPerLine() const
{
    return grid.barsPerLine;
}

// Returns 0 for a section without a row, which makes a cursor there invalid.
int TimelineView::sectionBeats (int section) const
{
    for (const auto& row : rows)
        if (row.section == section)
            return row.bars * grid.beatsInBar;
    return 0;
}

juce::Rectangle<int> TimelineView::cellBounds (const RowLayout& row, int beat) const
{
    // Beat 22 in 4/4 with five bars per line is bar 5, cell 2: x is 8 + 0 + 80 = 88, and y is one
    // line pitch plus the number band below gridY.
    const int bar = beat / grid.beatsInBar;
    const int k = beat % grid.beatsInBar;
    const int x = rowLeft + (bar % grid.barsPerLine) * grid.barPitch + k * grid.cellWidth;
    const int y = row.gridY + (bar / grid.barsPerLine) * linePitch + numberBand;
    return { x, y, grid.cellWidth, cellHeight };
}

int TimelineView::rowBottom (const RowLayout& row) const
{
    // The same sum as rebuild's step from row to row, so this is also the top of the next row.
    return row.header.getY() + rowOverhead + linePitch * ceilDiv (row.bars, grid.barsPerLine);
}

TimelineView::Hit TimelineView::hitAt (juce::Point<int> point) const
{
    for (const auto& row : rows)
    {
        const std::pair<const juce::Rectangle<int>*, HitKind> areas[] = {
            { &row.nameArea, HitKind::name },       { &row.minusButton, HitKind::barsMinus },
            { &row.plusButton, HitKind::barsPlus }, { &row.upButton, HitKind::moveUp },
            { &row.downButton, HitKind::moveDown }, { &row.removeButton, HitKind::remove },
            { &row.loopButton, HitKind::loop },
        };
        for (const auto& [area, kind] : areas)
            if (area->contains (point))
                return { kind, row.section, -1 };

        // Cells and bar numbers lie on a regular grid: find the bar and line by arithmetic.
        const int dx = point.x - rowLeft;
        const int dy = point.y - row.gridY;
        if (dx < 0 || dy < 0)
            continue;
        const int column = dx / grid.barPitch;
        const int xInBar = dx - column * grid.barPitch;
        const int line = dy / linePitch;
        const int yInLine = dy - line * linePitch;
        const int bar = line * grid.barsPerLine + column;
        // Rejects the space right of the last column, the gap between bars and the unused end of
        // the last line. Points in lower rows also fail here, as their bar number is too high.
        if (column >= grid.barsPerLine || xInBar >= grid.barWidth || bar >= row.bars)
            continue;
        if (yInLine >= numberBand && yInLine < numberBand + cellHeight)
            return { HitKind::cell, row.section, bar * grid.beatsInBar + xInBar / grid.cellWidth };
        // For a bar number, the beat field of the hit carries the bar index.
        if (yInLine < numberBand)
            return { HitKind::barNumber, row.section, bar };
    }
    return {};
}

} // namespace plexa
