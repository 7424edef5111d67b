/*
 * Posts calls to the JUCE message thread within a byte budget: a call's cost is reserved before
 * queuing and given back when it runs or cannot be queued. The counter and the alive flag sit in a
 * shared block that each queued call also holds, so a call may outlive the poster.
 */
#include "device/ReplyPoster.h"

#include <juce_events/juce_events.h>

namespace plexa
{
namespace
{
constexpr std::size_t stringHeaderBytes = 23; // reference count and capacity, less the one character they make room for
} // namespace

std::size_t ReplyPoster::heapBytesOf (const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    // For "abc", 3 bytes and the terminator make 4, already a multiple of 4; the 23 + 4 = 27 bytes
    // requested take a 48-byte block.
    const auto textBytes = (text.getNumBytesAsUTF8() + 1 + 3) & ~(std::size_t) 3; // rounded as the string does
    return heapBlockBytes (stringHeaderBytes + textBytes);
}

ReplyPoster::ReplyPoster (std::size_t budgetBytes)
    : budget (budgetBytes), shared (std::make_shared<Shared>())
{
}

ReplyPoster::~ReplyPoster()
{
    shared->ownerAlive = false;
}

bool ReplyPoster::postCharged (std::size_t cost, std::function<void()> call)
{
    auto queued = shared->bytesQueued.load();
    do
    {
        // Checked again on each retry, since a failed exchange reloads queued with the current
        // total.
        if (queued + cost > budget)
            return false;
    } while (! shared->bytesQueued.compare_exchange_weak (queued, queued + cost));

    auto state = shared;
    const bool posted = juce::MessageManager::callAsync ([state, cost, call = std::move (call)]
    {
        state->bytesQueued -= cost;
        if (state->ownerAlive)
            call();
    });
    if (! posted)
        shared->bytesQueued -= cost;
    return posted;
}

} // namespace plexa
