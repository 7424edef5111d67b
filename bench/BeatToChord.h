#pragma once

#include "player/ArrangementPlayer.h"

#include <functional>
#include <vector>

// The device's beat on its way to the next beat's chord, measured against what
// the message thread is doing meanwhile.
namespace plexa::bench
{
// A chord on every beat, never the same twice in a row: the most text to draw
// and a chord to send on every beat. Another shift gives other chords.
juce::String busyRow (int bars, int shift = 0);

// `sections` sections of `bars` bars, each with the busy row.
void arrange (ArrangementPlayer& player, int sections, int bars, int shift = 0);

// Given the player that plays, makes one step of the message thread's work;
// an empty step leaves the thread idle.
using MessageThreadWork = std::function<std::function<void()> (ArrangementPlayer&)>;

// The simulated device plays 40 sections of 16 bars at 3000 BPM; the player
// follows and answers every beat with the next beat's chord, while the calling
// thread repeats the work. Each sample runs from a beat leaving the device to
// the chord's root (controller 113) reaching it.
std::vector<double> beatToChordLatencies (int beats, const MessageThreadWork& makeWork);
} // namespace plexa::bench
