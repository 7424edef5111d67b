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
        return samplesMs[std::min (samplesMs.size() - 1, (std::size_t) (fraction * (double) samplesMs.size()))];
    };
    std::printf ("%s (%zu samples): p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                 what, samplesMs.size(), at (0.50), at (0.99), samplesMs.back());
}
} // namespace plexa::bench

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // "notation" alone runs only the parser figures, which take seconds.
    const bool notationOnly = argc > 1 && std::string (argv[1]) == "notation";
    plexa::bench::runNotationBenchmarks();
    if (notationOnly)
        return 0;
    plexa::bench::runLinkBenchmarks();
    plexa::bench::runPlayerBenchmarks();
    return 0;
}
