#include "app/views/DraftRows.h"

#include "app/Palette.h"
#include "notation/ChordRow.h"
#include "tracing/ActivityScope.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace plexa
{

namespace
{
constexpr int rowPitch = 30;
constexpr int rowHeight = 26;
// Rows made beyond the visible ones, so a small scroll finds them ready.
constexpr int viewMargin = 10 * rowPitch;
constexpr int fallbackViewHeight = 900;

juce::String barsLabelText (const juce::String& chords)
{
    return barsText (rowBars (chords)) + juce::String::fromUTF8 (" ölçü");
}

void dropWidgets (DraftRows::RowEditor& row)
{
    row.remove.reset();
    row.bars.reset();
    row.chords.reset();
    row.name.reset();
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
    return typed.removeCharacters ("]\r\n").trim();
}

DraftChordEditor::DraftChordEditor()
{
    setCaretVisible (false);
}

void DraftChordEditor::showChords (const juce::String& text)
{
    showsStartOnly = text.length() > shownWhileIdle && ! hasKeyboardFocus (false);
    hiddenWhole = showsStartOnly ? text : juce::String();
    setText (showsStartOnly ? text.substring (0, shownWhileIdle) : text, juce::dontSendNotification);
}

bool DraftChordEditor::showsStartOfHiddenRow() const
{
    // Text set from outside replaces the hidden row.
    return showsStartOnly && getText() == hiddenWhole.substring (0, shownWhileIdle);
}

juce::String DraftChordEditor::chords() const
{
    return showsStartOfHiddenRow() ? hiddenWhole : getText();
}

void DraftChordEditor::focusGained (FocusChangeType cause)
{
    if (showsStartOfHiddenRow())
    {
        // Before the click that focused it places the caret, so the caret lands in the whole row.
        setText (hiddenWhole, juce::dontSendNotification);
    }
    showsStartOnly = false;
    hiddenWhole = {};
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void DraftChordEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
    if (getTotalNumChars() > shownWhileIdle)
        showChords (getText());
}

void DraftRows::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");
    rows.clear();
    madeRows.clear();

    if (arr == nullptr)
        return;

    size_t count = 0;
    {
        const juce::ScopedLock sl (arr->lock);
        count = arr->sections.size();
    }
    rows.resize (count);

    resized();
}

juce::Range<size_t> DraftRows::rowsInView() const
{
    // Before the owner has laid the tab out, a screenful from the top.
    int top = 0;
    int height = fallbackViewHeight;
    if (const auto* parent = getParentComponent(); parent != nullptr && parent->getHeight() > 0)
    {
        top = std::max (0, -getY());
        height = parent->getHeight();
    }

    const auto first = (size_t) std::max (0, top - viewMargin) / rowPitch;
    const auto last = (size_t) (((juce::int64) top + height + viewMargin) / rowPitch + 1);
    return { std::min (first, rows.size()), std::min (last, rows.size()) };
}

bool DraftRows::isInUse (const RowEditor& row) const
{
    // A row being typed in keeps its widgets when it scrolls away, or the edit would be lost.
    return row.chords->hasKeyboardFocus (true) || row.name->hasKeyboardFocus (true) || row.name->isBeingEdited()
        || row.remove->isDown();
}

void DraftRows::showRowsInView()
{
    const auto view = rowsInView();

    const auto leaving = std::partition (madeRows.begin(), madeRows.end(), [this, view] (size_t i)
                                         { return view.contains (i) || isInUse (rows[i]); });
    for (auto it = leaving; it != madeRows.end(); ++it)
        dropWidgets (rows[*it]);
    madeRows.erase (leaving, madeRows.end());

    std::vector<size_t> coming;
    for (auto i = view.getStart(); i < view.getEnd(); ++i)
        if (rows[i].name == nullptr)
            coming.push_back (i);
    if (coming.empty() || arr == nullptr)
        return;

    // Only the copy is made under the lock: widgets are slow to make, and the
    // MIDI input thread follows the device's beats under this lock.
    std::vector<SectionRow> shown (coming.size());
    {
        const juce::ScopedLock sl (arr->lock);
        for (size_t k = 0; k < coming.size(); ++k)
            if (coming[k] < arr->sections.size())
                shown[k] = arr->sections[coming[k]];
    }

    for (size_t k = 0; k < coming.size(); ++k)
    {
        rows[coming[k]] = makeRow (coming[k], shown[k]);
        madeRows.push_back (coming[k]);
        layOutRow (coming[k]);
    }
}

DraftRows::RowEditor DraftRows::makeRow (size_t index, const SectionRow& section)
{
    RowEditor row;

    row.name = std::make_unique<juce::Label>();
    row.name->setText (section.name, juce::dontSendNotification);
    row.name->setEditable (true, false, false);
    styleBox (*row.name, juce::Label::backgroundColourId, juce::Label::outlineColourId);
    row.name->onTextChange = [this, index] { nameEdited (index); };

    row.chords = std::make_unique<DraftChordEditor>();
    row.chords->setMultiLine (false);
    row.chords->setReturnKeyStartsNewLine (false);
    row.chords->setFont (juce::Font (12.5f));
    styleBox (*row.chords, juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId);
    row.chords->showChords (section.chords);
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

void DraftRows::layOutRow (size_t index)
{
    const int w = getWidth() > 0 ? getWidth() : 400;
    const int y = 2 + rowPitch * (int) index;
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

    auto& row = rows[index];
    row.name->setBounds (0, y, nameW, rowHeight);
    row.chords->setBounds (nameW + gap1, y, left, rowHeight);
    row.bars->setBounds (w - removeW - gap2 - barsW, y, barsW, rowHeight);
    row.remove->setBounds (w - removeW, y, removeW, rowHeight);
}

void DraftRows::resized()
{
    const int w = getWidth() > 0 ? getWidth() : 400;

    for (auto i : madeRows)
        layOutRow (i);
    showRowsInView();

    // Past what a component's height can hold, the last rows cannot be scrolled to.
    const auto wanted = (juce::int64) rowPitch * (juce::int64) rows.size() + 6;
    const int height = (int) std::clamp (wanted, (juce::int64) 40, (juce::int64) std::numeric_limits<int>::max());
    if (height != getHeight())
        setSize (w, height);
}

void DraftRows::moved()
{
    showRowsInView();
}

void DraftRows::parentSizeChanged()
{
    // The owner gives the rows the view's width when it lays the page out, but the
    // scroll bar comes and goes later, when a rebuild changes the rows' height: the
    // view then narrows or widens the space it shows, and the rows follow it.
    const auto* parent = getParentComponent();
    if (parent != nullptr && parent->getWidth() > 0 && parent->getWidth() != getWidth())
        setSize (parent->getWidth(), getHeight()); // lays the rows out again
    else
        showRowsInView();
}

void DraftRows::chordsEdited (size_t row)
{
    if (arr != nullptr && row < rows.size() && rows[row].chords != nullptr)
    {
        const auto text = rows[row].chords->chords();
        const juce::ScopedLock sl (arr->lock);
        if (row < arr->sections.size())
        {
            arr->sections[row].chords = text;
            rows[row].bars->setText (barsLabelText (text), juce::dontSendNotification);
        }
    }

    if (onChordsEdited)
        onChordsEdited();
}

void DraftRows::nameEdited (size_t row)
{
    if (arr != nullptr && row < rows.size() && rows[row].name != nullptr)
    {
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

        if (view->arr != nullptr && row < view->rows.size())
            view->arr->deleteSection ((int) row);

        if (view->onChanged)
            view->onChanged();
    });
}

void DraftRows::notifyChangedLater()
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DraftRows> (this)]
    {
        if (auto* view = safeThis.getComponent(); view != nullptr && view->onChanged)
            view->onChanged();
    });
}

} // namespace plexa
