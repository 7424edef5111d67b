#include "lumo/FocusOutline.h"

#include "app/Palette.h"

namespace lumo
{
namespace
{
constexpr float ringThickness = 2.0f;
// The ring's outer edge lies this far inside the bounds.
constexpr float ringInset = 1.0f;
} // namespace

void drawFocusOutline (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerSize)
{
    // A stroke straddles its path: the centre line lies half the thickness further in.
    const auto ring = bounds.toFloat().reduced (ringInset + ringThickness / 2.0f);
    if (ring.isEmpty())
        return;
    g.setColour (palette::cyan);
    g.drawRoundedRectangle (ring, juce::jmax (0.0f, cornerSize - ringInset), ringThickness);
}
} // namespace lumo
