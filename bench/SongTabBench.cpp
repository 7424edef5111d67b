// Opening songs far beyond the device's limits in the whole window, and what the
// song tab's rebuild does to the device beat's road to its chord.

#include "bench/Benchmarks.h"

#include "bench/BeatToChord.h"
#include "bench/HeapPeak.h"

#include "app/views/DraftRows.h"
#include "app/views/PlexaComponent.h"
#include "device/VirtualMidiPorts.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace plexa::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    // A double count keeps the fraction, so a rebuild of a quarter of a millisecond is reported as
    // 0.25 and not as 0.
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double megabytes (std::size_t bytes)
{
    // Binary megabytes: a song of 20 million bytes is printed as 19.1 MB.
    return (double) bytes / (1024.0 * 1024.0);
}

// `sections` rows of `chordsPerRow` one-beat chords each.
juce::File writeSong (const juce::File& folder, int sections, int chordsPerRow)
{
    const char* chords[] = { "Am:1 ", "G:1 ", "F:1 ", "E7:1 " };
    juce::String row;
    // The four chords repeat and take 18 bytes a round, so 111000 chords make a row of about 500
    // kB, and 40 such rows 20 MB.
    for (int c = 0; c < chordsPerRow; ++c)
        row << chords[c % 4];

    juce::MemoryOutputStream text;
    text << "ZSNG1\nname=Uzun\ntempo=120\nmeter=4/4\n";
    const char* names[] = { "MainA", "MainB", "Fill1", "MainC" };
    for (int i = 0; i < sections; ++i)
        text << "[" << names[i % 4] << "] " << row << "\n";

    // The shape is the name, such as 10000x4.zsng, so songs of different shapes can share the
    // folder.
    auto file = folder.getChildFile (juce::String (sections) + "x" + juce::String (chordsPerRow) + ".zsng");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}

// The window as the program makes it, headless: open the song, draw the window,
// turn to the song tab and draw it, then close.
void benchmarkOpen (const juce::File& song, int sections)
{
    // Taken before the window exists: the peak printed at the end therefore counts building the
    // window too, though no time is printed for that.
    const auto startLive = heapLiveBytes();
    resetHeapPeak();

    auto component = std::make_unique<PlexaComponent> (std::make_shared<VirtualMidiPorts>());
    component->setSize (1440, 900);

    auto start = Clock::now();
    component->openZsng (song);
    const auto openMs = millisecondsSince (start);

    start = Clock::now();
    // Paints into an image before returning, which needs no window on a desktop and lets the clock
    // be read right after it.
    component->createComponentSnapshot (component->getLocalBounds());
    const auto paintMs = millisecondsSince (start);

    start = Clock::now();
    component->tabs.setCurrentTabIndex (2);
    component->draftViewport.setViewPosition (0, component->draftRows.getHeight() / 2);
    component->createComponentSnapshot (component->getLocalBounds());
    const auto songTabMs = millisecondsSince (start);

    start = Clock::now();
    // Destroying the window is the close being timed; the peak is read only afterwards, so it
    // covers this step as well.
    component.reset();
    const auto closeMs = millisecondsSince (start);

    std::printf ("song tab: open %d sections (%.1f MB file): open %.0f ms, first paint %.0f ms, song tab scrolled "
                 "to the middle and painted %.0f ms, close %.0f ms, peak heap %.0f MB\n",
                 sections, megabytes ((std::size_t) song.getSize()), openMs, paintMs, songTabMs, closeMs,
                 megabytes (heapPeakBytes() - startLive));
}

// The song tab's rows in a viewport the size of the window's, rebuilt over and over.
MessageThreadWork songTabRebuilding()
{
    return [] (ArrangementPlayer& player) -> std::function<void()>
    {
        // Shared pointers, because a std::function must be copyable; the returned closure keeps
        // both components alive between calls.
        auto viewport = std::make_shared<juce::Viewport>();
        auto rows = std::make_shared<DraftRows>();
        rows->arr = &player;
        viewport->setViewedComponent (rows.get(), false);
        viewport->setScrollBarsShown (true, false);
        viewport->setSize (1400, 700);
        // The width comes from the viewport, so its scroll bars and size have to be set first.
        rows->setSize (viewport->getMaximumVisibleWidth(), 40);
        // The first fill happens here, so the returned function measures rebuilding rows that
        // already exist.
        rows->rebuild();
        return [viewport, rows] { rows->rebuild(); };
    };
}

void benchmarkRebuild (int sections, int runs)
{
    DeviceLink link (std::make_shared<VirtualMidiPorts>());
    ArrangementPlayer player (&link);
    arrange (player, sections, 16);
    // Declared after the player, so it is destroyed first: the rows inside keep a plain pointer to
    // the player.
    const auto rebuild = songTabRebuilding() (player);

    std::vector<double> samples;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        rebuild();
        samples.push_back (millisecondsSince (start));
    }
    const auto what = "song tab: rebuild, " + std::to_string (sections) + " sections of 16 bars";
    printLatencies (what.c_str(), samples);
}
} // namespace

void runSongTabBenchmarks()
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();

    benchmarkOpen (writeSong (folder, 10000, 4), 10000);
    benchmarkOpen (writeSong (folder, 100000, 4), 100000);
    // 20 MB in 40 long rows.
    benchmarkOpen (writeSong (folder, 40, 111000), 40);
    // The folder has to be emptied here, since the TemporaryFile deletes only a file or an empty
    // folder when it goes out of scope.
    folder.deleteRecursively();

    benchmarkRebuild (40, 300);
    benchmarkRebuild (100000, 10);

    // At 3000 BPM a beat comes every 20 ms, so a rebuild longer than that spans several beats.
    std::printf ("song tab: device beat to chord pair, 40 sections of 16 bars, follow on, 3000 BPM\n");
    // An empty function stands for no work, which gives the baseline for the line after it.
    const auto idle = [] (ArrangementPlayer&) { return std::function<void()>(); };
    printLatencies ("    message thread idle", beatToChordLatencies (1500, idle));
    printLatencies ("    message thread rebuilding the song tab", beatToChordLatencies (1500, songTabRebuilding()));
}

} // namespace plexa::bench
