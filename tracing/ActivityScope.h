#pragma once

#include "tracing/ActivitySlot.h"

namespace plexa
{

// Marks the work under way in the calling thread's slot and puts the previous
// name back when it ends, so nested scopes read like a stack. The name must
// have static storage: the watchdog may read the pointer at any later time.
class ActivityScope
{
public:
    ActivityScope (ActivitySlot& slotOfThisThread, const char* name) noexcept;
    ~ActivityScope();

    ActivityScope (const ActivityScope&) = delete;
    ActivityScope& operator= (const ActivityScope&) = delete;

private:
    ActivitySlot* slot;
    const char* previous;
};

} // namespace plexa
