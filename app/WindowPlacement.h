#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa
{
// Where a window starts on a screen's user area. The window manager's frame (title
// bar and borders) lies around the window's own bounds. At its start size, where
// that fits with the frame, the window is centred as it always was; on a smaller
// area it takes the largest size that fits, never below its minimum size, and
// wherever the framed window would poke out of the area it is moved in, its top
// left corner (the title bar) first, so the title bar always stays reachable.
// Returns the window's own bounds, without the frame.
juce::Rectangle<int> startBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame,
                                  juce::Point<int> startSize, juce::Point<int> minimumSize);

// True when the window with its frame lies wholly inside the area.
bool fitsInside (juce::Rectangle<int> userArea, juce::Rectangle<int> bounds, juce::BorderSize<int> frame);

// The frame a window manager puts around a window is known only once it has
// framed the mapped window. This watches a window just shown for its frame and,
// should the framed window then not fit its screen, places it again by
// `startBounds`. A window that fits, or that has no frame, is left where it is.
class FramedStartPlacement : private juce::Timer
{
public:
    FramedStartPlacement (juce::Component& window, juce::Point<int> startSize, juce::Point<int> minimumSize);
    ~FramedStartPlacement() override;

    // Looks once now; true while it still waits for the frame.
    bool check();

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> window;
    juce::Point<int> startSize, minimumSize;
    int checksLeft;

    JUCE_DECLARE_NON_COPYABLE (FramedStartPlacement)
};

// The frame the window manager put around the window, or none while it is not known.
juce::BorderSize<int> knownFrame (const juce::Component& window);

// The user area of the screen the bounds lie on most, else the main screen's.
juce::Rectangle<int> userAreaFor (juce::Rectangle<int> bounds);
} // namespace plexa
