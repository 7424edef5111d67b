#include "tests/app/TimelineFixture.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace plexa::test
{
namespace
{

using TimelinePaint = TimelineTest;

const auto white = juce::Colours::white;

// The view painted over the window's background, as it shows in its viewport.
juce::Image render (TimelineView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    // The view's fills are translucent, so without this background the sampled colours would not
    // match those blended over palette::bg.
    g.fillAll (palette::bg);
    view.paintEntireComponent (g, false);
    return image;
}

// What a cell's fill looks like: the bar panel's faint white, then the cell's own colour.
juce::Colour cellFill (juce::Colour fill)
{
    return palette::bg.overlaidWith (white.withAlpha (0.03f)).overlaidWith (fill);
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    // Compares red, green and blue separately and ignores alpha. The result works as a test
    // message in EXPECT_TRUE and as a condition where pixels are counted.
    const int d[] = { std::abs (actual.getRed() - expected.getRed()),
                      std::abs (actual.getGreen() - expected.getGreen()),
                      std::abs (actual.getBlue() - expected.getBlue()) };
    if (d[0] <= tolerance && d[1] <= tolerance && d[2] <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << ", expected "
                                         << expected.toDisplayString (false);
}

class TimelinePaintCells : public TimelineTest
{
protected:
    void SetUp() override
    {
        // Beat 0 and beat 6 carry a change; beat 2 lies inside the C that began on beat 0.
        arrange ({ { "MainA", 2, { { 0, "C" }, { 6, "Am" } } }, { "MainB", 1, { { 0, "G" } } } });
    }

    juce::Rectangle<int> cell (int section, int beat) const
    {
        return view->cellBounds (view->rows[(size_t) section], beat);
    }

    // A point of the cell's fill that no outline or text reaches.
    juce::Colour fillAt (const juce::Image& image, int section, int beat) const
    {
        const auto r = cell (section, beat);
        // Five pixels in from the corner is clear of the cell's edge line and of the inset
        // outline, and still above the centred text.
        return image.getPixelAt (r.getX() + 5, r.getY() + 5);
    }

    // A point on the inset 2-px outline of the cursor and the playing beat.
    juce::Colour insetAt (const juce::Image& image, int section, int beat) const
    {
        const auto r = cell (section, beat);
        // The outline is inset, so x + 2 falls on its left side, and half the height keeps clear
        // of the corners.
        return image.getPixelAt (r.getX() + 2, r.getCentreY());
    }
};

TEST_F (TimelinePaintCells, CellsShowTheirChangeOnlyWhereItStarts)
{
    const auto image = render (*view);
    EXPECT_TRUE (near (fillAt (image, 0, 0), cellFill (palette::cyan.withAlpha (0.2f))));
    EXPECT_TRUE (near (fillAt (image, 0, 6), cellFill (palette::cyan.withAlpha (0.2f))));
    // Beat 2 still sounds the C from beat 0, yet it is painted like any empty cell.
    EXPECT_TRUE (near (fillAt (image, 0, 2), cellFill (white.withAlpha (0.04f))));
    EXPECT_TRUE (near (fillAt (image, 0, 4), cellFill (white.withAlpha (0.1f)))); // first of bar 2

    // The change's cell has its cyan outline; an empty cell has its separator line.
    const auto changed = cell (0, 6);
    // The top edge carries the outline blended over the cell's own fill, so both layers go into
    // the expected colour.
    EXPECT_TRUE (near (image.getPixelAt (changed.getX() + 5, changed.getY()),
                       cellFill (palette::cyan.withAlpha (0.2f)).overlaidWith (palette::cyan.withAlpha (0.45f))));
    const auto empty = cell (0, 2);
    EXPECT_TRUE (near (image.getPixelAt (empty.getX(), empty.getY() + 5),
                       cellFill (white.withAlpha (0.04f)).overlaidWith (white.withAlpha (0.14f))));

    // The chord name is drawn in cyan inside the cell, the dot of an empty cell is faint.
    int cyanText = 0;
    const auto r = cell (0, 0);
    // The 4-px margin keeps the cyan outline out of the count. The wide tolerance of 40 also
    // accepts glyph pixels softened by antialiasing.
    for (int y = r.getY() + 4; y < r.getBottom() - 4; ++y)
        for (int x = r.getX() + 4; x < r.getRight() - 4; ++x)
            cyanText += near (image.getPixelAt (x, y), palette::cyan, 40) ? 1 : 0;
    EXPECT_GT (cyanText, 3);
}

TEST_F (TimelinePaintCells, TheCursorHasAYellowOutlineDrawnOverThePlayingBeat)
{
    view->cursor = { 0, 1 };
    auto image = render (*view);
    // The outline is opaque, so its colour can be compared exactly. The fill below it stays that
    // of an ordinary cell.
    EXPECT_EQ (insetAt (image, 0, 1), juce::Colours::yellow);
    EXPECT_NE (insetAt (image, 0, 2), juce::Colours::yellow);
    EXPECT_TRUE (near (fillAt (image, 0, 1), cellFill (white.withAlpha (0.04f))));

    // The device plays beat 1 and then beat 5 of MainA while following.
    {
        // The playback fields are shared player state and are written under the lock, which is
        // released before render draws the view.
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.arrIdx = 0;
        player.followPos = 5;
    }
    image = render (*view);
    EXPECT_EQ (insetAt (image, 0, 5), palette::green);
    EXPECT_NE (insetAt (image, 0, 4), palette::green);
    EXPECT_NE (insetAt (image, 1, 1), palette::green);

    // Bar 2 of MainA is the playing bar: its panel's top edge is green, bar 1's is not.
    const auto playingBar = cell (0, 4);
    const auto otherBar = cell (0, 0);
    // The panel begins 10 px above the cells, and 60 px to the right the sample is past the bar
    // number. The green limits of 120 and 90 leave a gap between a lit and an unlit edge.
    const auto panelTop = [&] (juce::Rectangle<int> first) { return image.getPixelAt (first.getX() + 60, first.getY() - 10); };
    EXPECT_GT (panelTop (playingBar).getGreen(), 120);
    EXPECT_LT (panelTop (otherBar).getGreen(), 90);

    // On the cursor's cell the yellow outline wins.
    {
        const juce::ScopedLock sl (player.lock);
        // Beat 1 now carries both the cursor and the playing mark, so the pixel shows which
        // outline is drawn last.
        player.followPos = 1;
    }
    image = render (*view);
    EXPECT_EQ (insetAt (image, 0, 1), juce::Colours::yellow);
}

TEST_F (TimelinePaintCells, TheDeviceSectionAlsoMarksThePlayingBeatWithoutFollow)
{
    {
        const juce::ScopedLock sl (player.lock);
        player.activeKind = 1; // MainB
        player.activeVariation = 1;
        // Bar 0 and beat 2 give beat 0 * 4 + 2 = 2 of the section.
        player.syncBar = 0;
        player.syncBeat = 2;
    }
    const auto image = render (*view);
    EXPECT_EQ (insetAt (image, 1, 2), palette::green);
    EXPECT_NE (insetAt (image, 0, 2), palette::green);

    // The name of the device's section is green, the others cyan.
    const auto countNear = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        // Glyph shapes depend on the font, so pixels near the colour are counted over the whole
        // name area instead of sampling one point.
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += near (image.getPixelAt (x, y), colour, 30) ? 1 : 0;
        return n;
    };
    EXPECT_GT (countNear (view->rows[1].nameArea, palette::green), 5);
    EXPECT_EQ (countNear (view->rows[1].nameArea, palette::cyan), 0);
    EXPECT_GT (countNear (view->rows[0].nameArea, palette::cyan), 5);
    EXPECT_EQ (countNear (view->rows[0].nameArea, palette::green), 0);
}

TEST_F (TimelinePaintCells, ASelectedRangeIsOrangeAndAOneCellRangeIsNone)
{
    // Start 7 and end 2 cover beats 2 to 7, both included. Beat 4 loses its brighter first-of-bar
    // fill to the orange.
    view->selection = { 0, 7, 2 }; // either order
    auto image = render (*view);
    EXPECT_TRUE (near (fillAt (image, 0, 1), cellFill (white.withAlpha (0.04f))));
    for (int beat : { 2, 3, 4, 5, 7 })
    {
        SCOPED_TRACE (beat);
        EXPECT_TRUE (near (fillAt (image, 0, beat), cellFill (palette::orange.withAlpha (0.25f))));
    }
    // Beat 6 holds a change, so its orange is stronger and the chord still stands out within the
    // range.
    EXPECT_TRUE (near (fillAt (image, 0, 6), cellFill (palette::orange.withAlpha (0.4f))));
    EXPECT_TRUE (near (fillAt (image, 1, 2), cellFill (white.withAlpha (0.04f)))); // same beat, other section

    // Equal ends are what a single clicked cell leaves behind, so they must not look like a
    // selection.
    view->selection = { 0, 3, 3 };
    image = render (*view);
    EXPECT_TRUE (near (fillAt (image, 0, 3), cellFill (white.withAlpha (0.04f))));
}

TEST_F (TimelinePaintCells, TheLoopButtonOfALoopedSectionIsLitGreen)
{
    {
        const juce::ScopedLock sl (player.lock);
        player.sections[1].loop = true;
    }
    const auto image = render (*view);
    const auto lit = view->rows[1].loopButton;
    const auto plain = view->rows[0].loopButton;
    // The green is translucent and lies over the button's normal panel colour, which the button of
    // the other section shows alone.
    const auto expected = palette::bg.overlaidWith (palette::panelHi).overlaidWith (palette::green.withAlpha (0.25f));
    EXPECT_TRUE (near (image.getPixelAt (lit.getX() + 5, lit.getY() + 5), expected));
    EXPECT_TRUE (near (image.getPixelAt (plain.getX() + 5, plain.getY() + 5), palette::panelHi));
}

TEST_F (TimelinePaint, AnEmptyArrangementShowsOnlyTheHint)
{
    arrange ({}, 600);
    const auto image = render (*view);

    juce::Image expected (juce::Image::ARGB, 600, 68, true);
    {
        juce::Graphics g (expected);
        g.fillAll (palette::bg);
        g.setColour (palette::textMuted);
        g.setFont (juce::Font (13.0f, juce::Font::plain));
        g.drawFittedText (utf8 ("Henüz bölüm yok. Akor Sayfası'ndan ayıklayıp \"+ Ekle\" ile bölüm açın."),
                          juce::Rectangle<int> (12, 12, 576, 44), juce::Justification::centredTop, 3, 0.0f);
    }
    int differing = 0, inked = 0;
    for (int y = 0; y < 68; ++y)
        for (int x = 0; x < 600; ++x)
        {
            differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            inked += image.getPixelAt (x, y) != palette::bg ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (inked, 100);
}

TEST_F (TimelinePaint, APaintClippedToOneRowLeavesTheOthersAlone)
{
    std::vector<TestSection> sections;
    for (int i = 0; i < 6; ++i)
        sections.push_back ({ "MainA", 4, { { 0, "C" } } });
    arrange (sections);

    const auto& third = view->rows[2];
    juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    {
        juce::Graphics g (image);
        // The clip starts at the third header. Its cells begin 40 px lower, so the 140 px reach
        // well into them.
        g.reduceClipRegion (third.header.getX(), third.header.getY(), third.header.getWidth(), 140);
        // paint is called without filling a background first, so a pixel that was never drawn
        // keeps alpha 0.
        view->paint (g);
    }
    const auto first = view->cellBounds (view->rows[0], 0);
    const auto inside = view->cellBounds (third, 0);
    EXPECT_EQ (image.getPixelAt (first.getX() + 5, first.getY() + 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (inside.getX() + 5, inside.getY() + 5).getAlpha(), 0);
}

// A renderer that runs a check the first time a picture is drawn, in the middle of a paint.
class PausingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
    std::function<void()> onFirstImage;

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        if (auto check = std::exchange (onFirstImage, nullptr))
            check();
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }
};

// The beat handler on the MIDI input thread takes the player's lock: drawing must not hold it.
TEST_F (TimelinePaint, ThePlayersLockIsFreeWhileTheGridIsDrawn)
{
    arrange ({ { "MainA", 4, { { 0, "C" } } }, { "MainB", 2, {} } });
    juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    PausingRenderer renderer (image);
    juce::Graphics g (renderer);

    std::atomic<int> lockTaken { -1 };
    renderer.onFirstImage = [&]
    {
        std::thread beatThread ([&]
        {
            const bool taken = player.lock.tryEnter();
            lockTaken = taken ? 1 : 0;
            if (taken)
                player.lock.exit();
        });
        beatThread.join();
    };
    view->paint (g);

    EXPECT_EQ (lockTaken.load(), 1);
    EXPECT_GT (image.getPixelAt (view->cellBounds (view->rows[0], 0).getCentreX(), view->rows[0].gridY + 20).getAlpha(), 0);
}

} // namespace
} // namespace plexa::test
