// Cost of the player's work on the MIDI input thread: one followed beat, and one
// pedal step, against a link that is connected to an in-process port.

#include "bench/Benchmarks.h"

#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "notation/ChordRow.h"
#include "notation/Chords.h"
#include "player/ArrangementPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plexa::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

// Times each call of `call` alone, after `prepare` for the same index: the mean,
// and the slow tail that a beat must also survive.
template <typename Prepare, typename Call>
std::string timed (int count, Prepare&& prepare, Call&& call)
{
    std::vector<double> samples;
    samples.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        prepare (i);
        const auto start = Clock::now();
        call (i);
        samples.push_back (microsecondsSince (start));
    }
    std::sort (samples.begin(), samples.end());
    double sum = 0.0;
    for (auto s : samples)
        sum += s;

    char text[128];
    std::snprintf (text, sizeof (text), "mean %7.2f us  p99 %7.2f us  max %7.2f us", sum / count,
                   samples[std::min (samples.size() - 1, (size_t) (0.99 * (double) samples.size()))], samples.back());
    return text;
}

const auto nothing = [] (int) {};

// One chord per beat, never the same chord twice in a row, so every beat sends one.
juce::String rowOfBars (int bars)
{
    const int roots[] = { 0, 7, 9, 5, 2, 4 };
    const auto beats = bars * beatsPerBar();
    std::vector<Change> changes;
    for (int beat = 0; beat < beats; ++beat)
    {
        const auto root = roots[beat % 6];
        const auto type = beat % 3 == 0 ? 1 : 0;
        changes.push_back ({ beat, root, type, chordName (root, type) });
    }
    return formatRow (changes, beats);
}

struct Rig
{
    Rig()
    {
        pair = ports->addPortPair ("Bench device");
        pair->setReceiver ([] (const juce::MidiMessage&) {});
        link.open (pair->getOutputInfo());
    }

    ~Rig() { link.close(); }

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    std::shared_ptr<VirtualPortPair> pair;
    DeviceLink link { ports };
    ArrangementPlayer player { &link };
};

void benchmarkBeat (int bars)
{
    Rig rig;
    auto& player = rig.player;
    {
        const juce::ScopedLock sl (player.lock);
        player.sections = { { "MainA", rowOfBars (bars), false }, { "MainB", rowOfBars (bars), false } };
        player.follow = true;
        player.playing = true;
    }

    const auto beatsInBar = beatsPerBar();
    const auto sectionBeats = bars * beatsInBar;
    const auto beat = [&] (int i) { player.onSyncBeat (i % beatsInBar + 1); };
    const int beats = std::max (4000, 8 * sectionBeats);
    for (int i = 0; i < beats / 4; ++i) // warm up
        beat (i);

    std::printf ("player: onSyncBeat, follow on, %2d-bar sections, a chord per beat\n", bars);
    std::printf ("    every beat:                       %s\n", timed (beats, nothing, beat).c_str());

    // The beat after an edit of the followed section: the player's edits read the
    // row back themselves; a row written directly (the song tab) is read on the beat.
    const int edits = 500;
    const auto placeChords = [&] (int i) {
        player.placeChord (0, (i * 7) % sectionBeats, i % 12, 0);
        player.placeChord (1, (i * 7) % sectionBeats, i % 12, 0);
    };
    const auto writeRows = [&] (int i) {
        const juce::ScopedLock sl (player.lock);
        for (auto& section : player.sections)
            section.chords = i % 2 == 0 ? section.chords + " " : section.chords.trimEnd();
    };
    std::printf ("    beat after an edit:               %s\n", timed (edits, placeChords, beat).c_str());
    std::printf ("    beat after a row written as text: %s\n", timed (edits, writeRows, beat).c_str());
}

void benchmarkPedal()
{
    Rig rig;
    auto& player = rig.player;
    {
        const juce::ScopedLock sl (player.lock);
        for (int i = 0; i < 40; ++i)
            player.sections.push_back ({ i % 2 == 0 ? "MainA" : "MainB", rowOfBars (8), false });
        player.follow = true;
        player.pedalMode = true;
    }

    const int steps = 4000;
    for (int i = 0; i < steps / 4; ++i)
        player.pedalStep (+1);

    std::printf ("player: pedalStep, 40 sections of 8 bars, a chord per beat\n");
    std::printf ("    every step:                       %s\n",
                 timed (steps, nothing, [&] (int i) { player.pedalStep (i % 8 < 6 ? +1 : -1); }).c_str());
}
} // namespace

void runPlayerBenchmarks()
{
    for (int bars : { 1, 8, 64 })
        benchmarkBeat (bars);
    benchmarkPedal();
}

} // namespace plexa::bench
