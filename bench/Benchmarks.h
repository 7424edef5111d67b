#pragma once

#include <vector>

// Benchmarks run by hand (plexa_bench); each prints its own figures.
namespace plexa::bench
{
// Prints p50, p99 and max of the samples, in milliseconds.
void printLatencies (const char* what, std::vector<double> samplesMs);

void runLinkBenchmarks();
void runPlayerBenchmarks();
void runNotationBenchmarks();
void runTimelineBenchmarks();
void runSongTabBenchmarks();
} // namespace plexa::bench
