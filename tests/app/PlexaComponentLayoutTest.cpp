/*
 * Checks where the main component puts its widgets: exact places at the starting size, no overflow
 * or overlap over a range of sizes, widths around certain thresholds, and a few painted pixels.
 * Each test makes a fresh component and resizes it with setSize(), which lays the children out at
 * once, so bounds can be read on the next line. Bounds are relative to a widget's own parent, so
 * those of a widget on a tab page count from the page's corner, not the window's.
 */
#include "tests/app/PlexaComponentFixture.h"

namespace plexa::test
{
namespace
{

using PlexaComponentLayout = PlexaComponentTest;

// Used for failure messages only: a widget without a name shows as its run-time type, whose
// spelling the language leaves open.
juce::String describe (const juce::Component& c)
{
    return c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name());
}

// Our own widgets and pages: the component's children and every page's children.
void expectInsideAndApart (juce::Component& parent, const juce::String& where)
{
    // Local bounds start at (0, 0), the same space as the children's getBounds(), so the two
    // compare directly.
    const auto area = parent.getLocalBounds();
    for (auto* child : parent.getChildren())
    {
        SCOPED_TRACE ((where + " / " + describe (*child)).toStdString());
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
        // A widget squeezed to nothing may lie anywhere. cursorLabel, for one, has width 0 at the
        // starting size.
        if (child->getWidth() > 0 && child->getHeight() > 0)
            EXPECT_TRUE (area.contains (child->getBounds())) << child->getBounds().toString();
    }

    const auto& children = parent.getChildren();
    // Takes each pair once: four children give six comparisons.
    for (int i = 0; i < children.size(); ++i)
        for (int j = i + 1; j < children.size(); ++j)
        {
            auto* a = children[i];
            auto* b = children[j];
            // Hidden widgets may share a place with a visible one; only the check for the parent's
            // area above includes them.
            if (! a->isVisible() || ! b->isVisible())
                continue;
            // Touching edges are no overlap: stylesTitle ends at 16 + 184 = 200, just where
            // styleCountLabel begins.
            EXPECT_TRUE (a->getBounds().getIntersection (b->getBounds()).isEmpty())
                << where << ": " << describe (*a) << " " << a->getBounds().toString() << " overlaps "
                << describe (*b) << " " << b->getBounds().toString();
        }
}

// Goes down to the children of each page but no deeper, so what lies inside a viewport is not
// compared. It leaves the first tab selected.
void expectSoundLayout (PlexaComponent& c)
{
    expectInsideAndApart (c, "component");
    for (int tab = 0; tab < c.tabs.getNumTabs(); ++tab)
    {
        // Each page is laid out while hidden too, so show each one in turn.
        c.tabs.setCurrentTabIndex (tab);
        auto* page = c.tabs.getTabContentComponent (tab);
        // Ends only this helper, not the test that called it.
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getParentComponent(), &c.tabs);
        EXPECT_TRUE (c.tabs.getLocalBounds().contains (page->getBounds()));
        expectInsideAndApart (*page, c.tabs.getTabNames()[tab]);
    }
    c.tabs.setCurrentTabIndex (0);
}

TEST_F (PlexaComponentLayout, StartsAt1440By900WithEachWidgetInItsPlace)
{
    auto& c = make();
    // The table below holds for this size alone, so any other size stops the test here.
    ASSERT_EQ (c.getWidth(), 1440);
    ASSERT_EQ (c.getHeight(), 900);

    using R = juce::Rectangle<int>;
    // The outer edges follow from the width: connectionLabel ends at 472 + 960 = 1432, which
    // leaves a margin of 8. The two song buttons have a gap of 6, as 1142 + 137 = 1279 and the
    // next starts at 1285.
    const std::pair<const char*, std::pair<juce::Component*, R>> rows[] = {
        { "portBox", { &c.portBox, R (8, 6, 220, 30) } },
        { "connectionLabel", { &c.connectionLabel, R (472, 6, 960, 30) } },
        { "playButton", { &c.playButton, R (8, 44, 90, 34) } },
        { "alignSlider", { &c.alignSlider, R (1036, 44, 90, 34) } },
        { "statusLabel", { &c.statusLabel, R (10, 878, 1420, 22) } },
        { "stylesTitle", { &c.stylesTitle, R (16, 102, 184, 20) } },
        { "styleCountLabel", { &c.styleCountLabel, R (200, 102, 40, 20) } },
        { "styleList", { &c.styleList, R (16, 126, 224, 738) } },
        { "tabs", { &c.tabs, R (256, 94, 868, 778) } },
        { "first section button", { c.sectionButtons.front().get(), R (10, 10, 164, 34) } },
        { "last section button", { c.sectionButtons.back().get(), R (690, 90, 164, 34) } },
        { "sheetEditor", { &c.sheetEditor, R (10, 10, 260, 150) } },
        { "deleteSelectedButton", { &c.deleteSelectedButton, R (238, 228, 32, 24) } },
        { "queueViewport", { &c.queueViewport, R (10, 256, 260, 402) } },
        { "cursorLabel", { &c.cursorLabel, R (772, 10, 0, 26) } },
        { "timelineViewport", { &c.timelineViewport, R (280, 42, 578, 696) } },
        { "draftViewport", { &c.draftViewport, R (10, 64, 848, 604) } },
        { "logEditor", { &c.logEditor, R (10, 38, 848, 700) } },
        { "chordNameLabel", { &c.chordNameLabel, R (1302, 104, 120, 24) } },
        { "songPrevButton", { &c.songPrevButton, R (1142, 458, 137, 26) } },
        { "songNextButton", { &c.songNextButton, R (1285, 458, 137, 26) } },
    };
    for (const auto& [member, widget] : rows)
        EXPECT_EQ (widget.first->getBounds(), widget.second) << member << " is " << widget.first->getBounds().toString();

    // Four buttons to a row: index 5 gives column 5 % 4 = 1 and row 5 / 4 = 1, so (1212, 170). The
    // tables cover indexes 0 to 11; more buttons need another row here.
    const int rootColumns[] = { 1142, 1212, 1282, 1352 };
    const int rootRows[] = { 134, 170, 206 };
    for (size_t i = 0; i < c.rootButtons.size(); ++i)
        EXPECT_EQ (c.rootButtons[i]->getBounds(), R (rootColumns[i % 4], rootRows[i / 4], 66, 32)) << "root " << i;

    // The order must match songFieldLabels, since one index picks both caption and field. A
    // caption ends at 10 + 16 = 26, where its field starts.
    juce::Component* songFields[] = { &c.songNameEditor, &c.songKeyEditor, &c.songTempoEditor,
                                      &c.songStyleEditor, &c.modeBox, &c.meterBox };
    // Steps of 142: a field of 134 and a gap of 8.
    const int columns[] = { 10, 152, 294, 436, 578, 720 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (c.songFieldLabels[(size_t) i].getBounds(), R (columns[i], 10, 134, 16)) << "caption " << i;
        EXPECT_EQ (songFields[i]->getBounds(), R (columns[i], 26, 134, 24)) << "field " << i;
    }
}

TEST_F (PlexaComponentLayout, EveryWidgetFitsItsParentWithoutOverlapFromTheMinimumSizeUp)
{
    auto& c = make();
    // The odd sizes bring out divisions that leave a remainder, and 1524 and 1652 are the
    // threshold widths tested further down. One component runs through them all, so each layout
    // starts from the previous one.
    const std::pair<int, int> sizes[] = { { 1100, 700 }, { 1101, 701 }, { 1237, 777 }, { 1440, 900 },
                                          { 1524, 900 }, { 1652, 1000 }, { 1920, 1200 }, { 2560, 1440 } };
    for (const auto& [width, height] : sizes)
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        c.setSize (width, height);
        expectSoundLayout (c);
    }
}

TEST_F (PlexaComponentLayout, AtTheMinimumSizeTheNarrowWidgetsShrinkToNothing)
{
    auto& c = make();
    c.setSize (1100, 700);

    // The tabs take the whole loss: 340 less width than at the start gives 868 - 340 = 528, and
    // 200 less height gives 778 - 200 = 578.
    EXPECT_EQ (c.tabs.getBounds().getWidth(), 528);
    EXPECT_EQ (c.tabs.getBounds().getHeight(), 578);
    EXPECT_EQ (c.alignSlider.getWidth(), 56);
    EXPECT_EQ (c.addSectionButton.getWidth(), 40);
    // The list type is spelled out because the widgets have different classes and only share the
    // Component base.
    for (auto* squeezed : std::initializer_list<juce::Component*> { &c.addFromClipboardButton, &c.chordEntry,
                                                                     &c.selectedChordLabel, &c.selectedChordTitle,
                                                                     &c.cursorLabel })
        EXPECT_EQ (squeezed->getWidth(), 0) << describe (*squeezed);

    // The side panels keep their widths.
    EXPECT_EQ (c.styleList.getWidth(), 224);
    // Right margin 8, panel 300, inset 10: 802 here, and by the same sum 1142 at a width of 1440.
    EXPECT_EQ (c.songPrevButton.getX(), 1100 - 8 - 300 + 10);
}

TEST_F (PlexaComponentLayout, NarrowWidgetsGrowBackAtTheirThresholdWidths)
{
    struct Row
    {
        int windowWidth;
        int cursorLabelWidth;
        int deleteButtonWidth;
    };
    // The rows stand on either side of a step. From 1523 to 1524 the cursor label gets its first
    // pixel; from 1651 to 1652 the delete button reaches 90, which it still has at 2000.
    const Row rows[] = {
        { 1523, 0, 51 },
        { 1524, 1, 51 },
        { 1651, 90, 89 },
        { 1652, 90, 90 },
        { 2000, 334, 90 },
    };
    auto& c = make();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.windowWidth);
        c.setSize (row.windowWidth, 900);
        EXPECT_EQ (c.cursorLabel.getWidth(), row.cursorLabelWidth);
        EXPECT_EQ (c.deleteSelectedButton.getWidth(), row.deleteButtonWidth);
    }
}

TEST_F (PlexaComponentLayout, ViewsTakeTheWidthOfTheirViewports)
{
    auto& c = make();
    // Sizes that the layout would not give, so the values read below must come from the resize.
    // The new size has to differ from the current one, as JUCE calls resized() only on a change.
    c.queueView.setSize (10, 333);
    c.timeline.setSize (10, 555);
    c.setSize (1300, 800);
    EXPECT_EQ (c.queueView.getWidth(), c.queueViewport.getMaximumVisibleWidth());
    // The queue sets its own height from its flow: an empty queue is 36 high.
    EXPECT_EQ (c.queueView.getHeight(), 36);
    EXPECT_EQ (c.draftRows.getWidth(), c.draftViewport.getMaximumVisibleWidth());
    EXPECT_EQ (c.draftRows.getHeight(), 40); // its own height: no rows
    EXPECT_EQ (c.timeline.getWidth(), c.timelineViewport.getMaximumVisibleWidth());
    EXPECT_EQ (c.timeline.getHeight(), 68); // the timeline sets its own height: no sections yet
}

TEST_F (PlexaComponentLayout, PaintsHeaderSeparatorAndBothSidePanels)
{
    auto& c = make();
    // At scale 1 an image pixel has the same coordinates as the component, and no window on the
    // desktop is needed.
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    struct Pixel
    {
        const char* where;
        int x, y;
        juce::uint32 argb;
    };
    // The points avoid the widgets so that the background shows. For example, the tabs end at 94 +
    // 778 = 872 and the status label starts at 878, so y = 875 falls between them; x = 12 lies
    // left of the style list, which starts at 16.
    const Pixel pixels[] = {
        { "header", 1380, 80, 0xff1e293b },
        { "separator", 700, 88, 0xff334155 },
        { "between header and panels", 700, 91, 0xff0f172a },
        { "style panel", 12, 700, 0xff1e293b },
        { "gap between style panel and tabs", 252, 500, 0xff0f172a },
        { "chord panel", 1300, 800, 0xff1e293b },
        { "right margin", 1436, 500, 0xff0f172a },
        { "below the panels", 700, 875, 0xff0f172a },
    };
    for (const auto& p : pixels)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.argb) << p.where;
}

} // namespace
} // namespace plexa::test
