/*
 * Tests the chord queue view on its own, without the rest of the application. Each test fills in
 * items, and where needed the current place and the selection, then calls rebuild, which turns
 * them into heading labels and chips and sets the view's height. The tests read those children
 * back to check positions, order and colours. The selection tests feed clicks straight to the view
 * and expect it to update its selection, report it and rebuild itself.
 */
#include "app/views/QueueView.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace plexa::test
{
namespace
{

constexpr juce::uint32 bg = 0xff0f172a;
constexpr juce::uint32 panelHi = 0xff273449;
constexpr juce::uint32 textMuted = 0xff64748b;
constexpr juce::uint32 cyan = 0xff00f2fe;
constexpr juce::uint32 orange = 0xfff59e0b;
constexpr juce::uint32 purple = 0xffce93d8;

// Lets JUCE do the alpha conversion, so the expected value is rounded in the same way as any
// colour made with withAlpha.
juce::uint32 withAlpha35 (juce::uint32 argb)
{
    return juce::Colour (argb).withAlpha (0.35f).getARGB();
}

// Text width depends on the fonts installed, so it is measured, not written down. The minimum of
// 40 is what gives short names such as "C" a fixed size in the layout table.
int expectedChipWidth (const juce::String& caption)
{
    return std::max (40, juce::Font (12.0f, juce::Font::bold).getStringWidth (caption) + 18);
}

// Chords "name@heading" in queue order.
std::vector<Chord> chords (std::initializer_list<const char*> entries)
{
    // "Am@Chorus" becomes the name Am with the heading Chorus. An entry without "@" would be all
    // name with an empty heading. The two leading numbers stay 0.
    std::vector<Chord> result;
    for (const auto* entry : entries)
    {
        const juce::String text (entry);
        result.push_back ({ 0, 0, text.upToFirstOccurrenceOf ("@", false, false),
                            text.fromFirstOccurrenceOf ("@", false, false) });
    }
    return result;
}

// The pointers are borrowed from the view's children. Fetch them again after a rebuild instead of
// keeping them.
std::vector<QueueView::Chip*> chipsOf (QueueView& view)
{
    std::vector<QueueView::Chip*> chips;
    for (auto& child : view.children)
        if (auto* chip = dynamic_cast<QueueView::Chip*> (child.get()))
            chips.push_back (chip);
    return chips;
}

// "H:text" for a heading label, the caption for a chip, in display order.
juce::StringArray describe (QueueView& view)
{
    juce::StringArray result;
    for (auto& child : view.children)
    {
        if (auto* chip = dynamic_cast<QueueView::Chip*> (child.get()))
            result.add (chip->getButtonText());
        else if (auto* label = dynamic_cast<juce::Label*> (child.get()))
            result.add ("H:" + label->getText());
    }
    return result;
}

TEST (QueueViewLayout, FlowsHeadingsAndChipsIntoRows)
{
    const auto wide = juce::String::repeatedString ("Gmaj7", 20); // wider than any row
    struct Case
    {
        const char* what;
        int width;
        std::vector<Chord> items;
        std::vector<juce::Rectangle<int>> bounds; // width -1: the chip's caption width
        int height;
    };
    const int w300 = 300;
    // Expected y values build on each other. The first heading is at 4 and its chips 20 lower at
    // 24; the next heading comes 28 below that at 52, with its chips at 72. Chips are 4 apart, so
    // the second starts at 4 + 40 + 4 = 48. The height is the last row's y plus 32, which gives 36
    // for an empty queue.
    const Case cases[] = {
        { "empty queue", 200, {}, {}, 36 },
        { "one block", w300, chords ({ "C@A", "G@A" }),
          { { 0, 4, 300, 18 }, { 4, 24, 40, 24 }, { 48, 24, 40, 24 } }, 24 + 32 },
        { "a heading after chips starts a new row", w300, chords ({ "C@A", "G@B" }),
          { { 0, 4, 300, 18 }, { 4, 24, 40, 24 }, { 0, 52, 300, 18 }, { 4, 72, 40, 24 } }, 72 + 32 },
        { "zero width lays out as 300", 0, chords ({ "C@A" }),
          { { 0, 4, 300, 18 }, { 4, 24, 40, 24 } }, 24 + 32 },
    };

    for (const auto& c : cases)
    {
        QueueView view;
        // Only the width matters to the layout. The height of 10 is a filler that rebuild
        // replaces, as the last check shows.
        view.setSize (c.width, 10);
        view.items = c.items;
        view.rebuild();
        // Must stop on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ (view.children.size(), c.bounds.size()) << c.what;
        for (size_t i = 0; i < c.bounds.size(); ++i)
            EXPECT_EQ (view.children[i]->getBounds(), c.bounds[i]) << c.what << ", child " << i;
        EXPECT_EQ (view.getHeight(), c.height) << c.what;
    }

    // A chip wider than the row goes to a new row even at the start of one,
    // leaving that row empty; the next chip follows it on a row of its own.
    QueueView view;
    view.setSize (300, 10);
    view.items = { { 0, 0, wide, "A" }, { 0, 0, "C", "A" } };
    view.rebuild();
    const int wideWidth = expectedChipWidth (wide);
    // A row of 300 has 292 usable pixels after a margin of 4 on each side. This makes sure the
    // chip really is too wide with the font in use.
    ASSERT_GT (wideWidth, 292);
    // Child 0 is the heading, so the chips start at 1. The wide chip leaves the row at 24, lands
    // at 52 and keeps its full width; the next one follows at 80.
    EXPECT_EQ (view.children[1]->getBounds(), juce::Rectangle<int> (4, 52, wideWidth, 24));
    EXPECT_EQ (view.children[2]->getBounds(), juce::Rectangle<int> (4, 80, 40, 24));
    EXPECT_EQ (view.getHeight(), 80 + 32);
}

TEST (QueueViewLayout, ChipsWrapWhenTheRowIsFull)
{
    QueueView view;
    view.setSize (200, 10);
    view.items = chords ({ "Cmaj7@A", "Dm7@A", "G7@A", "Am7@A", "Fmaj7@A", "E7@A" });
    view.rebuild();

    // Repeats the flow rule with measured widths, because the place where a row breaks depends on
    // the font.
    int x = 4, y = 24;
    for (auto* chip : chipsOf (view))
    {
        const int w = expectedChipWidth (chip->getButtonText());
        // A chip may end exactly at 196 and still fit; one pixel more sends it to the next row.
        if (x + w > 200 - 4)
        {
            x = 4;
            y += 28;
        }
        EXPECT_EQ (chip->getBounds(), juce::Rectangle<int> (x, y, w, 24)) << chip->getButtonText();
        x += w + 4;
    }
    // Guards the test itself: if all six chips fitted in one row, the wrapping rule would not have
    // been tried.
    EXPECT_GT (y, 24) << "six chips need more than one row of 200";
    EXPECT_EQ (view.getHeight(), y + 32);
}

TEST (QueueViewRebuild, ShowsOneHeadingPerRunOfTheSameHeading)
{
    QueueView view;
    view.setSize (300, 10);
    view.items = chords ({ "C@Verse", "G@Verse", "Am@Chorus", "F@Chorus", "C@Verse" });
    view.rebuild();
    // A heading is compared with the one just before it, not with all earlier ones, so Verse
    // appears again after Chorus.
    EXPECT_EQ (describe (view).joinIntoString ("|"), "H:Verse|C|G|H:Chorus|Am|F|H:Verse|C");

    for (auto& child : view.children)
        if (auto* label = dynamic_cast<juce::Label*> (child.get()))
            EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), textMuted);

    const auto tooltip = juce::String::fromUTF8 ("Tık: sırayı buraya taşı · Shift/Ctrl+tık: seç · "
                                                 "Sağ tık: cihazda çal · Sürükle: ızgaraya bırak");
    for (auto* chip : chipsOf (view))
    {
        EXPECT_EQ (chip->getTooltip(), tooltip);
        EXPECT_TRUE (chip->isVisible());
        EXPECT_EQ (chip->getParentComponent(), &view);
    }
}

TEST (QueueViewRebuild, ColoursChipsBySelectionThenPlace)
{
    QueueView view;
    view.setSize (300, 10);
    view.items = chords ({ "C@A", "D@A", "E@A", "F@A", "G@A" });
    // Chips 0 and 1 count as placed, 2 is next, and 3 and 4 are still to come. The selection
    // overlaps both a placed chip and the next one, to show which colour takes priority.
    view.current = 2;
    view.selection = { 1, 2 };
    view.rebuild();

    struct Expected
    {
        juce::uint32 button, text;
    };
    const Expected expected[] = {
        { bg, textMuted },                            // placed
        { withAlpha35 (orange), orange },             // selected and placed
        { withAlpha35 (orange), orange },             // selected and next: the selection wins
        { panelHi, cyan },                            // still to come
        { panelHi, cyan },
    };
    const auto chips = chipsOf (view);
    ASSERT_EQ (chips.size(), 5u);
    for (size_t i = 0; i < chips.size(); ++i)
    {
        EXPECT_EQ (chips[i]->findColour (juce::TextButton::buttonColourId).getARGB(), expected[i].button) << i;
        EXPECT_EQ (chips[i]->findColour (juce::TextButton::textColourOffId).getARGB(), expected[i].text) << i;
        // The index counts chips only. The heading in front of them does not shift it, so it can
        // be used directly as a position in items.
        EXPECT_EQ (chips[i]->index, (int) i);
    }

    // With the selection gone, chip 2 falls back to the colour of the next chord, which the orange
    // had covered.
    view.selection.clear();
    view.rebuild();
    const auto next = chipsOf (view)[2];
    EXPECT_EQ (next->findColour (juce::TextButton::buttonColourId).getARGB(), withAlpha35 (purple));
    EXPECT_EQ (next->findColour (juce::TextButton::textColourOffId).getARGB(), purple);
}

TEST (QueueViewSelection, FollowsTheClickRules)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto plain = juce::ModifierKeys();

    struct Click
    {
        int index;
        juce::ModifierKeys mods;
    };
    struct Case
    {
        const char* what;
        std::vector<Click> clicks;
        std::set<int> selection;
        int anchor;
        std::vector<int> movedTo;
    };
    // In "shift range replaces the selection", the click on 1 selects, moves and anchors there.
    // Ctrl on 6 adds it and moves the anchor to 6. Shift on 3 then selects 3 to 6 and drops 1,
    // while the anchor stays at 6. Only the plain click moved the place, so movedTo is just 1.
    const Case cases[] = {
        { "plain click selects and moves", { { 3, plain } }, { 3 }, 3, { 3 } },
        { "shift without an anchor acts as a plain click", { { 3, shift } }, { 3 }, 3, { 3 } },
        { "shift from anchor 5 to 2", { { 5, plain }, { 2, shift } }, { 2, 3, 4, 5 }, 5, { 5 } },
        { "shift range replaces the selection", { { 1, plain }, { 6, ctrl }, { 3, shift } }, { 3, 4, 5, 6 }, 6, { 1 } },
        { "ctrl adds without moving", { { 1, ctrl }, { 4, ctrl } }, { 1, 4 }, 4, {} },
        { "ctrl on a selected chip deselects it and anchors there", { { 1, ctrl }, { 4, ctrl }, { 1, ctrl } }, { 4 }, 1, {} },
        { "ctrl then shift", { { 2, ctrl }, { 4, shift } }, { 2, 3, 4 }, 2, {} },
        { "shift and ctrl together range from the anchor", { { 2, plain }, { 0, shift.withFlags (juce::ModifierKeys::ctrlModifier) } },
          { 0, 1, 2 }, 2, { 2 } },
    };

    for (const auto& c : cases)
    {
        QueueView view;
        view.setSize (300, 10);
        view.items = chords ({ "C@A", "D@A", "E@A", "F@A", "G@A", "A@A", "B@A" });
        std::vector<int> movedTo;
        int selectionChanges = 0;
        view.onMoveTo = [&] (int index) { movedTo.push_back (index); };
        view.onSelectionChanged = [&]
        {
            // The callback runs before the rebuild: the chips still show the old selection.
            ++selectionChanges;
        };
        // Builds the first set of chips, so that the clicks act on a view that is already filled.
        view.rebuild();

        for (const auto& click : c.clicks)
            view.chipClicked (click.index, click.mods);

        EXPECT_EQ (view.selection, c.selection) << c.what;
        EXPECT_EQ (view.anchor, c.anchor) << c.what;
        EXPECT_EQ (movedTo, c.movedTo) << c.what;
        // One report per click, including a click that deselects.
        EXPECT_EQ (selectionChanges, (int) c.clicks.size()) << c.what;

        // Rebuilt after the click: the chips show the new selection.
        const auto chips = chipsOf (view);
        // Orange text identifies a selected chip, since the other chip text colours differ from
        // it. Comparing two booleans catches both a selected chip left plain and an unselected one
        // still orange.
        for (size_t i = 0; i < chips.size(); ++i)
            EXPECT_EQ (chips[i]->findColour (juce::TextButton::textColourOffId).getARGB() == orange,
                       c.selection.count ((int) i) > 0)
                << c.what << ", chip " << i;
    }
}

} // namespace
} // namespace plexa::test
