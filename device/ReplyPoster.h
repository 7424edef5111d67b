#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace plexa
{

// Hands calls to the message thread in the order they were posted. Calls that
// have not run yet may hold at most budgetBytes between them, so a device that
// floods replies faster than the message thread takes them cannot exhaust
// memory; beyond that a call is dropped. Calls still queued when the poster is
// destroyed do nothing. Destroy it on the message thread.
class ReplyPoster
{
public:
    explicit ReplyPoster (std::size_t budgetBytes);
    ~ReplyPoster();

    // What one queued call holds besides its own function object and captured
    // data: the framework's message and its function, this poster's wrapper and
    // the slot in the message queue, heap headers included (measured).
    static constexpr std::size_t fixedCostOfCall = 128;

    // False when the call was dropped. dataBytes is what the call's captures
    // hold on the heap (see heapBytesOf); the function object is charged here.
    template <typename Call>
    bool post (std::size_t dataBytes, Call&& call)
    {
        return postCharged (fixedCostOfCall + heapBlockBytes (sizeof (Call)) + dataBytes,
                            std::function<void()> (std::forward<Call> (call)));
    }

    // The heap block the allocator takes for a request of this size: an 8-byte
    // header, rounded up to 16, at least 32.
    static constexpr std::size_t heapBlockBytes (std::size_t requested)
    {
        return std::max<std::size_t> (32, (requested + 8 + 15) & ~(std::size_t) 15);
    }

    // The heap block of a string's text; an empty string holds none.
    static std::size_t heapBytesOf (const juce::String& text);

    ReplyPoster (const ReplyPoster&) = delete;
    ReplyPoster& operator= (const ReplyPoster&) = delete;

private:
    bool postCharged (std::size_t cost, std::function<void()> call);

    struct Shared
    {
        std::atomic<bool> ownerAlive { true };
        std::atomic<std::size_t> bytesQueued { 0 };
    };

    const std::size_t budget;
    std::shared_ptr<Shared> shared;
};

} // namespace plexa
