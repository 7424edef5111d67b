#include "bench/Benchmarks.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace plexa::bench
{
void printLatencies (const char* what, std::vector<double> samplesMs)
{
    if (samplesMs.empty())
    {
        std::printf ("%s: no samples\n", what);
        return;
    }
    std::sort (samplesMs.begin(), samplesMs.end());
    const auto at = [&samplesMs] (double fraction)
    {
        // The index is the fraction of the count rounded down, held to the last sample: four
        // samples give p50 index 2, and a single one gives index 0 for both percentiles.
        return samplesMs[std::min (samplesMs.size() - 1, (std::size_t) (fraction * (double) samplesMs.size()))];
    };
    std::printf ("%s (%zu samples): p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                 what, samplesMs.size(), at (0.50), at (0.99), samplesMs.back());
}
} // namespace plexa::bench

// With a name ("notation", "link", "player", "timeline", "songtab") only that group runs.
int main (int argc, char** argv)
{
    // Claiming to be a standalone application installs JUCE's quiet X error
    // handlers: without them the window benchmark dies on a bare X server.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String only = argc > 1 ? juce::String (argv[1]) : juce::String();
    if (only.isEmpty() || only == "notation")
        plexa::bench::runNotationBenchmarks();
    if (only.isEmpty() || only == "link")
        plexa::bench::runLinkBenchmarks();
    if (only.isEmpty() || only == "player")
        plexa::bench::runPlayerBenchmarks();
#if PLEXA_BENCH_TIMELINE
    if (only.isEmpty() || only == "timeline")
        plexa::bench::runTimelineBenchmarks();
    if (only.isEmpty() || only == "songtab")
        plexa::bench::runSongTabBenchmarks();
#endif
    return 0;
}
