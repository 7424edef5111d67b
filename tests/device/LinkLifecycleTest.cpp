/*
 * Follows a DeviceLink through open, reconnect, failed open and close, and checks what the far end
 * receives. Opening takes an output by identifier, looks for an input of the same name and sends a
 * hello; closing queues a bye behind whatever is waiting, gives the queue a limited time to drain
 * and then releases the ports. Sending happens on the link's own thread, so tests wait for
 * messages or close the link before they count. StalledPort blocks that thread to make the queue's
 * limits visible.
 */
#include "tests/device/LinkTestSupport.h"

#include <gtest/gtest.h>

namespace plexa::test
{
namespace
{
TEST (LinkLifecycle, OpenConnectsOutputAndTheInputOfTheSameName)
{
    ConnectedLink connected;
    EXPECT_NE (connected.link.output, nullptr);
    EXPECT_NE (connected.link.input, nullptr);
    EXPECT_EQ (connected.link.deviceName, "Velkoran Arranger");
    EXPECT_TRUE (connected.device.portPair().isInputStarted());
    // The hello leaves on the sender thread, so it may not have arrived when open returns.
    ASSERT_TRUE (connected.device.waitForReceived (atLeast (1)));
    EXPECT_EQ (connected.device.helloCount(), 1);

    connected.link.close();
    EXPECT_EQ (connected.link.output, nullptr);
    EXPECT_EQ (connected.link.input, nullptr);
    EXPECT_TRUE (connected.link.deviceName.isEmpty());
    EXPECT_FALSE (connected.device.portPair().isOutputOpen());
    EXPECT_FALSE (connected.device.portPair().isInputOpen());
}

TEST (LinkLifecycle, ReconnectSaysByeOnTheOldPortBeforeHelloOnTheNew)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice first (*ports, "First");
    SimulatedDevice second (*ports, "Second");
    DeviceLink link (ports);

    ASSERT_TRUE (link.open (first.port()));
    link.sendPlay (true);
    ASSERT_TRUE (link.open (second.port()));
    ASSERT_TRUE (second.waitForReceived (atLeast (1)));

    const auto old = first.received();
    // Hello, play and bye: opening the second port closes the first one properly, and the queued
    // play still goes out on the old port ahead of the bye.
    ASSERT_EQ (old.size(), 3u);
    EXPECT_EQ (bytesOf (old.front().message), hello);
    EXPECT_EQ (bytesOf (old.back().message), bye);
    const auto fresh = second.received();
    EXPECT_EQ (bytesOf (fresh.front().message), hello);
    EXPECT_LE (old.back().timeMs, fresh.front().timeMs);
    EXPECT_FALSE (first.portPair().isInputOpen());
    EXPECT_TRUE (second.portPair().isInputStarted());
    EXPECT_EQ (link.deviceName, "Second");
}

TEST (LinkLifecycle, AnOutputThatCannotBeOpenedLeavesTheLinkClosedAfterSayingByeToThePrevious)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice working (*ports, "Working");
    SimulatedDevice busy (*ports, "Busy");
    busy.portPair().setOutputOpenFails (true);
    DeviceLink link (ports);

    ASSERT_TRUE (link.open (working.port()));
    EXPECT_FALSE (link.open (busy.port()));
    EXPECT_EQ (link.output, nullptr);
    EXPECT_EQ (link.input, nullptr);
    EXPECT_EQ (working.byeCount(), 1);
    EXPECT_FALSE (busy.portPair().isInputOpen()); // no input, no hello
    // Leaves time for a stray hello to show up before the port is found empty.
    juce::Thread::sleep (20);
    EXPECT_TRUE (busy.received().empty());
}

TEST (LinkLifecycle, ThePortsThemselvesAreAskedForByIdentifier)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    DeviceLink link (ports);
    // The name is right and only the identifier is wrong, so the failure shows that the name alone
    // does not select an output.
    EXPECT_FALSE (link.open ({ device.port().name, "no such identifier" }));
    EXPECT_EQ (link.getPorts().getOutputDevices().size(), 1);
}

TEST (LinkLifecycle, TheSecondInputOfTheSameNameIsTakenWhenTheFirstFails)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports, "Twin");
    // The device's own input comes first but refuses to open, and "twin" differs in case, which
    // leaves the added "Twin" as the one match that works.
    device.portPair().setInputOpenFails (true);
    auto other = ports->addInputOnly ("twin"); // names match case-sensitively
    auto twin = ports->addInputOnly ("Twin");
    DeviceLink link (ports);

    ASSERT_TRUE (link.open (device.port()));
    EXPECT_NE (link.input, nullptr);
    EXPECT_FALSE (other->isInputOpen());
    EXPECT_TRUE (twin->isInputStarted());
}

TEST (LinkLifecycle, WithoutAnInputOfTheSameNameTheLinkStillConnects)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    auto lonely = ports->addOutputOnly ("Lonely");
    std::atomic<int> received { 0 };
    lonely->setReceiver ([&received] (const juce::MidiMessage&) { ++received; });
    DeviceLink link (ports);

    ASSERT_TRUE (link.open (lonely->getOutputInfo()));
    EXPECT_EQ (link.input, nullptr);
    link.close();
    EXPECT_EQ (received.load(), 2); // hello and bye
    // The receiver refers to a local counter that is destroyed before the port, so it is taken off
    // first.
    lonely->setReceiver (nullptr);
}

TEST (LinkLifecycle, CloseWhileClosedQueuesNothingAndDoesNotWait)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    DeviceLink link (ports);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 20; ++i)
        link.close(); // a drain would take up to 200 ms each
    // Twenty full drains would take about 20 * 200 = 4000 ms, so a limit of 1000 ms tells them
    // apart from immediate returns even on a slow machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_TRUE (link.outQ.empty());

    ASSERT_TRUE (link.open (device.port()));
    link.close();
    link.close();
    EXPECT_EQ (device.byeCount(), 1);
}

TEST (LinkLifecycle, SendingWhileClosedIsDroppedButChordsAreStillLogged)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    link.sendChordNow (2, 0);
    link.sendChordNextBeat (4, 1);
    link.sendPlay (true);
    EXPECT_TRUE (link.outQ.empty());
    // Two entries from three calls: the chords are logged as 'N' and 'P' although nothing is sent,
    // while sendPlay leaves no entry.
    ASSERT_EQ (link.timingLog.size(), 2u);
    EXPECT_EQ (link.timingLog[0].code, 'N');
    EXPECT_EQ (link.timingLog[1].code, 'P');
}

TEST (LinkLifecycle, CloseDrainsTheQueueBeforeClosingThePort)
{
    ConnectedLink connected;
    ASSERT_TRUE (connected.waitForHello());
    for (int i = 0; i < 300; ++i)
        connected.link.sendTempo (40 + i % 100);
    connected.link.close();
    const auto wire = bytesOf (connected.device.received());
    // 300 tempo messages and the bye; the hello was already consumed by waitForHello. With the bye
    // last, nothing queued before the close was skipped or overtaken.
    ASSERT_EQ (wire.size(), 301u);
    EXPECT_EQ (wire.back(), bye);
}

// A port whose far end holds the sender inside its first send until released.
struct StalledPort
{
    StalledPort()
    {
        pair->setReceiver ([this] (const juce::MidiMessage& message)
        {
            {
                // The lock covers only the list and is let go before the wait below; otherwise
                // count() would block for as long as the port is stalled.
                const std::lock_guard<std::mutex> guard (mutex);
                received.push_back (bytesOf (message));
            }
            entered.signal();
            // The limit of 20 s keeps a failed test from hanging for good when nobody signals the
            // release.
            release.wait (20000);
        });
    }
    // The receiver captures `this`, and others may still share the port pair after this object is
    // gone.
    ~StalledPort() { pair->setReceiver (nullptr); }

    std::size_t count() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return received.size();
    }

    // Must stay ahead of `pair`, whose initialiser uses it.
    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    std::shared_ptr<VirtualPortPair> pair = ports->addOutputOnly ("Stalled");
    juce::WaitableEvent entered;
    // Manual reset: one signal leaves it open, so the stuck send and all later ones pass without
    // further signals.
    juce::WaitableEvent release { true };
    mutable std::mutex mutex;
    std::vector<Bytes> received;
};

TEST (LinkLifecycle, TheQueueHolds4096MessagesAndDropsTheNext)
{
    StalledPort port;
    DeviceLink link (port.ports);
    ASSERT_TRUE (link.open (port.pair->getOutputInfo()));
    ASSERT_TRUE (port.entered.wait (10000)); // the sender is stuck in the hello

    // Spreads i over two data bytes so that every message is distinct: i = 300 gives controller 1
    // + 2 = 3 and value 44. The loop sends 0 to 4096, one more than fits, so the message with
    // controller 33 and value 0 is the one dropped.
    const auto numbered = [] (int i) { return Bytes { 0xB0, (std::uint8_t) (1 + i / 128), (std::uint8_t) (i % 128) }; };
    for (int i = 0; i <= 4096; ++i)
        link.enqueue (messageOf (numbered (i)));
    {
        const juce::ScopedLock sl (link.lock);
        EXPECT_EQ (link.outQ.size(), 4096u);
    }

    port.release.signal();
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Waits for the hello and all 4096 messages before closing, because close gives the queue only
    // 200 ms and would discard what is left.
    while (port.count() < 4097 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    link.close();

    const std::lock_guard<std::mutex> guard (port.mutex);
    ASSERT_EQ (port.received.size(), 4098u); // hello, 4096, bye
    EXPECT_EQ (port.received.front(), hello);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (port.received[(std::size_t) i + 1], numbered (i)) << i;
    EXPECT_EQ (port.received.back(), bye);
}

TEST (LinkLifecycle, CloseGivesUpOnAQueueThatDoesNotDrain)
{
    StalledPort port;
    port.release.reset();
    DeviceLink link (port.ports);
    ASSERT_TRUE (link.open (port.pair->getOutputInfo()));
    ASSERT_TRUE (port.entered.wait (10000));
    link.sendPlay (true);

    // The sender is stuck, so the bye never leaves; close waits its 200 ms, then
    // stops the sender, which needs the stuck send released.
    std::thread releaser ([&port] { juce::Thread::sleep (400); port.release.signal(); });
    link.close();
    releaser.join();
    EXPECT_EQ (link.output, nullptr);
    EXPECT_TRUE (link.outQ.empty());
    // Only the hello got through; the play and the bye were discarded. The release comes at 400
    // ms, well after the 200 ms wait, since an earlier one would let both of them out and make the
    // count 3.
    EXPECT_EQ (port.count(), 1u);
}
} // namespace
} // namespace plexa::test

namespace plexa::test
{
namespace
{
TEST (LinkLifecycle, TheDefaultLinkUsesTheSystemsPortsAndFailsOnOneThatIsNotThere)
{
    DeviceLink link;
    const auto outputs = link.getPorts().getOutputDevices();
    // The identifier matches no port, so the result does not depend on the devices attached to the
    // machine, and no message is sent to any of them.
    EXPECT_FALSE (link.open ({ "Velkoran Arranger", "no-such-port-identifier" }));
    EXPECT_EQ (link.output, nullptr);
    EXPECT_EQ (link.input, nullptr);
    EXPECT_EQ (link.getPorts().getOutputDevices().size(), outputs.size());
}
} // namespace
} // namespace plexa::test
