/*
 * Lets a test wait while messages are still delivered: the condition is checked between 2 ms
 * slices of the message loop and one last time at the deadline.
 */
#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>

namespace plexa::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace plexa::test
