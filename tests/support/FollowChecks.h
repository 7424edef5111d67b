#pragma once

#include "notation/SongFile.h"
#include "tests/support/SimulatedDevice.h"

#include <mutex>
#include <string>
#include <vector>

namespace plexa::test
{

// One beat as the simulated device sent it.
struct DeviceBeat
{
    double sentMs;
    int bar;
    int beat; // from 1
    SectionId section;
};

// A chord as the device received it: at once, or for its next beat.
struct ChordMessage
{
    double timeMs;
    bool now;
    int root;
    int type;
};

// Records every beat the device sends, from its clock thread. Destroy the
// device (or stop its clock) before the recorder.
class DeviceBeatRecorder
{
public:
    void attach (SimulatedDevice& device);
    std::vector<DeviceBeat> beats();

private:
    std::mutex mutex;
    std::vector<DeviceBeat> recorded;
};

std::vector<ChordMessage> chordsReceived (const SimulatedDevice& device);

// Index of the beat interval a time falls in: -1 before the first beat.
int beatIntervalOf (const std::vector<DeviceBeat>& beats, double timeMs);

// Every check of a followed performance that can be made from the device's
// side of the wire, for an arrangement of one bar per section: the start chord
// before the first beat, a chord at once on the first beat of each section,
// each chord for the next beat ahead of that beat, and what sounded on every beat.
void verifyChordTiming (const std::vector<DeviceBeat>& beats, const std::vector<ChordMessage>& chords,
                        const std::vector<SectionRow>& rows, const std::string& run);

} // namespace plexa::test
