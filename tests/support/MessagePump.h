#pragma once

#include <functional>

namespace plexa::test
{
// Runs the message loop on the calling (message) thread until the condition
// holds or the time-out passes; returns whether the condition held.
// Time-outs are generous on purpose: tests must pass on a busy machine.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the message loop for the given time.
void pumpFor (int milliseconds);
} // namespace plexa::test
