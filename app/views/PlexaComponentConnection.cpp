/*
 * Opens the chosen MIDI port, fetches the device's state and style list, and carries the device's
 * reports into the player and the widgets. A successful connect asks for both; the answers come in
 * later through stateReceived and styleListReceived. The styles vector is what the list box draws
 * and what a click picks from, so each change to it is followed by updateContent. State reports
 * pass through pendingState, so that a burst of them ends in a single applyState.
 */
#include "app/views/PlexaComponent.h"

#include "app/views/ConnectionRules.h"
#include "notation/Sections.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
constexpr int stateRequestDelayMs = 600;
// A row shows far fewer characters than this; longer names are cut before layout.
constexpr int longestDrawnStyleName = 256;
} // namespace

void PlexaComponent::wireConnectionRow()
{
    connectButton.onClick = [this] { connect(); };
    refreshPortsButton.onClick = [this] { refreshPorts(); };
    pullStylesButton.onClick = [this] { pullStyles(); };
}

void PlexaComponent::refreshPorts()
{
    ports = link.getPorts().getOutputDevices();

    portBox.clear (juce::dontSendNotification);
    juce::StringArray names;
    for (int i = 0; i < ports.size(); ++i)
    {
        // Item ids are the port index plus one, because id 0 means "nothing selected" in a combo
        // box. With two ports the ids are 1 and 2, and connect subtracts one again to index the
        // array.
        portBox.addItem (ports[i].name, i + 1);
        names.add (ports[i].name);
    }

    if (ports.isEmpty())
    {
        setStatus (utf8 ("MIDI cihazı bulunamadı"), true);
        return;
    }

    const auto saved = properties.getUserSettings()->getValue ("midiPort");
    portBox.setSelectedId (preselectedPortIndex (names, saved) + 1, juce::dontSendNotification);
    connectionLabel.setText (juce::String (ports.size()) + " MIDI portu bulundu", juce::dontSendNotification);
}

void PlexaComponent::connect()
{
    const ActivityScope scope (messageActivity, "connect");

    // With nothing selected the id is 0, so the index becomes -1 and the range check below rejects
    // it.
    const int index = portBox.getSelectedId() - 1;
    if (index < 0 || index >= ports.size())
    {
        setStatus (utf8 ("Önce listeden bir MIDI portu seçin"), true);
        return;
    }

    const auto port = ports[index];
    if (! link.open (port))
    {
        setStatus (utf8 ("Port açılamadı"), true);
        return;
    }

    // Stored only once the port has opened, so a failed attempt does not replace the name that
    // refreshPorts preselects.
    properties.getUserSettings()->setValue ("midiPort", port.name);

    // A missing input still counts as connected: the label turns orange and says that sync is off.
    const bool withSync = link.input != nullptr;
    connectionLabel.setText (utf8 ("Bağlandı: ") + port.name
                                 + utf8 (withSync ? " (senkron açık)" : " (giriş yok — senkron kapalı)"),
                             juce::dontSendNotification);
    connectionLabel.setColour (juce::Label::textColourId, withSync ? palette::green : palette::orange);
    log (utf8 ("Bağlandı: ") + port.name);

    link.requestState();
    askForStyleList();
}

void PlexaComponent::pullStyles()
{
    bool connected = false;
    {
        // The lock covers only the look at the output pointer and is released before the request
        // is sent.
        const juce::ScopedLock sl (link.lock);
        connected = link.output != nullptr;
    }
    if (! connected)
    {
        setStatus (utf8 ("Önce bağlanın"), true);
        return;
    }
    askForStyleList();
}

void PlexaComponent::askForStyleList()
{
    styles.clear();
    styleList.updateContent();
    link.requestStyleList();
    styleRequestMs = juce::Time::getMillisecondCounter();
}

void PlexaComponent::styleListReceived (const std::vector<StyleItem>& list)
{
    styles = list;
    styleList.updateContent();
    styleList.repaint();
    styleCountLabel.setText (juce::String ((int) styles.size()), juce::dontSendNotification);
    log (utf8 ("Ritim listesi alındı: ") + juce::String ((int) styles.size()) + utf8 (" ritim"));
}

void PlexaComponent::checkStyleRequestTimeout()
{
    // Zero means that no request is waiting. Resetting it below makes the timeout fire once per
    // request.
    if (styleRequestMs == 0 || ! styleRequestExpired (juce::Time::getMillisecondCounter(), styleRequestMs))
        return;

    styleRequestMs = 0;
    if (styles.empty())
        setStatus (utf8 ("Cihazdan ritim listesi gelmedi — giriş portunun açık olduğundan emin olun"), true);
}

int PlexaComponent::getNumRows()
{
    return (int) styles.size();
}

// The list box's own selection flag is ignored; the highlight follows selectedStyleId, so it stays
// with the style when rows move.
void PlexaComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= (int) styles.size())
        return;

    const auto& style = styles[(size_t) row];
    const bool selected = style.id == selectedStyleId;
    // The margins are clamped at zero for very small rows. A row of 200 by 24 gives a body of 196
    // by 22, an outline of 195 by 21 set in by half a pixel, and text 180 wide starting at x = 10.
    const float w = (float) juce::jmax (0, width - 4);
    const float h = (float) juce::jmax (0, height - 2);

    g.setColour (selected ? palette::cyan.withAlpha (0.12f) : palette::bg.withAlpha (0.4f));
    g.fillRoundedRectangle (2.0f, 1.0f, w, h, 4.0f);
    g.setColour (selected ? palette::cyan : palette::border);
    g.drawRoundedRectangle (2.5f, 1.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 4.0f, 1.0f);

    g.setColour (selected ? palette::cyan : palette::text);
    g.setFont (juce::Font (12.5f));
    g.drawText (style.name.substring (0, longestDrawnStyleName),
                juce::Rectangle<float> (10.0f, 1.0f, juce::jmax (0.0f, w - 16.0f), h).toNearestInt(),
                juce::Justification::centredLeft, true);
}

void PlexaComponent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= (int) styles.size())
        return;

    // A copy, so the id and name stay valid even if the list is replaced while the calls below
    // run.
    const auto style = styles[(size_t) row];
    selectedStyleId = style.id;
    // Fills the song's style field only when it is blank; a name already there is kept.
    if (songStyleEditor.getText().trim().isEmpty())
        songStyleEditor.setText (style.name, juce::dontSendNotification);

    link.sendStyleSelect (style.id);
    log (utf8 ("Ritim yükleniyor: ") + style.name);
    styleList.repaint();

    // The device reports the new style's tempo and meter once it has loaded it.
    juce::Timer::callAfterDelay (stateRequestDelayMs, [safeThis = juce::Component::SafePointer<PlexaComponent> (this)]
    {
        // The window may have been closed during the delay; the safe pointer is then null and
        // nothing is sent.
        if (auto* component = safeThis.getComponent())
            component->link.requestState();
    });
}

void PlexaComponent::stateReceived (const DeviceState& state)
{
    // A device flooding state reports would keep the message thread busy for
    // seconds; the reports queued before one turn of the loop are shown as one.
    pendingState = state;
    // If three reports arrive before the loop turns, the first posts the call and the other two
    // only overwrite pendingState, so the third is the one applied. Neither member is locked, so
    // this belongs on the message thread.
    if (stateApplyPending)
        return;
    stateApplyPending = true;
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PlexaComponent> (this)]
    {
        if (auto* component = safeThis.getComponent())
        {
            // Cleared before applying, so that a report arriving from here on posts a call of its
            // own.
            component->stateApplyPending = false;
            component->applyState (component->pendingState);
        }
    });
}

void PlexaComponent::applyState (const DeviceState& state)
{
    const ActivityScope scope (messageActivity, "applyState");
    {
        // The player's fields change together under its lock, which is released before the widgets
        // are refreshed.
        const juce::ScopedLock sl (arr.lock);
        arr.playing = state.playing;
        arr.tempo = state.tempo;
        arr.activeKind = state.sectionKind;
        arr.activeVariation = state.sectionVariation;
        // Roots run from 0 to 11; a higher value leaves the last chord and its type as they were.
        if (state.chordRoot <= 11)
        {
            arr.lastRoot = state.chordRoot;
            arr.lastType = state.chordType;
        }
    }

    // Set without notification, so a tempo the device reported does not run the slider's change
    // callback as if the user had moved it.
    tempoSlider.setValue (state.tempo, juce::dontSendNotification);
    tempoLabel.setText (juce::String (state.tempo) + " BPM", juce::dontSendNotification);

    {
        // A new meter refreshes the timeline too: it is rebuilt once, at the end.
        const RefreshBatch batch (*this);
        // A numerator outside 2 to 16 leaves the meter alone. A denominator that is not positive
        // becomes 4, so 3 and 0 give "3/4".
        if (state.meterNumerator >= 2 && state.meterNumerator <= 16)
        {
            const int denominator = state.meterDenominator > 0 ? state.meterDenominator : 4;
            setMeter (juce::String (state.meterNumerator) + "/" + juce::String (denominator), true);
        }

        refreshTransport();
        refreshSectionButtons();
        refreshChordButtons();
        refreshTimeline();
    }

    log (utf8 ("Durum: ") + utf8 (state.playing ? "çalıyor" : "duruyor") + ", " + juce::String (state.tempo)
         + utf8 (" BPM, bölüm ") + sectionLabel (state.sectionKind, state.sectionVariation));
}

} // namespace plexa
