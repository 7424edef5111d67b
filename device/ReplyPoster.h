#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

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

    // False when the call was dropped. costBytes is the size of what the call holds.
    bool post (std::size_t costBytes, std::function<void()> call);

    ReplyPoster (const ReplyPoster&) = delete;
    ReplyPoster& operator= (const ReplyPoster&) = delete;

private:
    struct Shared
    {
        std::atomic<bool> ownerAlive { true };
        std::atomic<std::size_t> bytesQueued { 0 };
    };

    const std::size_t budget;
    std::shared_ptr<Shared> shared;
};

} // namespace plexa
