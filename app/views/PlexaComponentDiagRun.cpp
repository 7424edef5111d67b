#include "app/views/PlexaComponent.h"

#include "app/DiagRun.h"
#include "notation/files/CheckedWrite.h"

namespace plexa
{
namespace
{
constexpr int connectToSongMs = 1200;
constexpr int songToPlayMs = 400;
constexpr int dumpToQuitMs = 300;
// A delayed call takes an int of milliseconds: longer plays wait in steps.
constexpr juce::int64 longestWaitMs = 60 * 60 * 1000;

constexpr int exitWritten = 0;
constexpr int exitNotWritten = 1;

// The run's own product is its file: the program's exit code tells whether it was written.
void quitApplication (int exitCode)
{
    if (auto* app = juce::JUCEApplication::getInstance())
    {
        app->setApplicationReturnValue (exitCode);
        app->systemRequestedQuit();
    }
}

// Replaces the output file as a song is saved. A write that fails leaves
// whatever stood there as it was: the exit code says that this run wrote nothing.
bool writeDiagResult (const juce::File& out, const juce::String& text)
{
    return writeFileChecked (out, text);
}
} // namespace

void PlexaComponent::runDiag (const juce::File& song, const juce::File& out, int seconds)
{
    hangWatch.reportFile = out.getSiblingFile ("hang_report.txt");

    const int portIndex = chooseDiagPort (ports);
    if (portIndex < 0)
    {
        quitApplication (writeDiagResult (out, diagNoPortText()) ? exitWritten : exitNotWritten);
        return;
    }

    portBox.setSelectedId (portIndex + 1, juce::dontSendNotification);
    // A port that cannot be opened leaves its failure in the log, and so in the dump.
    connect();

    juce::Timer::callAfterDelay (connectToSongMs, [safeThis = SafePointer<PlexaComponent> (this), song, out, seconds]
    {
        if (auto* c = safeThis.getComponent())
            c->diagStartPlaying (song, out, seconds);
    });
}

void PlexaComponent::diagStartPlaying (const juce::File& song, const juce::File& out, int seconds)
{
    openZsng (song);
    followToggle.setToggleState (true, juce::dontSendNotification);
    {
        // The MIDI input thread reads the follow flag on every device beat.
        const juce::ScopedLock sl (arr.lock);
        arr.follow = true;
        arr.resetFollow();
    }
    // The dump shows only what happens from here on.
    link.clearLog();

    juce::Timer::callAfterDelay (songToPlayMs, [safeThis = SafePointer<PlexaComponent> (this), out, seconds]
    {
        if (auto* c = safeThis.getComponent())
            c->diagPlay (out, seconds);
    });
}

void PlexaComponent::diagPlay (const juce::File& out, int seconds)
{
    arr.setPlaying (true);
    refreshTransport();
    diagWaitThenStop (out, diagPlayTimeMs (seconds));
}

void PlexaComponent::diagWaitThenStop (const juce::File& out, juce::int64 remainingMs)
{
    const auto waitMs = juce::jlimit ((juce::int64) 0, longestWaitMs, remainingMs);
    juce::Timer::callAfterDelay ((int) waitMs, [safeThis = SafePointer<PlexaComponent> (this), out, rest = remainingMs - waitMs]
    {
        if (auto* c = safeThis.getComponent())
        {
            if (rest > 0)
                c->diagWaitThenStop (out, rest);
            else
                c->diagStopAndDump (out);
        }
    });
}

void PlexaComponent::diagStopAndDump (const juce::File& out)
{
    arr.setPlaying (false);
    refreshTransport();

    int tempo = 0;
    {
        const juce::ScopedLock sl (arr.lock);
        tempo = arr.tempo;
    }
    std::deque<juce::String> lines;
    {
        const juce::ScopedLock sl (logLinesLock);
        lines = logLines;
    }

    const bool written = writeDiagResult (out, diagDumpText (tempo, lines, link.dumpLog()));

    juce::Timer::callAfterDelay (dumpToQuitMs, [safeThis = SafePointer<PlexaComponent> (this), written]
    {
        if (safeThis != nullptr)
            quitApplication (written ? exitWritten : exitNotWritten);
    });
}

} // namespace plexa
