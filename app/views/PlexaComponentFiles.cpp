#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::openZsng (const juce::File&)
{
}

} // namespace plexa
