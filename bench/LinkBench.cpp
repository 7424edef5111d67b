#include "bench/Benchmarks.h"

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "tests/support/SimulatedDevice.h"

#include <sys/resource.h>

#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace plexa::bench
{
namespace
{
using plexa::test::SimulatedDevice;

// Single controller messages, one at a time, each queued at a random moment of
// the sender's 1 ms period; measured until the device has it. The producer
// sleeps between messages, as the threads that send do: a spinning producer
// competes with the sender thread for the CPU and lengthens the tail.
void enqueueToPort()
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    SimulatedDevice device (*ports);
    DeviceLink link (ports);
    link.open (device.port());
    device.waitForReceived ([] (const auto& r) { return ! r.empty(); });

    std::mt19937 random (7);
    std::uniform_real_distribution<double> pause (0.0, 1.0);
    constexpr int count = 10000;
    std::vector<double> latencies;
    latencies.reserve (count);

    for (int i = 0; i < count; ++i)
    {
        device.clearReceived();
        std::this_thread::sleep_for (std::chrono::microseconds (1000 + (int) (pause (random) * 1000.0)));

        const double queuedMs = juce::Time::getMillisecondCounterHiRes();
        link.sendTempo (40 + i % 100);
        device.waitForReceived ([] (const auto& r) { return ! r.empty(); }, 1000);
        const auto received = device.received();
        if (! received.empty())
            latencies.push_back (received.front().timeMs - queuedMs);
    }
    printLatencies ("enqueue to port", latencies);
}

// The device plays; every beat is answered from the beat callback with a chord
// for the next beat, as the player does. Measured from the beat leaving the
// device to the second message of the chord pair reaching it.
void beatToChordPair()
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    std::mutex mutex;
    std::vector<double> beatSentMs;
    SimulatedDevice device (*ports);
    device.onBeatSent = [&] (int, int, double sentMs)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        beatSentMs.push_back (sentMs);
    };
    DeviceLink link (ports);
    int answered = 0;
    link.onBeat = [&] (int beat) { link.sendChordNextBeat (beat % 12, answered++ % 16); };
    link.open (device.port());
    device.waitForReceived ([] (const auto& r) { return ! r.empty(); });

    constexpr int beats = 2000;
    device.setTempo (3000); // a beat every 20 ms
    device.setMeter (4, 4);
    link.sendPlay (true);
    device.waitForReceived ([&] (const auto& r)
    {
        int roots = 0;
        for (const auto& message : r)
            roots += message.message.isController() && message.message.getControllerNumber() == 113 ? 1 : 0;
        return roots >= beats;
    }, 120000);
    link.sendPlay (false);
    link.close();

    std::vector<double> latencies;
    std::size_t beat = 0;
    const std::lock_guard<std::mutex> guard (mutex);
    for (const auto& r : device.received())
        if (r.message.isController() && r.message.getControllerNumber() == 113 && beat < beatSentMs.size())
            latencies.push_back (r.timeMs - beatSentMs[beat++]);
    printLatencies ("device beat to chord pair at the device", latencies);
}

double processCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
         + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// For comparison: what a bare 1 ms juce::HighResolutionTimer costs on this
// machine, and how late its ticks come (each tick is counted from the end of
// the previous wait, so a tick is at least 1 ms after the last).
class BareTimer : public juce::HighResolutionTimer
{
public:
    void hiResTimerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (last > 0.0 && gaps.size() < gaps.capacity())
            gaps.push_back (now - last);
        last = now;
    }

    double last = 0.0;
    std::vector<double> gaps;
};

double processCpuMs();

void bareTimerReference()
{
    BareTimer timer;
    timer.gaps.reserve (20000);
    const double cpuBefore = processCpuMs();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    timer.startTimer (1);
    juce::Thread::sleep (10000);
    timer.stopTimer();
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs = juce::Time::getMillisecondCounterHiRes() - wallBefore;
    printLatencies ("reference: gap between ticks of a bare 1 ms timer", timer.gaps);
    std::printf ("reference: bare 1 ms timer: %.2f ms CPU per second (%.2f %% of one core)\n",
                 cpuMs * 1000.0 / wallMs, cpuMs * 100.0 / wallMs);
}

// A connected link with nothing to send or receive: its sender ticks every
// millisecond and its input waits. The process's whole CPU time is counted.
void idleCost()
{
    auto ports = std::make_shared<VirtualMidiPorts>();
    auto pair = ports->addPortPair ("Idle");
    DeviceLink link (ports);
    link.open (pair->getOutputInfo());
    juce::Thread::sleep (200);

    constexpr int seconds = 10;
    const double cpuBefore = processCpuMs();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallMs = juce::Time::getMillisecondCounterHiRes() - wallBefore;
    link.close();
    std::printf ("idle connected link: %.2f ms CPU per second (%.2f %% of one core)\n",
                 cpuMs * 1000.0 / wallMs, cpuMs * 100.0 / wallMs);
}
} // namespace

void runLinkBenchmarks()
{
    std::printf ("== device link\n");
    enqueueToPort();
    beatToChordPair();
    idleCost();
    bareTimerReference();
}
} // namespace plexa::bench
