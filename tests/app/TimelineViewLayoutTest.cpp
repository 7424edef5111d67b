/*
 * Checks the pixel geometry of the timeline view: where sections, lines of bars, cells and header
 * pieces land, and what a given point hits. The tests have the fixture's arrange lay sections out
 * at a chosen width, then read the row and cell rectangles or map points back through hitAt.
 * Layout depends on the width and the beats per bar, so both are in place before anything is
 * measured. Later tests change the player's sections and call rebuild, or resize the view, to see
 * cursor, selection and height follow.
 */
#include "tests/app/TimelineFixture.h"

namespace plexa::test
{
namespace
{

using TimelineLayout = TimelineTest;
using Kind = TimelineView::HitKind;

TEST_F (TimelineLayout, CellWidthAndBarsPerLineFollowBeatsPerBarAndWidth)
{
    struct Row
    {
        int bpb;
        int cellWidth;
        int width;
        int barsPerLine;
    };
    // The numbers fit a cell width of 160 / bpb rounded down, at least 22, and a bar pitch of bpb
    // cells plus a 6-px gap. The last bar on a line needs no gap, so the count fits (width - 16 +
    // 6) / pitch, at least 1. At 4 beats the pitch is 166: width 342 gives 332 / 166 = 2, but 341
    // gives 1.
    const Row rows[] = {
        { 2, 80, 1000, 5 },  { 3, 53, 1000, 6 },  { 4, 40, 1000, 5 },  { 4, 40, 342, 2 },
        { 4, 40, 341, 1 },   { 4, 40, 100, 1 },   { 5, 32, 1000, 5 },  { 6, 26, 1000, 6 },
        { 7, 22, 1000, 6 },  { 9, 22, 1000, 4 },  { 12, 22, 1000, 3 }, { 16, 22, 1000, 2 },
        { 16, 22, 725, 1 },  { 16, 22, 726, 2 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE ("bpb " + std::to_string (row.bpb) + " width " + std::to_string (row.width));
        // The meter has to be set before arrange, because cell widths and line breaks follow from
        // it.
        TimelineBeatsPerBar beats (row.bpb);
        arrange ({ { "MainA", 8 } }, row.width);
        EXPECT_EQ (view->barsPerLine(), row.barsPerLine);
        EXPECT_EQ (view->sectionBeats (0), 8 * row.bpb);

        const auto& r = view->rows[0];
        const auto first = view->cellBounds (r, 0);
        EXPECT_EQ (first, juce::Rectangle<int> (8, r.gridY + 10, row.cellWidth, 34));
        EXPECT_EQ (view->cellBounds (r, row.bpb - 1).getX(), 8 + (row.bpb - 1) * row.cellWidth);

        // Bar 1 starts one bar pitch to the right, or on the next line.
        const auto secondBar = view->cellBounds (r, row.bpb);
        // At 4 beats the second bar starts at 8 + 160 + 6 = 174. A wrapped bar returns to x 8 and
        // moves down one line pitch of 50, from gridY + 10 to gridY + 60.
        if (row.barsPerLine > 1)
            EXPECT_EQ (secondBar.getPosition(), juce::Point<int> (8 + row.bpb * row.cellWidth + 6, r.gridY + 10));
        else
            EXPECT_EQ (secondBar.getPosition(), juce::Point<int> (8, r.gridY + 60));
    }
}

TEST_F (TimelineLayout, RowsStackByTheirLinesAndTheViewTakesItsHeight)
{
    // 2 bars per line: 5 bars take 3 lines, 2 bars one line, 64 bars 32 lines.
    arrange ({ { "Intro", 5 }, { "MainA", 2 }, { "MainB", 64 } }, 400);
    ASSERT_EQ (view->rows.size(), 3u);
    ASSERT_EQ (view->barsPerLine(), 2);

    // A row takes 40 px plus 50 for each line: 40 + 3 * 50 = 190 for five bars, 40 + 50 = 90 for
    // two.
    const int tops[] = { 8, 8 + 190, 8 + 190 + 90 };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& r = view->rows[(size_t) i];
        EXPECT_EQ (r.section, i);
        EXPECT_EQ (r.header, juce::Rectangle<int> (8, tops[i], 384, 26));
        EXPECT_EQ (r.gridY, tops[i] + 30);
    }
    EXPECT_EQ (view->rows[2].bars, 64);
    EXPECT_EQ (view->getHeight(), tops[2] + 40 + 50 * 32 + 8);
    EXPECT_EQ (view->getWidth(), 400);
    ASSERT_EQ (view->sectionCache.size(), 3u);
    EXPECT_EQ (view->sectionCache[1].bars, 2);
}

TEST_F (TimelineLayout, AnEmptyArrangementIs68HighAndTheWidthAtLeast200)
{
    arrange ({}, 150);
    EXPECT_TRUE (view->rows.empty());
    EXPECT_EQ (view->getHeight(), 68);
    EXPECT_EQ (view->getWidth(), 200);
}

TEST_F (TimelineLayout, HeaderPiecesAreCutFromTheLeftAndRemoveFromTheRight)
{
    arrange ({ { "MainA", 2 } }, 1000);
    const auto& r = view->rows[0];
    EXPECT_EQ (r.nameArea, juce::Rectangle<int> (8, 8, 90, 26));
    EXPECT_EQ (r.minusButton, juce::Rectangle<int> (208, 8, 24, 26));
    EXPECT_EQ (r.plusButton, juce::Rectangle<int> (266, 8, 24, 26));
    EXPECT_EQ (r.upButton, juce::Rectangle<int> (298, 8, 26, 26));
    EXPECT_EQ (r.downButton, juce::Rectangle<int> (328, 8, 26, 26));
    EXPECT_EQ (r.loopButton, juce::Rectangle<int> (360, 8, 30, 26));
    EXPECT_EQ (r.removeButton, juce::Rectangle<int> (948, 8, 44, 26));

    // At the narrowest view the pieces after the name shrink to nothing.
    arrange ({ { "MainA", 2 } }, 200);
    const auto& narrow = view->rows[0];
    EXPECT_EQ (narrow.nameArea.getWidth(), 90);
    // The name ends at x 98 and the minus button would start at 208, beyond the right margin at
    // 200 - 8 = 192, so no width is left for it or the pieces after it.
    EXPECT_EQ (narrow.minusButton.getWidth(), 0);
    EXPECT_EQ (narrow.loopButton.getWidth(), 0);
    EXPECT_EQ (narrow.removeButton.getWidth(), 0);

    // A little wider: the remove button gets only what is left.
    arrange ({ { "MainA", 2 } }, 400);
    EXPECT_EQ (view->rows[0].loopButton.getRight(), 390);
    // The usable area ends at 400 - 8 = 392, which leaves 2 of the usual 44 px.
    EXPECT_EQ (view->rows[0].removeButton, juce::Rectangle<int> (390, 8, 2, 26));
}

TEST_F (TimelineLayout, HitTestingFindsHeaderAreasCellsAndBarNumbers)
{
    // Width 1000 at 4/4: 5 bars per line. Row 0: header at 8, grid at 38, line 1
    // at 88; row 1 starts at 148 (6 bars take two lines).
    arrange ({ { "MainA", 6 }, { "MainB", 2 } }, 1000);
    ASSERT_EQ (view->rows[1].header.getY(), 148);

    struct Row
    {
        int x, y;
        Kind kind;
        // For a cell, beat counts from the start of the section; for a bar number it holds the
        // bar's index; elsewhere it is -1.
        int section, beat;
    };
    // Many points sit on the first or last pixel of an area or just outside it, as right and
    // bottom edges are exclusive: the name covers x 8 to 97, so 98 misses. The fifth bar starts at
    // 8 + 4 * 166 = 672, so x 831 is its last pixel and belongs to beat 4 * 4 + 3 = 19.
    const Row rows[] = {
        { 8, 8, Kind::name, 0, -1 },        { 97, 33, Kind::name, 0, -1 },
        { 98, 10, Kind::none, -1, -1 },     { 208, 10, Kind::barsMinus, 0, -1 },
        { 231, 10, Kind::barsMinus, 0, -1 }, { 232, 10, Kind::none, -1, -1 },
        { 266, 10, Kind::barsPlus, 0, -1 }, { 300, 10, Kind::moveUp, 0, -1 },
        { 330, 10, Kind::moveDown, 0, -1 }, { 365, 10, Kind::loop, 0, -1 },
        { 991, 33, Kind::remove, 0, -1 },   { 500, 10, Kind::none, -1, -1 },
        { 20, 37, Kind::none, -1, -1 },     // between the header and the bar numbers
        { 8, 38, Kind::barNumber, 0, 0 },   { 167, 47, Kind::barNumber, 0, 0 },
        { 8, 48, Kind::cell, 0, 0 },        { 47, 60, Kind::cell, 0, 0 },
        { 48, 60, Kind::cell, 0, 1 },       { 167, 81, Kind::cell, 0, 3 },
        { 167, 82, Kind::none, -1, -1 },    // below the cells
        { 168, 60, Kind::none, -1, -1 },    { 173, 60, Kind::none, -1, -1 }, // the 6-px gap
        { 174, 60, Kind::cell, 0, 4 },      { 174, 40, Kind::barNumber, 0, 1 },
        { 8 + 4 * 166 + 159, 60, Kind::cell, 0, 19 },
        { 8 + 5 * 166, 60, Kind::none, -1, -1 }, // right of the last bar of the line
        { 10, 90, Kind::barNumber, 0, 5 },  { 10, 100, Kind::cell, 0, 20 },
        { 180, 100, Kind::none, -1, -1 },   // no bar 6
        { 10, 150, Kind::name, 1, -1 },     { 50, 190, Kind::cell, 1, 1 },
        { 10, 180, Kind::barNumber, 1, 0 }, { 5, 60, Kind::none, -1, -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.x) + "," + std::to_string (row.y));
        const auto hit = view->hitAt ({ row.x, row.y });
        EXPECT_EQ (hit.kind, row.kind);
        EXPECT_EQ (hit.section, row.section);
        EXPECT_EQ (hit.beat, row.beat);
    }
}

TEST_F (TimelineLayout, EveryCellHitsItselfAtEveryMeter)
{
    for (int bpb : { 2, 3, 7, 16 })
    {
        SCOPED_TRACE (bpb);
        TimelineBeatsPerBar beats (bpb);
        arrange ({ { "A", 3 }, { "B", 5 } }, 777);
        for (const auto& r : view->rows)
            for (int beat = 0; beat < r.bars * bpb; ++beat)
            {
                const auto cell = view->cellBounds (r, beat);
                // getBottomRight lies just outside the cell, so (1, 1) is taken off to reach its
                // last pixel.
                for (auto corner : { cell.getTopLeft(), cell.getBottomRight() - juce::Point<int> (1, 1) })
                {
                    const auto hit = view->hitAt (corner);
                    ASSERT_EQ (hit.kind, Kind::cell);
                    ASSERT_EQ (hit.section, r.section);
                    ASSERT_EQ (hit.beat, beat);
                }
            }
    }
}

TEST_F (TimelineLayout, RebuildClampsCursorAndSelectionToTheNewLengths)
{
    arrange ({ { "A", 4 }, { "B", 4 } });
    view->cursor = { 1, 13 };
    view->selection = { 1, 15, 9 };
    {
        // The scope holds the lock for the edit alone; it is released again before rebuild runs.
        const juce::ScopedLock sl (player.lock);
        player.sections[1].chords = rowOf ({ "B", 2 });
    }
    view->rebuild();
    EXPECT_EQ (view->cursor.section, 1);
    EXPECT_EQ (view->cursor.beat, 4); // first beat of the new last bar
    // Unlike the cursor, which goes to the start of a bar, both selection ends stop at the last
    // remaining beat, 2 * 4 - 1 = 7.
    EXPECT_EQ (view->selection.start, 7);
    EXPECT_EQ (view->selection.end, 7);

    // A cursor and selection in a section that is gone are cleared.
    {
        const juce::ScopedLock sl (player.lock);
        player.sections.pop_back();
    }
    view->rebuild();
    EXPECT_EQ (view->cursor.section, -1);
    EXPECT_EQ (view->cursor.beat, -1);
    EXPECT_EQ (view->selection.section, -1);
    EXPECT_FALSE (view->cursorValid());
}

TEST_F (TimelineLayout, RebuildAndResizeReportTheCursor)
{
    int reports = 0;
    view->onCursorChanged = [&] { ++reports; };
    arrange ({ { "A", 4 } });
    EXPECT_GE (reports, 1);

    // A new width lays the rows out again.
    reports = 0;
    view->setSize (400, view->getHeight());
    EXPECT_GE (reports, 1);
    EXPECT_EQ (view->barsPerLine(), 2);
    // Two lines of two bars need 100 px, so the view replaces the old height that setSize passed
    // in.
    EXPECT_EQ (view->getHeight(), 8 + 40 + 100 + 8);
}

} // namespace
} // namespace plexa::test
