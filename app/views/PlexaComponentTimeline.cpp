/*
 * Connects the timeline's callbacks to the component and keeps the timeline and its status text in
 * step with the player. Refreshes can be deferred: while a RefreshBatch is open, a request only
 * sets a due flag, and the end of the outermost batch runs what is due, once.
 */
#include "app/views/PlexaComponent.h"

#include "notation/Chords.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

void PlexaComponent::wireTimeline()
{
    timeline.onPlaceAtCursor = [this] (int section, int beat) { placeAt (section, beat); };
    // Moving the cursor changes only the status text, so the timeline is not rebuilt.
    timeline.onCursorChanged = [this] { refreshStatus(); };
    timeline.onDrop = [this] (int section, int beat, int chip) { onChipDropped (section, beat, chip); };
    timeline.onNameClicked = [this] (int section, juce::Point<int> screenPosition)
    {
        showSectionMenu (section, screenPosition);
    };
    timeline.onAudition = [this] (int root, int type)
    {
        arr.playChordNow (root, type);
        refreshChordButtons();
        log ("Akor: " + chordName (root, type));
    };
    timeline.onCellPopup = [this] (int section, int beat, const Change* change, juce::Point<int> screenPosition)
    {
        showChordPicker (section, beat, change, screenPosition);
    };
    timeline.onEdited = [this]
    {
        refreshTimeline();
        refreshDraft();
    };
}

void PlexaComponent::refreshTimeline()
{
    if (openRefreshBatches > 0)
    {
        timelineRefreshDue = true;
        return;
    }
    timelineRefreshDue = false;

    const ActivityScope scope (messageActivity, "refreshTimeline");
    // Cleared before the rebuild reads the player: a notice during it queues another.
    timelineBehindPlayer.store (false);
    timeline.rebuild();
    refreshStatus();
}

PlexaComponent::RefreshBatch::RefreshBatch (PlexaComponent& c) : owner (c)
{
    ++owner.openRefreshBatches;
}

PlexaComponent::RefreshBatch::~RefreshBatch()
{
    // With two nested batches the count goes 2, 1, 0, and only the last step refreshes; at zero
    // the calls below are no longer deferred.
    if (--owner.openRefreshBatches > 0)
        return;
    if (owner.timelineRefreshDue)
        owner.refreshTimeline();
    if (owner.draftRefreshDue)
        owner.refreshDraft();
}

void PlexaComponent::refreshStatus()
{
    const ActivityScope scope (messageActivity, "refreshStatus");
    auto text = timeline.statusText();
    {
        // The clipboard text is read under the player's lock, which is released before the label
        // is touched.
        const juce::ScopedLock sl (arr.lock);
        text << juce::String::fromUTF8 ("  ·  ") << arr.clipboardText();
    }
    cursorLabel.setText (text, juce::dontSendNotification);
}

} // namespace plexa
