/*
 * Ties the transport row, section buttons and chord panel to the player and the device, and shows
 * the player's state on them. Clicks change the player under its lock or send to the device, then
 * a refresh method reads the state back, so the widgets show what the player holds rather than
 * what was clicked. Changes that arise elsewhere come in through handleAsyncUpdate, which copies
 * the state and updates the display from it.
 */
#include "app/views/PlexaComponent.h"

#include "notation/Chords.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
// A pitch of 30 leaves a gap of 8 between dots 22 wide; four dots span 3 * 30 + 22 = 112.
constexpr float dotSize = 22.0f;
constexpr float dotPitch = 30.0f;
constexpr int dotCount = 4;

juce::String alignmentLogText (int offset)
{
    // Only the plus sign is added by hand, as a negative number brings its own: 2 gives "+2", -2
    // gives "-2" and 0 has no sign.
    return "Hizalama: " + juce::String (offset > 0 ? "+" : "") + juce::String (offset) + juce::String::fromUTF8 (" vuruş");
}
} // namespace

void PlexaComponent::BeatDots::paint (juce::Graphics& g)
{
    const float top = ((float) getHeight() - dotSize) * 0.5f;
    for (int i = 0; i < dotCount; ++i)
    {
        const juce::Rectangle<float> dot (dotPitch * (float) i, top, dotSize, dotSize);
        // A current of -1, set when playing stops, matches no dot and leaves them all unlit.
        if (i == current)
        {
            g.setColour (i == 0 ? palette::red : palette::green);
            g.fillEllipse (dot);
            continue;
        }
        g.setColour (palette::bg);
        g.fillEllipse (dot);
        g.setColour (palette::border);
        g.drawEllipse (dot, 1.0f);
    }
}

//==============================================================================
void PlexaComponent::wireTransportRow()
{
    playButton.onClick = [this] { startPlaying(); };
    stopButton.onClick = [this]
    {
        arr.setPlaying (false);
        refreshTransport();
    };
    tempoSlider.onValueChange = [this] { tempoChanged(); };
    followToggle.onClick = [this] { followToggled(); };
    pedalToggle.onClick = [this] { pedalToggled(); };
    alignSlider.onValueChange = [this] { followOffsetChanged(); };
}

void PlexaComponent::wireSectionButtons()
{
    // Bounded by both lists, so a button without a table row stays unwired. Each handler keeps its
    // own copy of the row.
    for (size_t i = 0; i < sectionButtons.size() && i < sectionButtonTable.size(); ++i)
        sectionButtons[i]->onClick = [this, row = sectionButtonTable[i]] { sectionButtonClicked (row); };
}

void PlexaComponent::wireChordPanel()
{
    for (size_t i = 0; i < rootButtons.size(); ++i)
        rootButtons[i]->onClick = [this, root = (int) i]
        {
            // A root button changes only the root: the type stays that of the last chord. It is
            // copied under the lock, which is released before the chord is played.
            int type = 0;
            {
                const juce::ScopedLock sl (arr.lock);
                type = arr.lastType;
            }
            playChordFromPanel (root, type);
        };

    // The handler keeps the type value from the table, not the button's position, since the two
    // need not be equal.
    for (size_t j = 0; j < typeButtons.size() && j < chordTypes.size(); ++j)
        typeButtons[j]->onClick = [this, type = chordTypes[j].type]
        {
            int root = 0;
            {
                const juce::ScopedLock sl (arr.lock);
                root = arr.lastRoot;
            }
            playChordFromPanel (root, type);
        };

    chordResetButton.onClick = [this]
    {
        link.sendChordReset();
        log (utf8 ("Akor sıfırlandı"));
    };
    songPrevButton.onClick = [this]
    {
        link.sendSongStep (-1);
        log (utf8 ("Cihaz şarkısı: önceki akor"));
    };
    songNextButton.onClick = [this]
    {
        link.sendSongStep (+1);
        log (utf8 ("Cihaz şarkısı: sonraki akor"));
    };
}

//==============================================================================
void PlexaComponent::startPlaying()
{
    // Play starts where the user put the timeline's cursor; without one, where it last started.
    if (timeline.cursorValid())
    {
        // The start section must be set before setPlaying, so that play begins from it.
        const juce::ScopedLock sl (arr.lock);
        arr.startIdx = timeline.cursor.section;
    }
    arr.setPlaying (true);
    refreshTransport();

    // Locked again because the section's name is read. The log line is left out without live
    // follow, with no sections, or when the index lies outside the list.
    const juce::ScopedLock sl (arr.lock);
    if (arr.follow && ! arr.sections.empty() && arr.arrIdx >= 0 && arr.arrIdx < (int) arr.sections.size())
        log (utf8 ("Başlangıç: [") + arr.sections[(size_t) arr.arrIdx].name + "]");
}

void PlexaComponent::tempoChanged()
{
    // The fraction is cut off, so 120.7 becomes 120, and the label, the player and the device all
    // get the same whole number.
    const int bpm = (int) tempoSlider.getValue();
    tempoLabel.setText (juce::String (bpm) + " BPM", juce::dontSendNotification);
    {
        const juce::ScopedLock sl (arr.lock);
        arr.tempo = bpm;
    }
    link.sendTempo (bpm);
}

void PlexaComponent::followToggled()
{
    // Held to the end of the method, although refreshTimeline takes the same lock again through
    // refreshStatus. That works because a JUCE CriticalSection is re-entrant; with another kind of
    // lock this would deadlock.
    const juce::ScopedLock sl (arr.lock);
    arr.follow = followToggle.getToggleState();
    arr.resetFollow();
    log (utf8 ("Canlı takip ") + utf8 (arr.follow ? "açık" : "kapalı"));
    refreshTimeline();
}

void PlexaComponent::pedalToggled()
{
    const juce::ScopedLock sl (arr.lock);
    arr.pedalMode = pedalToggle.getToggleState();
    // Reset under the same lock as the mode change, so the thread that follows beats cannot run
    // between the two.
    arr.resetFollow();
    log (utf8 ("Pedal modu ")
         + utf8 (arr.pedalMode ? "açık — cihazdaki Song Next/Prev pedalı dizilimi ilerletir" : "kapalı"));
    refreshTimeline();
}

void PlexaComponent::followOffsetChanged()
{
    // The new offset and the cleared key belong together, so both change under one lock.
    const juce::ScopedLock sl (arr.lock);
    arr.followOffset = (int) alignSlider.getValue();
    arr.lastKey.clear(); // the next followed beat sends its chord again
    properties.getUserSettings()->setValue ("followOffset", arr.followOffset);
    log (alignmentLogText (arr.followOffset));
}

void PlexaComponent::sectionButtonClicked (const SectionButtonRow& row)
{
    // Shift is read at the moment of the click and asks for the immediate change, passed on as 1.
    const bool immediate = juce::ModifierKeys::currentModifiers.isShiftDown();
    arr.setDeviceSection (row.kind, row.variation, immediate ? 1 : 0);
    log (utf8 ("Bölüm: ") + row.caption + (immediate ? " (hemen)" : ""));
    refreshSectionButtons();
}

void PlexaComponent::playChordFromPanel (int root, int type)
{
    arr.playChordNow (root, type);
    refreshChordButtons();
    log ("Akor: " + chordName (root, type));
}

//==============================================================================
void PlexaComponent::handleAsyncUpdate()
{
    // JUCE merges several triggers into one call on the message thread, so this shows the latest
    // state and not one step per notice.
    const ActivityScope scope (messageActivity, "handleAsyncUpdate");

    int bar = -1, beat = -1;
    bool playing = false;
    juce::String followLine;
    {
        // Everything is copied in one go, so bar, beat and play state belong to the same moment,
        // and the lock is free again before the labels change.
        const juce::ScopedLock sl (arr.lock);
        bar = arr.syncBar;
        beat = arr.syncBeat;
        playing = arr.playing;
        followLine = arr.diagnosticLine();
    }

    // Bars count from 0 inside and from 1 on screen: 0 shows as 1, and a negative bar shows as a
    // dash.
    barLabel.setText (bar < 0 ? utf8 ("—") : juce::String (bar + 1), juce::dontSendNotification);
    // Repaints only when the beat has moved, as notices may come without a new beat.
    if (beat != beatDots.current)
    {
        beatDots.current = beat;
        beatDots.repaint();
    }
    if (bar >= 0)
        syncLabel.setText ("senkron aktif", juce::dontSendNotification);
    // An empty line leaves the previous status text standing.
    if (followLine.isNotEmpty())
        statusLabel.setText (followLine, juce::dontSendNotification);
    playButton.setToggleState (playing, juce::dontSendNotification);

    refreshSectionButtons();
    refreshChordButtons();
    // After an edit the timeline has mostly been rebuilt since the notice that led here.
    if (timelineBehindPlayer.load())
        refreshTimeline();
    else
        refreshStatus();
}

void PlexaComponent::refreshTransport()
{
    const juce::ScopedLock sl (arr.lock);
    const bool playing = arr.playing;
    playButton.setButtonText (utf8 (playing ? "▶ Çalıyor" : "▶ Çal"));
    // Set without notification, since a notified toggle would count as a click and start playing
    // again.
    playButton.setToggleState (playing, juce::dontSendNotification);
    // Only stopping clears the bar and the dots; while playing, handleAsyncUpdate fills them.
    if (! playing)
    {
        barLabel.setText (utf8 ("—"), juce::dontSendNotification);
        beatDots.current = -1;
        beatDots.repaint();
    }
}

void PlexaComponent::refreshSectionButtons()
{
    const ActivityScope scope (messageActivity, "refreshSectionButtons");
    const juce::ScopedLock sl (arr.lock);
    for (size_t i = 0; i < sectionButtons.size() && i < sectionButtonTable.size(); ++i)
    {
        auto& button = *sectionButtons[i];
        const auto& row = sectionButtonTable[i];
        // Kind and variation must both match, or the variations of one kind would light up
        // together.
        button.setToggleState (arr.activeKind == row.kind && arr.activeVariation == row.variation,
                               juce::dontSendNotification);
        button.setColour (juce::TextButton::buttonOnColourId, palette::green.withAlpha (0.25f));
        button.setColour (juce::TextButton::textColourOnId, palette::green);
    }
}

void PlexaComponent::refreshChordButtons()
{
    const ActivityScope scope (messageActivity, "refreshChordButtons");
    const juce::ScopedLock sl (arr.lock);
    // The position of a root button is its root number, while the type buttons below are matched
    // through the table.
    for (size_t i = 0; i < rootButtons.size(); ++i)
        rootButtons[i]->setToggleState ((int) i == arr.lastRoot, juce::dontSendNotification);
    for (size_t j = 0; j < typeButtons.size() && j < chordTypes.size(); ++j)
        typeButtons[j]->setToggleState (chordTypes[j].type == arr.lastType, juce::dontSendNotification);

    // Root and type are read under one lock, so both labels name a chord that matches the lit
    // buttons.
    const auto name = chordName (arr.lastRoot, arr.lastType);
    chordNameLabel.setText (name, juce::dontSendNotification);
    selectedChordLabel.setText (name, juce::dontSendNotification);
}

} // namespace plexa
