#include "tests/device/LinkTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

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
                connected.link.enqueue (juce::MidiMessage::controllerEvent (1, 20 + t, i % 128));
                if (i % 50 == 0)
                    juce::Thread::yield();
            }
        });
    for (int i = 0; i < 100; ++i)
        connected.link.sendChordNow (i % 12, 0); // the message thread meanwhile
    for (auto& sender : senders)
        sender.join();

    ASSERT_TRUE (connected.device.waitForReceived (atLeast (threads * perThread + 200), 20000));
    std::array<int, threads> next {};
    int chordTypes = 0;
    for (const auto& r : connected.device.received())
    {
        const int controller = r.message.getControllerNumber();
        if (controller >= 20 && controller < 20 + threads)
        {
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
    connected.link.close();

    int nextBeatRoots = 0;
    for (const auto& r : connected.device.received())
        nextBeatRoots += r.message.isController() && r.message.getControllerNumber() == 113 ? 1 : 0;
    EXPECT_EQ (nextBeatRoots, beats.load());
}
} // namespace
} // namespace plexa::test
