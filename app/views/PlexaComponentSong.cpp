#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::refreshDraft()
{
}

void PlexaComponent::setMeter (const juce::String&, bool)
{
}

} // namespace plexa
