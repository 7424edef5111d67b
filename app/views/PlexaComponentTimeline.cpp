#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::refreshTimeline()
{
}

void PlexaComponent::refreshStatus()
{
}

} // namespace plexa
