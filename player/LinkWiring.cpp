/*
 * Fills four of the link's callbacks with lambdas that hold the player by reference and forward
 * each value unchanged.
 */
#include "player/LinkWiring.h"

#include "device/DeviceLink.h"
#include "player/ArrangementPlayer.h"

namespace plexa
{

void wireLinkToPlayer (DeviceLink& link, ArrangementPlayer& player)
{
    link.onBar = [&player] (int bar) { player.onSyncBar (bar); };
    link.onBeat = [&player] (int beat) { player.onSyncBeat (beat); };
    // The player splits the code: 10 gives kind 1 (10 / 8), variation 2 (10 % 8).
    link.onSection = [&player] (int code) { player.onSyncSection (code); };
    link.onPedal = [&player] (int direction) { player.pedalStep (direction); };
}

} // namespace plexa
