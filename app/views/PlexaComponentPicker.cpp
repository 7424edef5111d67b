#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::showChordPicker (int, int, const Change*, juce::Point<int>)
{
}

void PlexaComponent::showSectionMenu (int, juce::Point<int>)
{
}

} // namespace plexa
