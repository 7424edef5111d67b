#pragma once

namespace plexa
{

class DeviceLink;
class ArrangementPlayer;

// Hands the link's bar, beat, section and pedal messages to the player. They
// arrive on the MIDI input thread and the player takes its own lock, so the
// link must be closed before the player goes away.
void wireLinkToPlayer (DeviceLink& link, ArrangementPlayer& player);

} // namespace plexa
