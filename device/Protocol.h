#pragma once

#include <cstdint>

// The device's wire format: controller numbers and values in decimal, SysEx bytes in hex.
namespace plexa::protocol
{

// Controllers, system to device (always on channel 1).
inline constexpr int ccSongStep = 111;       // 1 next chord, 2 previous chord of the device's song
inline constexpr int ccNextChordType = 112;  // chord for the device's next beat: type first ...
inline constexpr int ccNextChordRoot = 113;  // ... then root
inline constexpr int ccChordRoot = 114;      // chord to take at once: root second ...
inline constexpr int ccChordType = 115;      // ... type first
inline constexpr int ccPlay = 116;
inline constexpr int ccTempo = 119;          // BPM minus tempoOffset

// Controllers, device to system (any channel).
inline constexpr int ccBar = 120;     // bar from 0
inline constexpr int ccBeat = 121;    // beat in the bar from 1
inline constexpr int ccSection = 122; // kind << 3 | variation
inline constexpr int ccPedal = 123;   // pedalBack, anything else forward

inline constexpr int midiChannel = 1;
inline constexpr int chordResetRoot = 127;
inline constexpr int playStart = 127;
inline constexpr int playStop = 0;
inline constexpr int songStepNext = 1;
inline constexpr int songStepPrevious = 2;
inline constexpr int pedalBack = 2;
inline constexpr int tempoOffset = 40;

// System Exclusive: F0, manufacturerId, command, data..., F7.
inline constexpr std::uint8_t manufacturerId = 0x7D; // reserved for non-commercial use

inline constexpr std::uint8_t cmdStyleListRequest = 0x01;
inline constexpr std::uint8_t cmdStyleItem = 0x02;    // hi lo name...
inline constexpr std::uint8_t cmdStyleListEnd = 0x03;
inline constexpr std::uint8_t cmdStyleSelect = 0x04;  // hi lo
inline constexpr std::uint8_t cmdStateRequest = 0x05;
inline constexpr std::uint8_t cmdStateReport = 0x06;  // playing kind variation tempo root type [numerator denominator]
inline constexpr std::uint8_t cmdSection = 0x07;      // kind variation mode
inline constexpr std::uint8_t cmdFillTarget = 0x08;   // fillVariation mainVariation
inline constexpr std::uint8_t cmdSdListRequest = 0x0C;
inline constexpr std::uint8_t cmdSdLine = 0x0D;       // text...
inline constexpr std::uint8_t cmdSdListEnd = 0x0E;
inline constexpr std::uint8_t cmdSession = 0x0F;      // sessionHello or sessionBye

inline constexpr std::uint8_t sessionBye = 0x00;
inline constexpr std::uint8_t sessionHello = 0x01;

// Switch modes of cmdSection.
inline constexpr std::uint8_t switchAtBarEnd = 0;
inline constexpr std::uint8_t switchAtOnce = 1;
inline constexpr std::uint8_t switchAtSectionEnd = 2;

// Shortest valid length of a reply, counting the bytes between F0 and F7.
inline constexpr int minSysExLength = 2;         // manufacturer and command
inline constexpr int minStyleItemLength = 4;
inline constexpr int minStateReportLength = 8;
inline constexpr int stateReportWithMeterLength = 10;

} // namespace plexa::protocol
