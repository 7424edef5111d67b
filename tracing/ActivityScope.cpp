#include "tracing/ActivityScope.h"

#include <juce_core/juce_core.h>

namespace plexa
{

ActivityScope::ActivityScope (ActivitySlot& slotOfThisThread, const char* name) noexcept
    : slot (&slotOfThisThread),
      previous (slotOfThisThread.name.exchange (name))
{
    // Name first, time second: a reader may pair them loosely, never see a torn value.
    slot->sinceMs.exchange (juce::Time::getMillisecondCounterHiRes());
}

ActivityScope::~ActivityScope()
{
    // The start time stays: the outer name then shows with the inner scope's time.
    slot->name.exchange (previous);
}

} // namespace plexa
