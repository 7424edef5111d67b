/*
 * Shows the arrangement's sections as rows of widgets and writes edits straight back into them.
 * Row and section are matched by position alone, so a change in the number or order of sections
 * calls for a rebuild, which discards the widgets and makes them anew under the arrangement's
 * lock. Chord edits are reported at once and leave the rows standing; name edits and removals are
 * reported through a posted message, because the owner's answer may destroy the widget that is
 * still handling the event.
 */
#include "app/views/DraftRows.h"

#include "app/Palette.h"
#include "notation/ChordRow.h"
#include "tracing/ActivityScope.h"

#include <algorithm>
#include <cstdio>

namespace plexa
{

namespace
{
constexpr int rowPitch = 30;
constexpr int rowHeight = 26;

juce::String barsLabelText (const juce::String& chords)
{
    return barsText (rowBars (chords)) + juce::String::fromUTF8 (" ölçü");
}

void styleBox (juce::Component& component, int backgroundId, int outlineId)
{
    component.setColour (backgroundId, palette::bg);
    component.setColour (outlineId, palette::border);
}
} // namespace

juce::String barsText (double bars)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", bars);
    return text;
}

juce::String draftSectionName (const juce::String& typed)
{
    // Trimming comes last, so a blank left exposed by the removal goes too: "Intro ]" becomes
    // "Intro".
    return typed.removeCharacters ("]\r\n").trim();
}

DraftChordEditor::DraftChordEditor()
{
    setCaretVisible (false);
}

void DraftChordEditor::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void DraftChordEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}

void DraftRows::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");
    // Destroys every row widget, so this must not be called from inside a handler of one of them.
    // Without an arrangement the view stays empty.
    rows.clear();

    if (arr == nullptr)
        return;

    {
        // Held over the whole loop so that the section count and the texts copied into the widgets
        // belong to the same state.
        const juce::ScopedLock sl (arr->lock);
        rows.reserve (arr->sections.size());
        for (size_t i = 0; i < arr->sections.size(); ++i)
            rows.push_back (makeRow (i, arr->sections[i]));
    }

    // Called directly because new rows need bounds even when the size of this component has not
    // changed.
    resized();
}

DraftRows::RowEditor DraftRows::makeRow (size_t index, const SectionRow& section)
{
    RowEditor row;

    row.name = std::make_unique<juce::Label>();
    row.name->setText (section.name, juce::dontSendNotification);
    row.name->setEditable (true, false, false);
    styleBox (*row.name, juce::Label::backgroundColourId, juce::Label::outlineColourId);
    // The handlers keep the position, not a reference to the section, and check it again against
    // both lists when they run.
    row.name->onTextChange = [this, index] { nameEdited (index); };

    row.chords = std::make_unique<DraftChordEditor>();
    row.chords->setMultiLine (false);
    row.chords->setReturnKeyStartsNewLine (false);
    row.chords->setFont (juce::Font (12.5f));
    styleBox (*row.chords, juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId);
    // Filled without notification, so that building a row does not count as an edit.
    row.chords->setText (section.chords, juce::dontSendNotification);
    row.chords->onTextChange = [this, index] { chordsEdited (index); };

    row.bars = std::make_unique<juce::Label>();
    row.bars->setText (barsLabelText (section.chords), juce::dontSendNotification);
    row.bars->setColour (juce::Label::textColourId, palette::textMuted);
    row.bars->setJustificationType (juce::Justification::centredRight);

    row.remove = std::make_unique<juce::TextButton> ("remove");
    row.remove->setButtonText (juce::String::fromUTF8 ("×"));
    row.remove->onClick = [this, index] { removeRow (index); };

    for (juce::Component* widget : { (juce::Component*) row.name.get(), (juce::Component*) row.chords.get(),
                                     (juce::Component*) row.bars.get(), (juce::Component*) row.remove.get() })
        addAndMakeVisible (widget);

    return row;
}

void DraftRows::resized()
{
    // Before the parent has given a width, 400 stands in for it, and setSize below may then make
    // it the real one.
    const int w = getWidth() > 0 ? getWidth() : 400;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int y = 2 + rowPitch * (int) i;
        // Each width is taken as the smaller of what is wanted and what is left, so none turns
        // negative. The chord editor gets the rest: at 400 that is 400 - 80 - 6 - 28 - 6 - 64 - 6
        // = 210. At 100 the name takes 80, the gap 6 and the remove button the last 14, leaving
        // nothing for chords and bars.
        const int nameW = std::min (w, 80);
        const int gap1 = std::min (w - nameW, 6);
        int left = w - nameW - gap1;

        const int removeW = std::min (left, 28);
        left -= removeW;
        const int gap2 = std::min (left, 6);
        left -= gap2;
        const int barsW = std::min (left, 64);
        left -= barsW;
        const int gap3 = std::min (left, 6);
        left -= gap3;

        auto& row = rows[i];
        row.name->setBounds (0, y, nameW, rowHeight);
        row.chords->setBounds (nameW + gap1, y, left, rowHeight);
        row.bars->setBounds (w - removeW - gap2 - barsW, y, barsW, rowHeight);
        row.remove->setBounds (w - removeW, y, removeW, rowHeight);
    }

    const int height = std::max (rowPitch * (int) rows.size() + 6, 40);
    // setSize leads back into this method; the second pass finds the height already right and
    // stops there. Three rows need 96, while none or one gives the minimum of 40.
    if (height != getHeight())
        setSize (w, height);
}

void DraftRows::chordsEdited (size_t row)
{
    if (arr != nullptr && row < rows.size())
    {
        const auto text = rows[row].chords->getText();
        const juce::ScopedLock sl (arr->lock);
        // The sections may have changed since the rows were built, so the position is checked
        // again under the lock. The length label is updated in place, without a rebuild.
        if (row < arr->sections.size())
        {
            arr->sections[row].chords = text;
            rows[row].bars->setText (barsLabelText (text), juce::dontSendNotification);
        }
    }

    // Runs after the lock has been released, and also when nothing could be stored.
    if (onChordsEdited)
        onChordsEdited();
}

void DraftRows::nameEdited (size_t row)
{
    if (arr != nullptr && row < rows.size())
    {
        // The cleaned name goes into the section only; the label keeps the typed text until the
        // rows are rebuilt.
        const auto name = draftSectionName (rows[row].name->getText());
        const juce::ScopedLock sl (arr->lock);
        if (row < arr->sections.size())
            arr->sections[row].name = name;
    }

    notifyChangedLater();
}

void DraftRows::removeRow (size_t row)
{
    // The button is still delivering its click: it goes with the rows later.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DraftRows> (this), row]
    {
        auto* view = safeThis.getComponent();
        if (view == nullptr)
            return;

        // Checked on delivery rather than at the click, since a rebuild in between may have left
        // fewer rows.
        if (view->arr != nullptr && row < view->rows.size())
            view->arr->deleteSection ((int) row);

        // Already inside a posted message, so the owner can be told directly and may rebuild the
        // rows.
        if (view->onChanged)
            view->onChanged();
    });
}

void DraftRows::notifyChangedLater()
{
    // The safe pointer turns null if the view is destroyed before the message arrives, and the
    // call is then dropped. Each edit posts its own message; they are not merged.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DraftRows> (this)]
    {
        if (auto* view = safeThis.getComponent(); view != nullptr && view->onChanged)
            view->onChanged();
    });
}

} // namespace plexa
