#include "device/ReplyPoster.h"

#include <juce_events/juce_events.h>

namespace plexa
{
namespace
{
constexpr std::size_t costOfOneCall = 64; // the posted message and the function object
} // namespace

ReplyPoster::ReplyPoster (std::size_t budgetBytes)
    : budget (budgetBytes), shared (std::make_shared<Shared>())
{
}

ReplyPoster::~ReplyPoster()
{
    shared->ownerAlive = false;
}

bool ReplyPoster::post (std::size_t costBytes, std::function<void()> call)
{
    const auto cost = costBytes + costOfOneCall;
    auto queued = shared->bytesQueued.load();
    do
    {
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
