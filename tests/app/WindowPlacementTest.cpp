#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
const juce::Point<int> startSize { 1440, 900 };
const juce::Point<int> minimumSize { 1100, 700 };
// openbox's frame here: 1 px on either side, a 20 px title bar, 5 px below.
const juce::BorderSize<int> openboxFrame { 20, 1, 5, 1 };
const juce::BorderSize<int> noFrame;

struct Screen
{
    const char* name;
    juce::Rectangle<int> userArea;
    juce::BorderSize<int> frame;
    juce::Rectangle<int> expected;  // the window's own bounds
};

const Screen screens[] = {
    // Room enough: centred at the start size, as always.
    { "1920x1200", { 0, 0, 1920, 1200 }, noFrame, { 240, 150, 1440, 900 } },
    { "1920x1200 framed", { 0, 0, 1920, 1200 }, openboxFrame, { 240, 150, 1440, 900 } },
    // Just the start size: unframed it fills the screen; framed it gives up what
    // the frame takes, so the title bar is on the screen.
    { "1440x900", { 0, 0, 1440, 900 }, noFrame, { 0, 0, 1440, 900 } },
    { "1440x900 framed", { 0, 0, 1440, 900 }, openboxFrame, { 1, 20, 1438, 875 } },
    // Smaller: all of the screen.
    { "1366x768", { 0, 0, 1366, 768 }, noFrame, { 0, 0, 1366, 768 } },
    { "1366x768 framed", { 0, 0, 1366, 768 }, openboxFrame, { 1, 20, 1364, 743 } },
    // Below the limits: the limits, from the top left corner.
    { "1024x600", { 0, 0, 1024, 600 }, noFrame, { 0, 0, 1100, 700 } },
    { "1024x600 framed", { 0, 0, 1024, 600 }, openboxFrame, { 1, 20, 1100, 700 } },
    { "800x480 framed", { 0, 0, 800, 480 }, openboxFrame, { 1, 20, 1100, 700 } },
    // Wide enough but not high enough, and the other way round.
    { "1920x768 framed", { 0, 0, 1920, 768 }, openboxFrame, { 240, 20, 1440, 743 } },
    { "1280x1200 framed", { 0, 0, 1280, 1200 }, openboxFrame, { 1, 150, 1278, 900 } },
    // A panel at the top and one at the left take part of a second screen.
    { "1366x768 beside another, under panels", { 1920, 32, 1366 - 48, 768 - 32 }, openboxFrame,
      { 1921, 52, 1316, 711 } },
    { "1024x600 beside another, under panels", { 1920, 32, 1024 - 48, 600 - 32 }, openboxFrame,
      { 1921, 52, 1100, 700 } },
    // Centred with a margin smaller than the title bar: moved down just enough.
    { "1460x910 framed", { 0, 0, 1460, 910 }, openboxFrame, { 10, 20, 1440, 885 } },
};

TEST (WindowPlacement, StartsCentredWhereItFitsElseAsLargeAsFitsWithTheTitleBarOnTheScreen)
{
    for (const auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        const auto bounds = startBounds (screen.userArea, screen.frame, startSize, minimumSize);
        EXPECT_EQ (bounds, screen.expected) << bounds.toString();

        const auto framed = screen.frame.addedTo (bounds);
        // The title bar's start, and the frame's top left corner, always on the screen.
        EXPECT_TRUE (screen.userArea.contains (framed.getTopLeft())) << framed.toString();
        EXPECT_GE (bounds.getWidth(), minimumSize.x);
        EXPECT_GE (bounds.getHeight(), minimumSize.y);
        EXPECT_EQ (fitsInside (screen.userArea, bounds, screen.frame), screen.userArea.contains (framed));
    }
}

TEST (WindowPlacement, TellsAWindowThatPokesOutOfItsScreen)
{
    const juce::Rectangle<int> area (0, 0, 1366, 768);
    const std::pair<juce::Rectangle<int>, bool> windows[] = {
        { { 1, 20, 1364, 743 }, true },
        { { 0, 20, 1364, 743 }, false },  // the left border off the screen
        { { 1, 19, 1364, 743 }, false },  // the title bar's top row off
        { { 1, 20, 1364, 744 }, false },  // the bottom border off
        { { 1, 20, 1365, 743 }, false },  // the right border off
        { { -37, -66, 1440, 900 }, false },
    };
    for (const auto& [bounds, fits] : windows)
        EXPECT_EQ (fitsInside (area, bounds, openboxFrame), fits) << bounds.toString();
}
} // namespace
} // namespace plexa::test
