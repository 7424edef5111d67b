#pragma once

#include <atomic>

namespace plexa
{

// What one traced thread is doing, for the hang report. Written only by its own
// thread, read by the watchdog; the name always points to static storage.
struct ActivitySlot
{
    std::atomic<const char*> name { "idle" };
    std::atomic<double> sinceMs { 0.0 }; // high-resolution counter when the latest scope began
};

extern ActivitySlot messageActivity; // the message thread
extern ActivitySlot midiInActivity;  // the MIDI input thread
extern ActivitySlot senderActivity;  // the device link's sender thread

} // namespace plexa
