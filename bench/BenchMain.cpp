#include "bench/Benchmarks.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>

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
        return samplesMs[std::min (samplesMs.size() - 1, (std::size_t) (fraction * (double) samplesMs.size()))];
    };
    std::printf ("%s (%zu samples): p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                 what, samplesMs.size(), at (0.50), at (0.99), samplesMs.back());
}
} // namespace plexa::bench

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    plexa::bench::runLinkBenchmarks();
    plexa::bench::runPlayerBenchmarks();
    return 0;
}
