#include "app/views/PlexaComponent.h"

#include "notation/ChordRow.h"
#include "tracing/ActivityScope.h"

#include <vector>

namespace plexa
{

namespace
{
// Compares the whole text exactly, including case.
bool comboHoldsText (const juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return true;
    return false;
}
} // namespace

void PlexaComponent::wireSongPage()
{
    meterBox.onChange = [this] { setMeter (meterBox.getText(), false); };

    draftRows.arr = &arr;
    draftRows.onChanged = [this]
    {
        refreshTimeline();
        refreshDraft();
    };
    draftRows.onChordsEdited = [this]
    {
        refreshTimeline();
        refreshSongSummary();
    };
    // The last row went by keyboard: the keys go on from the button that makes a new one.
    draftRows.onNoRowForTheFocus = [this] { addDraftSectionButton.grabKeyboardFocus(); };

    addDraftSectionButton.onClick = [this] { addDraftSection(); };
    saveButton.onClick = [this] { saveZsngDialog(); };
    openButton.onClick = [this] { openZsngDialog(); };
    clearDraftButton.onClick = [this] { clearDraft(); };
}

std::unique_ptr<juce::ComponentTraverser> PlexaComponent::createKeyboardFocusTraverser()
{
    // Tab from the widgets before the song rows enters them at the first row and
    // Shift+Tab from those after them at the last, whichever rows have widgets.
    return draftRows.createKeyboardFocusTraverser();
}

// Takes a meter from the box or from the device; fromDevice affects only the log text. Blank text
// is shown as "4/4".
void PlexaComponent::setMeter (const juce::String& text, bool fromDevice)
{
    const int beats = meterBeats (text);
    auto meter = text.trim();
    if (meter.isEmpty())
        meter = "4/4";

    // Item ids start at 1 because a ComboBox reserves 0 for no selection: with three items
    // present, the new one gets id 4.
    if (! comboHoldsText (meterBox, meter))
        meterBox.addItem (meter, meterBox.getNumItems() + 1);

    // Compared before the box is updated. Two meters with the same number of beats still count as
    // a change when the box shows the other one.
    const bool changed = beats != beatsPerBar() || meterBox.getText() != meter;
    // Without dontSendNotification this would trigger onChange and enter setMeter again.
    meterBox.setText (meter, juce::dontSendNotification);

    if (! changed)
        return;

    {
        // The MIDI input thread follows beats under this lock: no follow step sees two meters.
        const juce::ScopedLock sl (arr.lock);
        setBeatsPerBar (beats);
        arr.resetFollow();
    }
    refreshTimeline();
    refreshDraft();
    log (utf8 ("Ölçü: ") + meter + (fromDevice ? utf8 (" (cihazdaki ritimden)") : utf8 (" (elle)"))
         + utf8 (" — ölçü başına ") + juce::String (beats) + utf8 (" vuruş"));
}

void PlexaComponent::refreshDraft()
{
    if (openRefreshBatches > 0)
    {
        draftRefreshDue = true;
        return;
    }
    draftRefreshDue = false;

    const ActivityScope scope (messageActivity, "refreshDraft");
    draftRows.rebuild();
    refreshSongSummary();
}

void PlexaComponent::refreshSongSummary()
{
    // Counted from a copy: the MIDI input thread follows the beats under this lock.
    std::vector<juce::String> texts;
    {
        const juce::ScopedLock sl (arr.lock);
        texts.reserve (arr.sections.size());
        for (const auto& section : arr.sections)
            texts.push_back (section.chords);
    }
    const auto count = texts.size();
    double totalBars = 0.0;
    for (const auto& text : texts)
        totalBars += rowBars (text);

    const auto summary = count == 0
        ? utf8 ("Henüz bölüm yok. Akor Sayfası sekmesinden ekle veya + Bölüm Ekle ile elle gir.")
        : juce::String ((juce::int64) count) + utf8 (" bölüm, toplam ") + barsText (totalBars)
              + utf8 (" ölçü.  Yazım: Am = 1 ölçü · Am*8 = 8 ölçü · Am/G7 = ölçü ortasında "
                      "değişim · Am:3 = 3 vuruş");
    songSummaryLabel.setText (summary, juce::dontSendNotification);
}

void PlexaComponent::addDraftSection()
{
    {
        const juce::ScopedLock sl (arr.lock);
        arr.sections.push_back ({ "A", {}, false });
    }
    refreshTimeline();
    refreshDraft();
}

void PlexaComponent::clearDraft()
{
    {
        const juce::ScopedLock sl (arr.lock);
        arr.sections.clear();
        // Reset under the same lock as the clearing, so no other thread finds an index into
        // sections that are gone.
        arr.arrIdx = 0;
    }
    refreshTimeline();
    refreshDraft();
}

} // namespace plexa
