/*
 * Turns pasted sheet text into a queue of chords and moves them into the arrangement one at a
 * time. extractSheet fills queueView.items, and setQueueIdx then keeps the index, the chips and
 * the labels in step. A chord reaches arr from the cursor or from a dropped chip, which both
 * advance the queue, or from typed text, which does not. Selection, anchor and queueIdx are all
 * positions in the same item list, so code that inserts or erases items has to correct them before
 * it calls setQueueIdx.
 */
#include "app/views/PlexaComponent.h"

#include "notation/ChordSheet.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
// The heading shown above a block's chips: its title and, when the block names a
// device section, that section with its label.
juce::String blockHeading (const SheetBlock& block)
{
    auto heading = block.title;
    // Read only after parseSectionName has returned true; a name it rejects leaves the title alone
    // as the heading.
    SectionId id;
    if (parseSectionName (block.sectionName, id))
        heading << "  -> [" << block.sectionName << "] " << sectionLabel (id.kind, id.variation);
    return heading;
}

// Three blocks with 12 chords and 8 lyric lines give "3 blok, 12 akor · 8 söz satırı atıldı". The
// part for unrecognised tokens is added only when there are some.
juce::String sheetSummary (const ParsedSheet& sheet, size_t chordCount)
{
    auto summary = juce::String ((int) sheet.blocks.size()) + " blok, " + juce::String ((int) chordCount)
                   + juce::String::fromUTF8 (" akor · ") + juce::String (sheet.lyricLines)
                   + juce::String::fromUTF8 (" söz satırı atıldı");
    if (sheet.unparsedTokens != 0)
        summary << juce::String::fromUTF8 (" · ") << juce::String (sheet.unparsedTokens) << juce::String::fromUTF8 (" tanınmayan");
    return summary;
}
} // namespace

void PlexaComponent::wireChordQueue()
{
    extractButton.onClick = [this] { extractSheet(); };
    sheetClearButton.onClick = [this] { clearSheetAndQueue(); };
    duplicateSelectedButton.onClick = [this] { duplicateSelected(); };
    deleteSelectedButton.onClick = [this] { deleteSelected(); };
    // Places at the timeline's cursor and moves it on; without a cursor nothing happens.
    placeButton.onClick = [this] { timeline.placeAtCursor(); };
    chordEntry.onReturnKey = [this] { enterChord(); };
    // No range check is needed here: at the first chord this passes -1, which setQueueIdx limits
    // to 0.
    queuePrevButton.onClick = [this] { setQueueIdx (queueIdx - 1); };
    queueNextButton.onClick = [this] { setQueueIdx (queueIdx + 1); };
    queueStartButton.onClick = [this] { setQueueIdx (0); };

    queueView.onMoveTo = [this] (int index) { setQueueIdx (index); };
    // Runs when the selection changes, and the code below also calls it by hand after emptying the
    // selection directly, since that alone would leave both buttons enabled.
    queueView.onSelectionChanged = [this]
    {
        const bool any = ! queueView.selection.empty();
        duplicateSelectedButton.setEnabled (any);
        deleteSelectedButton.setEnabled (any);
    };
    queueView.onRightClick = [this] (const Chord& chord)
    {
        arr.playChordNow (chord.root, chord.type);
        refreshChordButtons();
        log ("Akor: " + chord.name);
    };

    // A fill may last 1 or 2 bars and starts at 1; other section types, and text that does not
    // parse, may last 1 to 64 and start at 4. The value is set after the range so that it lies
    // inside the new limits.
    sectionTypeBox.onChange = [this]
    {
        SectionId id;
        const bool fill = parseSectionName (sectionTypeBox.getText(), id) && id.kind == SectionKind::Fill;
        barsSlider.setRange (1.0, fill ? 2.0 : 64.0, 1.0);
        barsSlider.setValue (fill ? 1.0 : 4.0, juce::dontSendNotification);
    };
    addSectionButton.onClick = [this] { addSection(); };
    addFromClipboardButton.onClick = [this] { addSectionFromClipboard(); };
}

//==============================================================================
void PlexaComponent::extractSheet()
{
    const ActivityScope scope (messageActivity, "extractSheet");
    const auto text = sheetEditor.getText();

    // Selection and anchor hold positions in the old list, so they are dropped together with it.
    // This happens before the text is checked, which is why blank text empties the queue.
    queueView.items.clear();
    queueView.selection.clear();
    queueView.anchor = -1;
    queueIdx = 0;

    if (text.trim().isNotEmpty())
    {
        const auto sheet = parseSheet (text);
        for (const auto& block : sheet.blocks)
        {
            // All chords of a block share this heading. The view starts a new label where the
            // heading differs from the previous chord's, so neighbouring blocks with equal
            // headings appear as one group, and a block without chords shows no heading.
            const auto heading = blockHeading (block);
            for (const auto& chord : block.chords)
                queueView.items.push_back ({ chord.root, chord.type, chord.name, heading });
        }

        const auto count = queueView.items.size();
        sheetSummaryLabel.setText (sheetSummary (sheet, count), juce::dontSendNotification);
        log (juce::String::fromUTF8 ("Akor sayfası: ") + juce::String ((int) count)
             + juce::String::fromUTF8 (" akor ayıklandı (yerleştirme elle)"));
    }
    else
    {
        sheetSummaryLabel.setText ({}, juce::dontSendNotification);
    }

    // Needed for an empty result too: this call rebuilds the chips and resets the next-chord
    // labels.
    setQueueIdx (0);
    if (queueView.onSelectionChanged)
        queueView.onSelectionChanged();
}

// Relies on extractSheet treating empty text as a request to empty the queue, the selection and
// the summary.
void PlexaComponent::clearSheetAndQueue()
{
    sheetEditor.clear();
    extractSheet();
}

// Every change of the queue ends here, because this call also rebuilds the chips. The index runs
// from 0 to n, where n means that all chords are used. With five chords, index 2 shows "(3/5)",
// while 7 is limited to 5 and shows "bitti" with "(5/5)". An empty queue shows a dash and no
// count.
void PlexaComponent::setQueueIdx (int index)
{
    const ActivityScope scope (messageActivity, "setQueueIdx");
    const int n = (int) queueView.items.size();
    queueIdx = juce::jlimit (0, n, index);
    queueView.current = queueIdx;
    queueView.rebuild();

    if (queueIdx < n)
    {
        nextChordLabel.setText (queueView.items[(size_t) queueIdx].name, juce::dontSendNotification);
        queueCountLabel.setText ("(" + juce::String (queueIdx + 1) + "/" + juce::String (n) + ")",
                                 juce::dontSendNotification);
    }
    else
    {
        nextChordLabel.setText (n > 0 ? juce::String ("bitti") : utf8 ("—"), juce::dontSendNotification);
        queueCountLabel.setText (n > 0 ? "(" + juce::String (n) + "/" + juce::String (n) + ")" : juce::String(),
                                 juce::dontSendNotification);
    }
}

// Takes the next chord from the queue and advances by one, so repeated calls lay the queue out in
// order. Once queueIdx has reached the end, the last root and type are placed instead.
void PlexaComponent::placeAt (int section, int beat)
{
    const ActivityScope scope (messageActivity, "placeAt");

    if (queueIdx < (int) queueView.items.size())
    {
        const auto chord = queueView.items[(size_t) queueIdx];
        arr.placeChord (section, beat, chord.root, chord.type);
        setQueueIdx (queueIdx + 1);
    }
    else
    {
        // The queue is used up: the chord of the chord panel goes in, and the queue stays.
        int root = 0, type = 0;
        {
            // Root and type are read under one lock so that they belong to the same chord.
            const juce::ScopedLock sl (arr.lock);
            root = arr.lastRoot;
            type = arr.lastType;
        }
        arr.placeChord (section, beat, root, type);
    }

    refreshTimeline();
    refreshDraft();
}

// Places the chip that was dragged, whichever position it has, and then makes the chord after it
// the next one. Dropping chip 4 while chip 1 is next therefore skips the chords between them. An
// index outside the queue is ignored.
void PlexaComponent::onChipDropped (int section, int beat, int chipIndex)
{
    if (chipIndex < 0 || chipIndex >= (int) queueView.items.size())
        return;

    const auto chord = queueView.items[(size_t) chipIndex];
    arr.placeChord (section, beat, chord.root, chord.type);

    juce::String sectionName;
    {
        const juce::ScopedLock sl (arr.lock);
        if (section >= 0 && section < (int) arr.sections.size())
            sectionName = arr.sections[(size_t) section].name;
    }
    // Beats count from 0 through the whole section, while the log counts from 1. With four beats
    // to a bar, beat 5 is logged as bar 2, beat 2.
    const int bpb = beatsPerBar();
    log (juce::String::fromUTF8 ("Bırakıldı: ") + chord.name + " -> [" + sectionName + juce::String::fromUTF8 ("] ölçü ")
         + juce::String (beat / bpb + 1) + juce::String::fromUTF8 (" vuruş ") + juce::String (beat % bpb + 1));

    refreshTimeline();
    refreshDraft();

    // The dragged chip is still the drag source: the rebuild that moves the queue
    // past it runs only once the drop has been delivered.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PlexaComponent> (this), chipIndex]
    {
        if (auto* component = safeThis.getComponent())
            component->setQueueIdx (chipIndex + 1);
    });
}

// Inserts copies of the selected chords, in queue order, behind the last selected one. For A B C D
// with A and C selected and D next, the result is A B C A C D; the new A and C become the
// selection, and queueIdx goes from 3 to 5, still on D.
void PlexaComponent::duplicateSelected()
{
    auto& selection = queueView.selection;
    if (selection.empty())
        return;

    auto& items = queueView.items;
    // Copied out first, because inserting into items moves the very elements being duplicated.
    std::vector<Chord> copies;
    for (const int index : selection)
        if (index >= 0 && index < (int) items.size())
            copies.push_back (items[(size_t) index]);

    const int largest = *selection.rbegin();
    // A selected index past the queue cannot place the copies past its end.
    const int position = juce::jlimit (0, (int) items.size(), largest + 1);
    items.insert (items.begin() + position, copies.begin(), copies.end());

    const int count = (int) copies.size();
    selection.clear();
    for (int i = 0; i < count; ++i)
        selection.insert (position + i);
    queueView.anchor = position;

    // The copies go in before the next chord, which stays the same chord.
    if (largest < queueIdx)
        queueIdx += count;

    setQueueIdx (queueIdx);
    log (juce::String (count) + juce::String::fromUTF8 (" akor çoğaltıldı"));
}

// Erases the selected chords and keeps the next chord the same if it survives. For A B C D with A
// and C selected and D next, B D remains and queueIdx goes from 3 to 1. If the next chord itself
// is erased, the one that follows it takes its place.
void PlexaComponent::deleteSelected()
{
    auto& selection = queueView.selection;
    if (selection.empty())
        return;

    auto& items = queueView.items;
    const int selectedCount = (int) selection.size();
    // Runs from the highest index down, so an erase does not shift the positions still to be
    // erased.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
    {
        const int index = *it;
        if (index < 0 || index >= (int) items.size())
            continue;
        items.erase (items.begin() + index);
        if (index < queueIdx)
            --queueIdx;
    }

    selection.clear();
    queueView.anchor = -1;
    setQueueIdx (queueIdx);
    if (queueView.onSelectionChanged)
        queueView.onSelectionChanged();
    log (juce::String (selectedCount) + " akor kuyruktan silindi");
}

// On either failure the typed text stays in the field so that it can be corrected or entered
// again; it is cleared once the chord has been placed.
void PlexaComponent::enterChord()
{
    const auto typed = chordEntry.getText();
    ParsedChord chord;
    if (! parseChord (typed.trim(), chord))
    {
        setStatus (utf8 ("Akor anlaşılamadı: ") + typed, true);
        return;
    }

    if (! timeline.cursorValid())
    {
        setStatus (utf8 ("Önce ızgarada bir hücreye tıkla (imleç)"), true);
        return;
    }

    // Typed chords go to the cursor only; the queue stays where it is.
    const auto cursor = timeline.cursor;
    arr.placeChord (cursor.section, cursor.beat, chord.root, chord.type);
    refreshTimeline();
    refreshDraft();
    timeline.advanceCursor();
    chordEntry.clear();
}

void PlexaComponent::addSection()
{
    arr.appendSection (sectionTypeBox.getText(), (int) barsSlider.getValue());
    refreshTimeline();
    refreshDraft();
    refreshSectionButtons();
}

void PlexaComponent::addSectionFromClipboard()
{
    bool clipboardValid = false;
    {
        const juce::ScopedLock sl (arr.lock);
        clipboardValid = arr.clipboard.valid;
    }
    // Checked before appending, so an empty clipboard does not leave a stray section behind.
    if (! clipboardValid)
    {
        setStatus (utf8 ("Pano boş — önce bir bölümü ya da ölçü aralığını kopyala"), true);
        return;
    }

    const auto name = sectionTypeBox.getText();
    // The single bar is a placeholder that the clipboard content replaces just below.
    arr.appendSection (name, 1);
    {
        const juce::ScopedLock sl (arr.lock);
        // The new section was appended last, so its index is size - 1; the size is read under the
        // same lock as the replacement.
        arr.replaceWithClipboard ((int) arr.sections.size() - 1);
    }

    refreshTimeline();
    refreshDraft();
    refreshSectionButtons();
    log ("Panodan yeni bölüm: [" + name + "]");
}

} // namespace plexa
