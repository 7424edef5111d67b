/*
 * Drives a DeviceLink from several threads at once and checks what must hold whatever the timing:
 * order per sender, one answer per beat, silence after close, a log in time order, and no link
 * lock held around outside code. Outgoing messages pass through the link's queue to a sender
 * thread; device messages come back on an input thread or, as replies, through the message loop,
 * which runs only while a test pumps it. Shared results are atomics or sit behind a mutex.
 */
#include "tests/device/LinkTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace plexa::test
{
namespace
{
TEST (LinkConcurrency, SendersOnManyThreadsKeepEachThreadsOrder)
{
    ConnectedLink connected;
    ASSERT_TRUE (connected.waitForHello());
    constexpr int threads = 4;
    constexpr int perThread = 500;

    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&connected, t]
        {
            for (int i = 0; i < perThread; ++i)
            {
                // The controller number names the sending thread and the value is a running count,
                // so each thread's order can be checked on its own, however the threads
                // interleave.
                connected.link.enqueue (juce::MidiMessage::controllerEvent (1, 20 + t, i % 128));
                if (i % 50 == 0)
                    juce::Thread::yield();
            }
        });
    for (int i = 0; i < 100; ++i)
        connected.link.sendChordNow (i % 12, 0); // the message thread meanwhile
    for (auto& sender : senders)
        sender.join();

    // The threads send 4 * 500 = 2000 messages and each chord adds two, controllers 115 and 114,
    // which makes 2200. That fits in the queue's 4096 places even if the sender thread lags.
    ASSERT_TRUE (connected.device.waitForReceived (atLeast (threads * perThread + 200), 20000));
    std::array<int, threads> next {};
    int chordTypes = 0;
    for (const auto& r : connected.device.received())
    {
        const int controller = r.message.getControllerNumber();
        if (controller >= 20 && controller < 20 + threads)
        {
            // Counts this thread's messages so far, which is also the number the next one carries
            // modulo 128: the 131st has i = 130 and value 2. A swap breaks the value check; the
            // count of 500 below catches a loss that the wrap would hide.
            auto& expected = next[(std::size_t) (controller - 20)];
            EXPECT_EQ (r.message.getControllerValue(), expected % 128);
            ++expected;
        }
        chordTypes += controller == 115 ? 1 : 0;
    }
    for (int count : next)
        EXPECT_EQ (count, perThread);
    EXPECT_EQ (chordTypes, 100);
}

TEST (LinkConcurrency, BeatsAnsweredFromTheBeatCallbackWhileTheLogIsRead)
{
    std::atomic<int> beats { 0 };
    ConnectedLink connected;
    connected.link.onBeat = [&] (int beat)
    {
        ++beats;
        connected.link.sendChordNextBeat (beat % 12, 1);
    };
    ASSERT_TRUE (connected.waitForHello());

    std::atomic<bool> reading { true };
    std::thread reader ([&]
    {
        while (reading)
        {
            [[maybe_unused]] const auto text = connected.link.dumpLog();
            juce::Thread::sleep (1);
        }
    });

    connected.device.setTempo (1200); // 50 ms a beat
    connected.link.sendPlay (true);
    ASSERT_TRUE (pumpUntil ([&] { return beats.load() >= 20; }, 20000));
    connected.link.sendPlay (false);
    reading = false;
    reader.join();
    // Closing makes both totals final: it ends the callbacks and drains the queue, so answers
    // still waiting reach the wire before the 113 messages are counted.
    connected.link.close();

    int nextBeatRoots = 0;
    for (const auto& r : connected.device.received())
        nextBeatRoots += r.message.isController() && r.message.getControllerNumber() == 113 ? 1 : 0;
    EXPECT_EQ (nextBeatRoots, beats.load());
}
TEST (LinkConcurrency, ACallbackRacingACloseNeverReachesAClosedOrDestroyedLink)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    std::atomic<bool> flooding { true };
    std::thread flooder ([&]
    {
        for (int i = 0; flooding; ++i)
        {
            // The values cycle 1, 2, 3, 4, so neighbouring beats differ; equal ones in quick
            // succession would be dropped as duplicates.
            device.sendMessage (juce::MidiMessage::controllerEvent (1, 121, i % 4 + 1));
            // Beats call in straight from the input thread, replies through the message queue, so
            // both ways into a closed link are tried.
            if (i % 16 == 0)
                device.sendReply (0x0D, { 'x' });
        }
    });

    std::atomic<int> lateCalls { 0 }, beats { 0 };
    for (int round = 0; round < 20; ++round)
    {
        auto link = std::make_unique<DeviceLink> (ports);
        // Shared with the callbacks by copy, so a late call could still read the flag after this
        // round has ended.
        auto closed = std::make_shared<std::atomic<bool>> (false);
        link->onBeat = [&, closed] (int) { ++beats; if (*closed) ++lateCalls; };
        link->onSdText = [&, closed] (const juce::String&) { if (*closed) ++lateCalls; };
        ASSERT_TRUE (link->open (device.port()));
        juce::Thread::sleep (round % 5);
        link->close();
        *closed = true; // from here on neither the input thread nor a queued reply may call in
        link.reset();
        // Replies queued before the close come up for delivery here, with their link already
        // destroyed.
        pumpFor (5);
    }
    flooding = false;
    flooder.join();

    // Without a single beat, the zero below would say nothing about the race.
    EXPECT_GT (beats.load(), 0);
    EXPECT_EQ (lateCalls.load(), 0);
}

TEST (LinkConcurrency, TheTimingLogStaysInTimeOrderWithWritersOnManyThreads)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    constexpr int threads = 4;
    constexpr int perThread = 1000; // all of them fit in the log
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        link.clearLog();
        std::atomic<bool> go { false };
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back ([&link, &go, t]
            {
                while (! go)
                    std::this_thread::yield();
                for (int i = 0; i < perThread; ++i)
                    link.logEvent ('B', t);
            });
        go = true;
        for (auto& writer : writers)
            writer.join();

        // An exact 4000 shows that no entry was lost or pushed out. The log is read without its
        // lock because the writers have been joined.
        ASSERT_EQ (link.timingLog.size(), (std::size_t) (threads * perThread));
        for (std::size_t i = 1; i < link.timingLog.size(); ++i)
            ASSERT_LE (link.timingLog[i - 1].timeMs, link.timingLog[i].timeMs) << "entry " << i;
        EXPECT_FALSE (link.dumpLog().contains ("-")) << "no negative time or interval";
    }
}

// Whether a thread other than the caller can take the lock. Retries for a while,
// since another thread may hold it briefly for its own work; a lock held by the
// caller never comes free while the caller waits here.
bool freeForOtherThreads (const juce::CriticalSection& cs)
{
    bool taken = false;
    // juce::CriticalSection is re-entrant: tryEnter on the caller's own thread would succeed even
    // while it holds the lock, so the attempt has to come from another thread.
    std::thread other ([&cs, &taken]
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 2000.0;
        while (! taken && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            if (cs.tryEnter())
            {
                cs.exit();
                taken = true;
            }
            else
            {
                juce::Thread::sleep (1);
            }
        }
    });
    other.join();
    return taken;
}

TEST (LinkConcurrency, NoCallbackAndNoSendRunsWhileTheLinkHoldsOneOfItsLocks)
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    auto probe = ports->addOutputOnly ("Probe");
    DeviceLink link (ports);

    std::mutex mutex;
    juce::StringArray held; // "what: lock" for every lock found taken
    std::atomic<int> sends { 0 };
    std::atomic<int> callbacks { 0 };
    // Runs on the sender thread and on the test's own thread, hence the mutex around the results.
    // If both locks stay held, one check lasts 2 * 2 s, so four sends take about 16 s and still
    // fit the 20 s wait, and the failure names the locks.
    const auto check = [&] (const juce::String& what)
    {
        juce::StringArray found;
        if (! freeForOtherThreads (link.lock))
            found.add (what + ": lock");
        if (! freeForOtherThreads (link.logLock))
            found.add (what + ": logLock");
        const std::lock_guard<std::mutex> guard (mutex);
        held.addArray (found);
    };

    probe->setReceiver ([&] (const juce::MidiMessage&) { check ("sendMessageNow"); ++sends; });
    link.onBar = [&] (int) { check ("onBar"); ++callbacks; };
    link.onBeat = [&] (int) { check ("onBeat"); ++callbacks; };
    link.onSection = [&] (int) { check ("onSection"); ++callbacks; };
    link.onPedal = [&] (int) { check ("onPedal"); ++callbacks; };
    link.onStyleList = [&] (const std::vector<StyleItem>&) { check ("onStyleList"); ++callbacks; };
    link.onState = [&] (const DeviceState&) { check ("onState"); ++callbacks; };
    link.onSdText = [&] (const juce::String&) { check ("onSdText"); ++callbacks; };

    ASSERT_TRUE (link.open (probe->getOutputInfo()));
    link.sendChordNow (1, 0);
    link.requestStyleList();
    ASSERT_TRUE (pumpUntil ([&] { return sends.load() == 4; }, 20000)); // hello, 115, 114, 01

    // The probe has no input, so these go to the handler directly. Nine messages give eight
    // callbacks: style item 02 is only stored until 03 delivers the list, while 0E calls onSdText
    // just as 0D does.
    const Bytes incoming[] = { { 0xB0, 120, 0 }, { 0xB0, 121, 1 }, { 0xB0, 122, 8 }, { 0xB0, 123, 2 },
                               { 0xF0, 0x7D, 0x02, 0x00, 0x01, 'A', 0xF7 }, { 0xF0, 0x7D, 0x03, 0xF7 },
                               { 0xF0, 0x7D, 0x06, 1, 1, 0, 80, 0, 0, 0xF7 },
                               { 0xF0, 0x7D, 0x0D, 'x', 0xF7 }, { 0xF0, 0x7D, 0x0E, 0xF7 } };
    for (const auto& bytes : incoming)
        link.handleIncomingMidiMessage (nullptr, messageOf (bytes));
    ASSERT_TRUE (pumpUntil ([&] { return callbacks.load() == 8; }, 20000));

    link.close();
    probe->setReceiver (nullptr);
    EXPECT_EQ (sends.load(), 5); // and the bye
    const std::lock_guard<std::mutex> guard (mutex);
    EXPECT_EQ (held, juce::StringArray()) << held.joinIntoString (", ");
}
} // namespace
} // namespace plexa::test
