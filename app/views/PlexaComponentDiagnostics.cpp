#include "app/views/PlexaComponent.h"

#include "device/Protocol.h"

#include <optional>

namespace plexa
{
namespace
{
// The watchdog calls the state text while the message thread may be stuck in a
// paint that holds the player's lock. Each lock is waited for at most this long,
// so all four together stay well below the watchdog's 1500 ms stop at exit.
constexpr double lockWaitMs = 200.0;
constexpr int timingTailLines = 25;

// Takes a lock if it comes free within the wait; releases it on leaving scope.
class BoundedLock
{
public:
    explicit BoundedLock (const juce::CriticalSection& section) : lock (section)
    {
        const double deadline = juce::Time::getMillisecondCounterHiRes() + lockWaitMs;
        while (! (held = lock.tryEnter()) && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);
    }

    ~BoundedLock()
    {
        if (held)
            lock.exit();
    }

    bool isHeld() const { return held; }

    BoundedLock (const BoundedLock&) = delete;
    BoundedLock& operator= (const BoundedLock&) = delete;

private:
    const juce::CriticalSection& lock;
    bool held = false;
};

juce::String flag (bool on)
{
    return on ? "1" : "0";
}
} // namespace

juce::String PlexaComponent::diagnosticsText()
{
    // The locks are taken one after the other and only to copy; a line whose lock
    // stays busy is left out rather than holding up the report.
    juce::String text;

    {
        int queued = 0;
        bool open = false;
        bool read = false;
        {
            const BoundedLock held (link.lock);
            if ((read = held.isHeld()))
            {
                queued = (int) link.outQ.size();
                open = link.output != nullptr;
            }
        }
        if (read)
            text << "kuyruk(outQ)=" << queued << "  bagli=" << flag (open) << "\n";
    }

    {
        struct PlayerCopy
        {
            bool playing, follow;
            int arrIdx, followPos, sections, activeKind, activeVariation, syncBar, syncBeat;
        };
        std::optional<PlayerCopy> player;
        {
            const BoundedLock held (arr.lock);
            if (held.isHeld())
                player = PlayerCopy { arr.playing, arr.follow, arr.arrIdx, arr.followPos, (int) arr.sections.size(),
                                      arr.activeKind, arr.activeVariation, arr.syncBar, arr.syncBeat };
        }
        if (player)
            text << "arr: playing=" << flag (player->playing) << " follow=" << flag (player->follow)
                 << " arrIdx=" << player->arrIdx << " followPos=" << player->followPos
                 << " bolum=" << player->sections << " active=" << player->activeKind << "/" << player->activeVariation
                 << " syncBar=" << player->syncBar << " syncBeat=" << player->syncBeat << "\n";
    }

    {
        std::optional<std::deque<juce::String>> lines;
        {
            const BoundedLock held (logLinesLock);
            if (held.isHeld())
                lines = logLines;
        }
        if (lines)
        {
            text << "son gunluk:\n";
            for (const auto& line : *lines)
                text << "  " << line << "\n";
        }
    }

    {
        std::optional<juce::String> timing;
        {
            // dumpLog takes the same lock again on this thread, which the re-entrant lock allows.
            const BoundedLock held (link.logLock);
            if (held.isHeld())
                timing = link.dumpLog();
        }
        if (timing)
        {
            juce::StringArray lines;
            lines.addTokens (*timing, "\n", {});
            if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
                lines.remove (lines.size() - 1);

            text << "\ntani (son " << timingTailLines << "):\n";
            for (int i = juce::jmax (0, lines.size() - timingTailLines); i < lines.size(); ++i)
                text << "  " << lines[i] << "\n";
        }
    }

    return text;
}

void PlexaComponent::wireLogPage()
{
    logClearButton.onClick = [this]
    {
        logEditor.clear();
        link.clearLog();
    };
    timingDumpButton.onClick = [this] { appendToLogView ("---- TANI ----\n" + link.dumpLog() + "---- /TANI ----\n"); };
    sdDiagButton.onClick = [this]
    {
        appendToLogView ("---- SD TANI ----\n");
        link.sendSysEx ({ protocol::cmdSdListRequest });
    };
    link.onSdText = [this] (const juce::String& line) { sdTextReceived (line); };
}

void PlexaComponent::sdTextReceived (const juce::String& line)
{
    // An empty line is the end of the listing, whether it came as 0E or as an empty 0D.
    appendToLogView (line.isEmpty() ? juce::String ("---- /SD TANI ----\n") : "  " + line + "\n");
}

void PlexaComponent::appendToLogView (const juce::String& text)
{
    logEditor.moveCaretToEnd();
    logEditor.insertTextAtCaret (text);
}

} // namespace plexa
