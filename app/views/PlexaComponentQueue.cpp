#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::placeAt (int, int)
{
}

void PlexaComponent::onChipDropped (int, int, int)
{
}

} // namespace plexa
