/*
 * Carries MIDI messages between the host and a simulated device inside one process. A message sent
 * to an Output runs the receiver on the sender's own thread, while send queues a message on the
 * open Input, whose thread passes it to the callback once started. Open ports hold the pair by
 * shared pointer, but the pair holds its Input by a plain pointer that the Input clears on
 * closing, so there is no ownership cycle.
 */
#include "device/VirtualPortPair.h"

#include <deque>
#include <optional>

namespace plexa
{

// Several outputs may be open on one pair at once; the count lets isOutputOpen stay true until the
// last one closes.
class VirtualPortPair::Output : public OutputPort
{
public:
    explicit Output (std::shared_ptr<VirtualPortPair> owner) : pair (std::move (owner)) { ++pair->openOutputs; }
    ~Output() override { --pair->openOutputs; }

    void sendMessageNow (const juce::MidiMessage& message) override { pair->receive (message); }

private:
    std::shared_ptr<VirtualPortPair> pair;
};

// Delivers on a thread of its own, as the driver's MIDI thread does.
class VirtualPortPair::Input : public InputPort, private juce::Thread
{
public:
    Input (std::shared_ptr<VirtualPortPair> owner, juce::MidiInputCallback* target)
        : juce::Thread ("Virtual MIDI input"), pair (std::move (owner)), callback (target)
    {
        startThread (juce::Thread::Priority::high);
    }

    ~Input() override
    {
        // Detaching first waits for a send in progress and keeps later ones away. stop then waits
        // for a running callback, and the thread is joined before the members it uses are
        // destroyed. The join has no time limit, so the port must be closed from a thread other
        // than its own.
        pair->detachInput (this);
        stop();
        signalThreadShouldExit();
        messagesWaiting.signal();
        stopThread (-1);
    }

    void start() override { started = true; }

    void stop() override
    {
        // Cleared before the wait, because the thread checks the flag again under deliveryLock and
        // so drops a message it has already popped. The lock is re-entrant, so the callback may
        // call stop itself.
        started = false;
        const juce::ScopedLock waitForDelivery (deliveryLock);
        const juce::ScopedLock sl (queueLock);
        queue.clear();
    }

    bool isStarted() const { return started.load(); }

    bool push (const juce::MidiMessage& message)
    {
        if (! started)
            return false;
        {
            const juce::ScopedLock sl (queueLock);
            // Only waiting messages count: with 65536 queued the next one is refused, and send
            // reports it as lost.
            if (queue.size() >= inputBufferSize)
                return false;
            queue.push_back (message);
            // The arrival time in seconds replaces whatever timestamp the sender set.
            queue.back().setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        }
        messagesWaiting.signal();
        return true;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // One signal can stand for several pushes, so the inner loop drains the queue before
            // waiting again.
            messagesWaiting.wait (100);
            while (! threadShouldExit())
            {
                const auto message = pop();
                if (! message.has_value())
                    break;
                // The queue lock is already released, so senders can go on pushing while the
                // callback runs.
                const juce::ScopedLock sl (deliveryLock);
                if (started)
                    callback->handleIncomingMidiMessage (nullptr, *message);
            }
        }
    }

    // A new message each time: the framework's move assignment of a message
    // does not free the long (SysEx) data the target held, so reusing one leaks.
    std::optional<juce::MidiMessage> pop()
    {
        const juce::ScopedLock sl (queueLock);
        if (queue.empty())
            return std::nullopt;
        std::optional<juce::MidiMessage> message (std::move (queue.front()));
        queue.pop_front();
        return message;
    }

    std::shared_ptr<VirtualPortPair> pair;
    juce::MidiInputCallback* const callback;
    std::atomic<bool> started { false };
    juce::CriticalSection deliveryLock; // held while the callback runs, so stop can wait for it
    juce::CriticalSection queueLock;
    std::deque<juce::MidiMessage> queue;
    juce::WaitableEvent messagesWaiting;
};

VirtualPortPair::VirtualPortPair (const juce::String& portName, const juce::String& stem, bool output, bool inputPort)
    : name (portName), identifierStem (stem), withOutput (output), withInput (inputPort)
{
}

VirtualPortPair::~VirtualPortPair() = default;

juce::MidiDeviceInfo VirtualPortPair::getOutputInfo() const
{
    return { name, identifierStem + ":out" };
}

juce::MidiDeviceInfo VirtualPortPair::getInputInfo() const
{
    return { name, identifierStem + ":in" };
}

void VirtualPortPair::setReceiver (Receiver newReceiver)
{
    const juce::ScopedLock sl (receiverLock);
    receiver = std::move (newReceiver);
}

void VirtualPortPair::receive (const juce::MidiMessage& message)
{
    // Held during the call, so messages from several sending threads reach the receiver one at a
    // time. Without a receiver the message is dropped and not counted in lost.
    const juce::ScopedLock sl (receiverLock);
    if (receiver)
        receiver (message);
}

bool VirtualPortPair::send (const juce::MidiMessage& message)
{
    bool delivered = false;
    {
        // Held across push so that the input cannot be destroyed meanwhile: its destructor needs
        // this lock in detachInput.
        const juce::ScopedLock sl (routeLock);
        delivered = input != nullptr && input->push (message);
    }
    if (! delivered)
        ++lost;
    return delivered;
}

bool VirtualPortPair::isInputOpen() const
{
    const juce::ScopedLock sl (routeLock);
    return input != nullptr;
}

bool VirtualPortPair::isInputStarted() const
{
    const juce::ScopedLock sl (routeLock);
    return input != nullptr && input->isStarted();
}

std::unique_ptr<OutputPort> VirtualPortPair::openOutput (const std::shared_ptr<VirtualPortPair>& pair)
{
    if (! pair->withOutput || pair->outputOpenFails)
        return {};
    return std::make_unique<Output> (pair);
}

std::unique_ptr<InputPort> VirtualPortPair::openInput (const std::shared_ptr<VirtualPortPair>& pair, juce::MidiInputCallback* callback)
{
    if (! pair->withInput || pair->inputOpenFails || callback == nullptr)
        return {};

    // Held from the check to the assignment, so of two threads opening at once only one succeeds.
    const juce::ScopedLock sl (pair->routeLock);
    if (pair->input != nullptr)
        return {}; // one listener at a time
    auto opened = std::make_unique<Input> (pair, callback);
    pair->input = opened.get();
    return opened;
}

void VirtualPortPair::detachInput (Input* closing)
{
    const juce::ScopedLock sl (routeLock);
    if (input == closing)
        input = nullptr;
}

} // namespace plexa
