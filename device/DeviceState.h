#pragma once

namespace plexa
{

// The device's state report.
struct DeviceState
{
    bool playing = false;
    int sectionKind = 0;      // SectionKind, as received
    int sectionVariation = 0; // from 0, as received
    int tempo = 0;            // BPM
    int chordRoot = 0;        // 0-11; above 11 the device has no chord
    int chordType = 0;
    int meterNumerator = 0;   // 0 when the report carries no meter
    int meterDenominator = 0; // 0 when the report carries no meter
};

} // namespace plexa
