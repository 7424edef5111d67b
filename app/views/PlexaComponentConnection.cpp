#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::refreshPorts()
{
}

void PlexaComponent::connect()
{
}

} // namespace plexa
