#include "app/WindowPlacement.h"

namespace plexa
{
namespace
{
// Looks for the frame this often, for this long: a window manager frames a window
// within milliseconds of its mapping, a busy machine may take seconds.
constexpr int checkIntervalMs = 50;
constexpr int checkForMs = 10000;

// The start size where it fits, else all the room there is, but not below the minimum.
int fittedLength (int start, int room, int minimum)
{
    return start <= room ? start : juce::jmax (minimum, room);
}

// Moves [position, position + length) inside [low, high); the low end wins.
int movedInside (int position, int length, int low, int high)
{
    if (position + length > high)
        position = high - length;
    return juce::jmax (position, low);
}
} // namespace

juce::Rectangle<int> startBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                  juce::Point<int> startSize, juce::Point<int> minimumSize)
{
    const int width = fittedLength (startSize.x, userArea.getWidth() - frame.getLeftAndRight(), minimumSize.x);
    const int height = fittedLength (startSize.y, userArea.getHeight() - frame.getTopAndBottom(), minimumSize.y);

    // Centred by the window's own bounds, as the window always opened where it fits.
    const int frameX = movedInside (userArea.getCentreX() - width / 2 - frame.getLeft(),
                                    width + frame.getLeftAndRight(), userArea.getX(), userArea.getRight());
    const int frameY = movedInside (userArea.getCentreY() - height / 2 - frame.getTop(),
                                    height + frame.getTopAndBottom(), userArea.getY(), userArea.getBottom());
    return { frameX + frame.getLeft(), frameY + frame.getTop(), width, height };
}

bool fitsInside (juce::Rectangle<int> userArea, juce::Rectangle<int> bounds, juce::BorderSize<int> frame)
{
    return userArea.contains (frame.addedTo (bounds));
}

juce::BorderSize<int> knownFrame (const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

juce::Rectangle<int> userAreaFor (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getDisplayForRect (bounds))
        return display->userArea;
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return bounds;
}

FramedStartPlacement::FramedStartPlacement (juce::Component& windowToWatch, juce::Point<int> start,
                                            juce::Point<int> minimum)
    : window (&windowToWatch), startSize (start), minimumSize (minimum), checksLeft (checkForMs / checkIntervalMs)
{
    if (check())
        startTimer (checkIntervalMs);
}

FramedStartPlacement::~FramedStartPlacement()
{
    stopTimer();
}

bool FramedStartPlacement::check()
{
    if (window == nullptr || window->getPeer() == nullptr || --checksLeft < 0)
        return false;

    const auto frame = knownFrame (*window);
    if (frame.getTopAndBottom() == 0 && frame.getLeftAndRight() == 0)
        return true;

    const auto bounds = window->getBounds();
    const auto area = userAreaFor (bounds);
    if (! fitsInside (area, bounds, frame))
        window->setBounds (startBounds (area, frame, startSize, minimumSize));
    return false;
}

void FramedStartPlacement::timerCallback()
{
    if (! check())
        stopTimer();
}
} // namespace plexa
