#pragma once

#include <juce_core/juce_core.h>

namespace lumo
{
// A web stream blocks in connect and read until its data or its time-out arrives.
// This lets whoever stops the worker thread (a cancel, the program's shutdown)
// abort the stream that thread is waiting in, so the thread ends within a second.
class StreamCanceller : private juce::Thread::Listener
{
public:
    explicit StreamCanceller (juce::Thread& worker) : thread (worker) { thread.addListener (this); }
    ~StreamCanceller() override { thread.removeListener (this); }

    // Registers the stream the worker is about to wait in, for the guard's life.
    class Attachment
    {
    public:
        Attachment (StreamCanceller& c, juce::WebInputStream& stream) : canceller (c)
        {
            const juce::ScopedLock sl (canceller.lock);
            canceller.stream = &stream;
        }
        ~Attachment()
        {
            const juce::ScopedLock sl (canceller.lock);
            canceller.stream = nullptr;
        }
        // False when the stop came before the stream was registered.
        bool live() const { return ! canceller.thread.threadShouldExit(); }

    private:
        StreamCanceller& canceller;
        JUCE_DECLARE_NON_COPYABLE (Attachment)
    };

private:
    void exitSignalSent() override
    {
        const juce::ScopedLock sl (lock);
        if (stream != nullptr)
            stream->cancel();
    }

    juce::Thread& thread;
    juce::CriticalSection lock;
    juce::WebInputStream* stream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StreamCanceller)
};
// Connects and tells whether the server answered. A transfer that broke off after
// the answer began (a short body) still counts: the reader finds out what is missing.
inline bool connectAndCheck (juce::WebInputStream& stream)
{
    return stream.connect (nullptr) && (! stream.isError() || stream.getStatusCode() > 0);
}
} // namespace lumo
