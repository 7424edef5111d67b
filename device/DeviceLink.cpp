/*
 * Opens and closes the connection and turns outgoing requests into MIDI messages. The send methods
 * build controllers or SysEx frames and pass them to enqueue, which appends to outQ under lock;
 * the timer callback swaps that queue out and hands the batch to output. A non-null output doubles
 * as the connected flag, so enqueue and the timer test it under the same lock. close depends on
 * its order: queue the goodbye, stop the input, drain, stop the timer, then destroy the port.
 */
#include "device/DeviceLink.h"

#include "device/JuceMidiPorts.h"
#include "device/Protocol.h"
#include "tracing/ActivityScope.h"

namespace plexa
{
namespace
{
constexpr int senderIntervalMs = 1;
// Bounds the wait in close: after roughly 200 ms the remaining messages are given up.
constexpr int closeDrainWaits = 200; // of 1 ms each
constexpr std::size_t replyBudgetBytes = 8 * 1024 * 1024;

int low7Bits (int value)
{
    // Masks instead of clamping, so 130 becomes 2 and -1 becomes 127.
    return value & 0x7F;
}
} // namespace

DeviceLink::DeviceLink()
    : DeviceLink (std::make_shared<JuceMidiPorts>())
{
}

DeviceLink::DeviceLink (std::shared_ptr<MidiPorts> portLayer)
    : ports (std::move (portLayer)), replies (replyBudgetBytes)
{
    jassert (ports != nullptr);
}

DeviceLink::~DeviceLink()
{
    close();
}

double DeviceLink::currentTimeMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool DeviceLink::open (const juce::MidiDeviceInfo& port)
{
    close();
    {
        const juce::ScopedLock sl (lock);
        output = ports->openOutput (port.identifier);
        // On failure the link stays as close left it: no timer runs and enqueue drops what it is
        // given.
        if (output == nullptr)
            return false;
        deviceName = port.name;
        startTimer (senderIntervalMs);
    }
    // A missing input does not fail the open: the link can then send but hears nothing back.
    openInputNamed (port.name);
    sendSysEx ({ protocol::cmdSession, protocol::sessionHello });
    return true;
}

void DeviceLink::openInputNamed (const juce::String& name)
{
    for (const auto& device : ports->getInputDevices())
    {
        if (device.name != name)
            continue;
        input = ports->openInput (device.identifier, this);
        // An input that cannot be opened is passed over, so another one of the same name still
        // gets its chance.
        if (input != nullptr)
        {
            input->start();
            return;
        }
    }
}

void DeviceLink::close()
{
    // Has to be queued while output exists, because enqueue drops messages once it is null.
    if (output != nullptr)
        sendSysEx ({ protocol::cmdSession, protocol::sessionBye });

    // Done without holding lock, since the incoming handlers take that lock themselves while they
    // collect styles.
    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }

    if (output == nullptr)
        return; // never connected: nothing to drain and no sender running

    drainOutQueue();
    // Must come before output.reset(), as the callback uses the port outside the lock. It also
    // stays outside the lock: stopTimer can wait for a running callback, which may itself be
    // waiting for lock.
    stopTimer();

    const juce::ScopedLock sl (lock);
    output.reset();
    // Whatever the drain left behind must not reach the device opened next.
    outQ.clear();
    deviceName.clear();
}

void DeviceLink::drainOutQueue()
{
    for (int i = 0; i < closeDrainWaits; ++i)
    {
        {
            const juce::ScopedLock sl (lock);
            // Empty means the timer has taken the last batch, not that it has been sent; stopTimer
            // in close waits for that batch.
            if (outQ.empty() || output == nullptr)
                return;
        }
        juce::Thread::sleep (1);
    }
}

void DeviceLink::enqueue (const juce::MidiMessage& m)
{
    const juce::ScopedLock sl (lock);
    if (output != nullptr && outQ.size() < outQueueCapacity)
        outQ.push_back (m);
}

void DeviceLink::hiResTimerCallback()
{
    std::vector<juce::MidiMessage> batch;
    {
        const juce::ScopedLock sl (lock);
        if (output == nullptr || outQ.empty())
            return;
        // Leaves outQ empty and frees the lock before sending, so a slow port does not hold up the
        // threads that enqueue.
        batch.swap (outQ);
    }

    for (const auto& message : batch)
    {
        OutputPort* port = nullptr;
        {
            const juce::ScopedLock sl (lock);
            port = output.get();
        }
        if (port == nullptr)
            return;

        // The port is destroyed only after this timer has stopped, so it stays valid outside the lock.
        const ActivityScope scope (senderActivity, message.isSysEx() ? "sendMessageNow(SysEx)" : "sendMessageNow");
        port->sendMessageNow (message);
    }
}

void DeviceLink::sendController (int controller, int value)
{
    enqueue (juce::MidiMessage::controllerEvent (protocol::midiChannel, low7Bits (controller), low7Bits (value)));
}

void DeviceLink::sendChordPair (int typeController, int type, int rootController, int root)
{
    // The type is queued ahead of its root, and the queue keeps that order.
    sendController (typeController, type);
    sendController (rootController, root);
}

void DeviceLink::sendChordNow (int root, int type)
{
    sendChordPair (protocol::ccChordType, type, protocol::ccChordRoot, root);
    logEvent ('N', root);
}

void DeviceLink::sendChordNextBeat (int root, int type)
{
    sendChordPair (protocol::ccNextChordType, type, protocol::ccNextChordRoot, root);
    logEvent ('P', root);
}

void DeviceLink::sendChordReset()
{
    sendController (protocol::ccChordRoot, protocol::chordResetRoot);
}

void DeviceLink::sendPlay (bool on)
{
    sendController (protocol::ccPlay, on ? protocol::playStart : protocol::playStop);
}

void DeviceLink::sendTempo (int bpm)
{
    // Clamped before sendController can mask it, so a tempo above the range stays at the top
    // instead of wrapping round to a slow one. handleSysEx adds the same offset back.
    sendController (protocol::ccTempo, juce::jlimit (0, 127, bpm - protocol::tempoOffset));
}

void DeviceLink::sendSongStep (int direction)
{
    sendController (protocol::ccSongStep, direction < 0 ? protocol::songStepPrevious : protocol::songStepNext);
}

void DeviceLink::requestStyleList()
{
    {
        // Starts from nothing, so items of a list that was cut short do not turn up in the next
        // one. The input thread adds to the same vector, hence the lock.
        const juce::ScopedLock sl (lock);
        pendingStyles.clear();
        pendingStyleChars = 0;
    }
    sendSysEx ({ protocol::cmdStyleListRequest });
}

void DeviceLink::requestState()
{
    sendSysEx ({ protocol::cmdStateRequest });
}

void DeviceLink::sendStyleSelect (int id)
{
    // The id travels as two 7-bit halves, high half first: 300 goes out as 2 and 44. Bits above
    // the 14th are lost.
    sendSysEx ({ protocol::cmdStyleSelect, (std::uint8_t) low7Bits (id >> 7), (std::uint8_t) low7Bits (id) });
}

void DeviceLink::sendSection (int kind, int variation, std::uint8_t mode)
{
    sendSysEx ({ protocol::cmdSection, (std::uint8_t) low7Bits (kind), (std::uint8_t) low7Bits (variation), mode });
}

void DeviceLink::sendArmSection (int kind, int variation, std::uint8_t mode)
{
    sendSection (kind, variation, mode);
}

void DeviceLink::sendFillTarget (int fillVariation, int mainVariation)
{
    sendSysEx ({ protocol::cmdFillTarget, (std::uint8_t) low7Bits (fillVariation), (std::uint8_t) low7Bits (mainVariation) });
}

void DeviceLink::sendSysEx (const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> body;
    body.reserve (payload.size() + 1);
    body.push_back (protocol::manufacturerId);
    for (auto byte : payload)
        body.push_back ((std::uint8_t) low7Bits (byte)); // a byte with bit 7 set would end the frame on the wire
    // JUCE adds the 0xF0 and 0xF7 around the body, so a payload carries neither; a stray 0xF7 has
    // already become 0x77 here.
    enqueue (juce::MidiMessage::createSysExMessage (body.data(), (int) body.size()));
}

} // namespace plexa
