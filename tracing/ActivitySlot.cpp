#include "tracing/ActivitySlot.h"

namespace plexa
{

// Constant-initialised, so they are valid before any other static object runs.
ActivitySlot messageActivity;
ActivitySlot midiInActivity;
ActivitySlot senderActivity;

} // namespace plexa
