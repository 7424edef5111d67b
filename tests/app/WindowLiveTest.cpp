// The window playing live with the simulated device: the device's own clock
// drives the beat through the link, the player and the window's refreshes.

#include "tests/app/WindowTestSupport.h"

#include "notation/Chords.h"
#include "notation/Sections.h"
#include "tests/support/FollowChecks.h"

#include <map>
#include <random>
#include <set>

namespace plexa::test
{
namespace
{

// One bar of 4/4 per section, so the device (one bar per section) and the
// arrangement change sections together.
const std::vector<SectionRow> threeSections {
    { "MainA", "C:2 G:2", false },
    { "MainB", "Am:2 F:2", false },
    { "MainC", "D:2 E:2", false },
};

// The arrangement index of a device section in threeSections, -1 for another.
int indexOf (SectionId section)
{
    if (section.kind != SectionKind::Main || section.variation < 0 || section.variation > 2)
        return -1;
    return section.variation;
}

class LiveWindow : public WindowWithDevice
{
protected:
    void TearDown() override
    {
        if (device != nullptr)
            device->onBeatSent = nullptr;
        WindowWithDevice::TearDown();
    }

    PlexaComponent& connectedAt (int bpm)
    {
        auto& c = makeWithDevice();
        device->setTempo (bpm);
        device->setMeter (4, 4);
        device->setSectionBars (1);
        device->setStyles ({ { 1, "Pop" } });
        recorder.attach (*device);
        connectToDevice (c);
        EXPECT_TRUE (pumpUntil ([&c] { return ! c.styles.empty() && logTexts (c).joinIntoString ("|").contains ("Durum: "); }));
        {
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.sections = threeSections;
        }
        click (c.followToggle);
        c.refreshTimeline();
        return c;
    }

    int sectionStarts()
    {
        const auto beats = recorder.beats();
        int starts = 0;
        for (size_t k = 0; k < beats.size(); ++k)
            if (k == 0 || beats[k].section != beats[k - 1].section)
                ++starts;
        return starts;
    }

    DeviceBeatRecorder recorder;
};

using WindowEndToEnd = LiveWindow;

//==============================================================================
TEST_F (WindowEndToEnd, TheWindowFollowsTheDeviceThroughTwoPassesAndEveryChordComesInTime)
{
    auto& c = connectedAt (120);
    c.timeline.cursor = { 0, 0 };
    click (c.playButton);
    EXPECT_TRUE (logTexts (c).contains (utf8 ("Başlangıç: [MainA]")));

    // Whenever the last device beat is a while old and the next is not due, the
    // window shows that beat: bar, dot, lit section button and playing cell.
    const double beatMs = 500.0;
    int checked = 0;
    const auto settledMatches = [&]
    {
        const auto beats = recorder.beats();
        if (beats.empty())
            return;
        const auto& last = beats.back();
        const double age = juce::Time::getMillisecondCounterHiRes() - last.sentMs;
        if (age < 150.0 || age > beatMs - 100.0)
            return;

        SCOPED_TRACE ("device bar " + juce::String (last.bar) + " beat " + juce::String (last.beat));
        const int section = indexOf (last.section);
        ASSERT_GE (section, 0);
        EXPECT_EQ (c.barLabel.getText(), juce::String (last.bar + 1));
        EXPECT_EQ (c.beatDots.current, last.beat - 1);
        // One button is lit: the device's section, or the next one once the player has armed it there.
        std::vector<int> lit;
        for (size_t i = 0; i < c.sectionButtons.size(); ++i)
            if (c.sectionButtons[i]->getToggleState())
                lit.push_back ((int) i);
        ASSERT_EQ (lit.size(), 1u);
        EXPECT_TRUE (lit[0] == 3 + section || lit[0] == 3 + (section + 1) % 3) << sectionButtonTable[(size_t) lit[0]].caption;

        const juce::ScopedLock sl (c.arr.lock);
        for (int s = 0; s < 3; ++s)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ (c.arr.isPlayingBeat (s, b), s == section && b == last.beat - 1) << s << ":" << b;
        EXPECT_TRUE (c.arr.isPlayingBar (section, 0));
        ++checked;
    };

    // Two passes of the three sections.
    EXPECT_TRUE (pumpUntil ([&] {
        settledMatches();
        return sectionStarts() > 6 || ::testing::Test::HasFatalFailure();
    }, 60000));
    // One beat more, so the chord for the last section's first beat has had the time to arrive.
    const auto beatsSeen = recorder.beats().size();
    EXPECT_TRUE (pumpUntil ([&] { return recorder.beats().size() > beatsSeen; }, 5000));
    click (c.stopButton);
    ASSERT_TRUE (device->waitForReceived ([] (const auto& received) {
        return ! received.empty() && received.back().message.isController()
               && received.back().message.getControllerNumber() == 116;
    }));
    EXPECT_GT (checked, 6);
    EXPECT_EQ (c.syncLabel.getText(), "senkron aktif");

    verifyChordTiming (recorder.beats(), chordsReceived (*device), threeSections, "window at 120 BPM");
}

//==============================================================================
// Each section's chords come from a palette of its own, so any chord the device
// receives says which section it was taken from.
const std::vector<std::vector<const char*>> palettes { { "C", "G", "Em", "F" },
                                                       { "Am", "Dm", "E7", "Bb" },
                                                       { "D", "A", "Bm", "F#" } };

int paletteOf (int root, int type)
{
    const auto name = chordName (root, type);
    for (size_t s = 0; s < palettes.size(); ++s)
        for (const auto* chord : palettes[s])
        {
            ParsedChord parsed;
            if (parseChord (chord, parsed) && chordName (parsed.root, parsed.type) == name)
                return (int) s;
        }
    return -1;
}

// Sends a press, a drag and a release over the timeline's cells, as a mouse does.
void dragOverCells (TimelineView& timeline, int section, int fromBeat, int toBeat)
{
    const auto& row = timeline.rows[(size_t) section];
    const auto from = timeline.cellBounds (row, fromBeat).getCentre().toFloat();
    const auto to = timeline.cellBounds (row, toBeat).getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> at, bool down)
    {
        return juce::MouseEvent (source, at, down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &timeline, &timeline, now, from, now, 1, fromBeat != toBeat);
    };
    timeline.mouseDown (event (from, true));
    if (fromBeat != toBeat)
        timeline.mouseDrag (event (to, true));
    timeline.mouseUp (event (to, false));
}

// Random edits on the message thread while the device plays at 240 BPM: chords
// from the section's own palette at random cells, Ctrl+X / Ctrl+V / Delete on
// the timeline, the alignment slider and, when asked, the two toggles. Cuts and
// deletes leave each bar's first beat alone and pastes stay inside the bar, so
// every section stays one bar long, as long as the device's sections.
class RandomSession
{
public:
    RandomSession (PlexaComponent& component, bool withToggles) : c (component), toggles (withToggles) {}

    int run (int milliseconds)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        int actions = 0;
        while (juce::Time::getMillisecondCounter() < until && ! ::testing::Test::HasFatalFailure())
        {
            step();
            ++actions;
            pumpFor (pick (30));
        }
        return actions;
    }

private:
    int pick (int n) { return (int) (random() % (unsigned) n); }
    void key (int code, int modifiers) { c.timeline.keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0)); }

    void step()
    {
        const int section = pick (3);
        switch (pick (toggles ? 7 : 5))
        {
            case 0: // a chord of the section's own palette at a random cell
            {
                ParsedChord chord;
                ASSERT_TRUE (parseChord (palettes[(size_t) section][(size_t) pick (4)], chord));
                c.arr.placeChord (section, pick (4), chord.root, chord.type);
                c.refreshTimeline();
                break;
            }
            case 1: // cut a range
            {
                const int from = 1 + pick (3);
                dragOverCells (c.timeline, section, from, from + pick (4 - from));
                key ('x', juce::ModifierKeys::ctrlModifier);
                clipSection = section;
                break;
            }
            case 2: // paste the last cut into its own section where it fits inside the bar
            {
                int length = 0;
                {
                    const juce::ScopedLock sl (c.arr.lock);
                    length = c.arr.clipboard.valid ? c.arr.clipboard.beats : 0;
                }
                if (clipSection < 0 || length < 1 || length > 4)
                    break;
                const int at = length == 4 ? 0 : 1 + pick (4 - length);
                dragOverCells (c.timeline, clipSection, at, at);
                key ('v', juce::ModifierKeys::ctrlModifier);
                break;
            }
            case 3:
            {
                const int at = 1 + pick (3);
                dragOverCells (c.timeline, section, at, at);
                key (juce::KeyPress::deleteKey, 0);
                break;
            }
            case 4:
                c.alignSlider.setValue (pick (5) - 2, juce::sendNotificationSync);
                break;
            default:
                // Off and on again at once, so that the follow runs most of the time.
                for (int twice = 0; twice < 2; ++twice)
                    click (pick (2) == 0 ? static_cast<juce::Button&> (c.pedalToggle) : c.followToggle);
                if (! c.followToggle.getToggleState())
                    click (c.followToggle);
                if (c.pedalToggle.getToggleState())
                    click (c.pedalToggle);
                break;
        }
    }

    PlexaComponent& c;
    const bool toggles;
    std::mt19937 random { 20261226 };
    int clipSection = -1;
};

class EditedWhilePlaying : public LiveWindow
{
protected:
    PlexaComponent& playing()
    {
        auto& c = connectedAt (240);
        {
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.sections = { { "MainA", "C:2 G:2", false }, { "MainB", "Am:2 Dm:2", false }, { "MainC", "D:2 A:2", false } };
        }
        c.refreshTimeline();
        c.tabs.setCurrentTabIndex (1);
        click (c.playButton);
        return c;
    }

    void stop (PlexaComponent& c)
    {
        click (c.stopButton);
        ASSERT_TRUE (device->waitForReceived ([] (const auto& received) {
            return ! received.empty() && received.back().message.isController()
                   && received.back().message.getControllerNumber() == 116;
        }));
    }
};

using WindowConcurrency = EditedWhilePlaying;

TEST_F (WindowConcurrency, TogglesAlignmentAndTimelineEditsWhileTheDevicePlaysAt240Bpm)
{
    auto& c = playing();
    RandomSession session (c, true);
    EXPECT_GT (session.run (6000), 50);
    stop (c);
    EXPECT_GT (recorder.beats().size(), 12u);
    EXPECT_FALSE (chordsReceived (*device).empty());
}

TEST_F (WindowConcurrency, TheSongTabIsRebuiltScrolledAndTypedInWhileTheDevicePlays)
{
    auto& c = playing();
    c.tabs.setCurrentTabIndex (2);
    const char* texts[] = { "C:2 G:2", "Am:1 Dm:3", "D:3 A:1" };
    const auto until = juce::Time::getMillisecondCounterHiRes() + 3000.0;
    int steps = 0;
    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        c.refreshDraft();
        const auto row = (size_t) (steps % 3);
        ASSERT_EQ (c.draftRows.rows.size(), 3u);
        c.draftRows.rows[row].chords->setText (texts[(steps / 3) % 3], false);
        c.draftRows.chordsEdited (row);
        c.draftViewport.setViewPosition (0, steps % 2);
        pumpFor (3);
        ++steps;
    }
    stop (c);
    EXPECT_GT (steps, 50);
    EXPECT_GT (recorder.beats().size(), 12u);
    EXPECT_FALSE (chordsReceived (*device).empty());
}

TEST_F (WindowConcurrency, NoChordIsSentForABeatOutsideItsSectionWhileEditingAligningAndToggling)
{
    auto& c = playing();
    RandomSession session (c, true);
    EXPECT_GT (session.run (6000), 50);
    stop (c);

    // A chord sent on a beat comes from the section that beat belongs to: the
    // chord in effect, or the one the alignment points at (later with a negative
    // offset, so on a section's last beat it is still that section's chord for
    // the next section's first beat). Only where the alignment reaches past
    // either end of the section does it come from the next one; never from another.
    const auto beats = recorder.beats();
    const auto chords = chordsReceived (*device);
    ASSERT_GT (beats.size(), 12u);
    int checkedChords = 0;
    for (const auto& chord : chords)
    {
        const int k = beatIntervalOf (beats, chord.timeMs);
        if (k < 0 || (size_t) k + 1 >= beats.size())
            continue;
        const int section = indexOf (beats[(size_t) k].section);
        ASSERT_GE (section, 0);
        const int next = (section + 1) % 3;
        const int from = paletteOf (chord.root, chord.type);
        EXPECT_TRUE (from == section || (from == next && ! chord.now))
            << chordName (chord.root, chord.type) << (chord.now ? " at once" : " for the next beat") << " sent on device beat "
            << k << " of section " << section;
        ++checkedChords;
    }
    EXPECT_GT (checkedChords, 4);
    const juce::ScopedLock sl (c.arr.lock);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (c.arr.analyseSection (i).lengthBeats, 4) << c.arr.sections[(size_t) i].chords;
}

} // namespace
} // namespace plexa::test
