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

// Which of a row's widgets is the component or holds it.
template <typename Widgets>
std::optional<size_t> placeAmong (const Widgets& widgets, const juce::Component& component)
{
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i] != nullptr && (widgets[i] == &component || widgets[i]->isParentOf (&component)))
            return i;
    return std::nullopt;
}

// Puts the caret back where it was, and a selection with the caret at the end it was at,
// so that Shift and an arrow go on growing or shrinking it from there.
void placeCaret (juce::TextEditor& editor, int caret, juce::Range<int> selection)
{
    if (selection.isEmpty())
    {
        editor.setCaretPosition (caret);
        return;
    }
    editor.setCaretPosition (caret == selection.getStart() ? selection.getEnd() : selection.getStart());
    editor.setHighlightedRegion (selection);
}

// A row's name: Tab from the editor it opens goes on in the rows' order, like Tab
// from the row's other widgets, instead of the label's own order of made widgets.
class DraftNameLabel : public juce::Label
{
public:
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        if (auto* rows = getParentComponent())
            return rows->createKeyboardFocusTraverser();
        return juce::Label::createKeyboardFocusTraverser();
    }
};

// The window's own keyboard order, except that the rows are walked through
// DraftRows: row after row, and entered at the first row or the last.
class RowsKeyboardOrder : public juce::KeyboardFocusTraverser
{
public:
    explicit RowsKeyboardOrder (DraftRows& draftRows) : rows (draftRows) {}

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, true); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, false); }

private:
    juce::Component* step (juce::Component* current, bool forwards)
    {
        if (current != nullptr && rows.isParentOf (current))
        {
            if (auto* beside = rows.focusBeside (*current, forwards))
                return beside;
            return pastTheRows (forwards);
        }

        auto* next = forwards ? KeyboardFocusTraverser::getNextComponent (current)
                              : KeyboardFocusTraverser::getPreviousComponent (current);
        if (next != nullptr && rows.isParentOf (next))
            return rows.focusAtEnd (forwards);
        return next;
    }

    // What follows the rows in the window's order (or comes before them); the
    // widgets of the rows lie together in it.
    juce::Component* pastTheRows (bool forwards)
    {
        const auto all = getAllComponents (rows.findKeyboardFocusContainer());
        const auto inRows = [this] (const juce::Component* c) { return rows.isParentOf (c); };
        if (forwards)
        {
            const auto last = std::find_if (all.rbegin(), all.rend(), inRows);
            return last == all.rend() || last.base() == all.end() ? nullptr : *last.base();
        }
        const auto first = std::find_if (all.begin(), all.end(), inRows);
        return first == all.end() || first == all.begin() ? nullptr : *std::prev (first);
    }

    DraftRows& rows;
};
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

DraftRows::DraftRows()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

DraftRows::~DraftRows()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void DraftRows::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");
    // The rows are rebuilt while the user types in one (the device reports a new meter)
    // or right after Tab has moved on from a rename or a removal: the same place of the
    // same row takes the focus again, with what was being typed there.
    storeUnreportedEdits();
    const auto focusWas = focusedPlace();
    const auto editWas = focusWas.has_value() ? editUnderWay (focusWas->first) : std::nullopt;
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
    if (! focusWas.has_value())
        return;

    if (rows.empty())
    {
        if (onNoRowForTheFocus)
            onNoRowForTheFocus();
    }
    else if (focusWas->first < rows.size())
    {
        focusPlace (*focusWas);
        if (editWas.has_value())
            resumeEdit (focusWas->first, *editWas);
    }
    else
    {
        // The last row went: the focus stays in its column, on the row now last.
        focusPlace ({ rows.size() - 1, focusWas->second });
    }
}

void DraftRows::storeUnreportedEdits()
{
    // Keys typed just before the rebuild have changed an editor that is about to go,
    // and its report of them would find no one. They go into the row's section, if the
    // section still holds what the row was made with or stored last.
    if (arr == nullptr)
        return;
    bool stored = false;
    for (auto i : madeRows)
    {
        auto& editor = *rows[i].chords;
        if (! editor.hasUnstoredEdit())
            continue;
        const auto text = editor.chords();
        const juce::ScopedLock sl (arr->lock);
        if (i < arr->sections.size() && arr->sections[i].chords == editor.storedChords())
        {
            arr->sections[i].chords = text;
            editor.chordsStored (text);
            stored = true;
        }
    }

    if (stored && onChordsEdited)
        onChordsEdited();
}

std::optional<DraftRows::EditUnderWay> DraftRows::editUnderWay (size_t row) const
{
    const auto& made = rows[row];
    if (made.name == nullptr)
        return std::nullopt;

    if (const auto* editor = made.name->getCurrentTextEditor())
        return EditUnderWay { true, made.name->getText(), editor->getText(), editor->getCaretPosition(),
                              editor->getHighlightedRegion() };
    if (made.chords->hasKeyboardFocus (true))
        return EditUnderWay { false, {}, {}, made.chords->getCaretPosition(), made.chords->getHighlightedRegion() };
    return std::nullopt;
}

void DraftRows::resumeEdit (size_t row, const EditUnderWay& edit)
{
    const auto& made = rows[row];
    if (made.name == nullptr)
        return;

    if (! edit.inName)
    {
        if (made.chords->hasKeyboardFocus (false))
            placeCaret (*made.chords, edit.caret, edit.selection);
        return;
    }

    // The section keeps its old name until the edit ends; another name here is another section.
    if (made.name->getText() != edit.nameShown)
        return;
    made.name->showEditor();
    if (auto* editor = made.name->getCurrentTextEditor())
    {
        editor->setText (edit.text, false);
        placeCaret (*editor, edit.caret, edit.selection);
    }
}

std::optional<std::pair<size_t, size_t>> DraftRows::focusedPlace()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! isParentOf (focused))
        return std::nullopt;
    const auto row = rowHolding (*focused);
    if (! row.has_value())
        return std::nullopt;
    if (const auto place = placeAmong (focusableWidgets (*row), *focused); place.has_value())
        return std::make_pair (*row, *place);
    return std::nullopt;
}

void DraftRows::focusPlace (std::pair<size_t, size_t> place)
{
    if (place.first >= rows.size())
        return;
    const auto widgets = focusableWidgets (place.first);
    if (! widgets.empty())
        widgets[std::min (place.second, widgets.size() - 1)]->grabKeyboardFocus();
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
    makeRows (coming);
}

void DraftRows::makeRows (const std::vector<size_t>& coming)
{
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

std::unique_ptr<juce::ComponentTraverser> DraftRows::createKeyboardFocusTraverser()
{
    return std::make_unique<RowsKeyboardOrder> (*this);
}

std::optional<size_t> DraftRows::rowHolding (const juce::Component& component) const
{
    for (auto i : madeRows)
        if (placeAmong (rows[i].widgets(), component).has_value())
            return i;
    return std::nullopt;
}

std::vector<juce::Component*> DraftRows::focusableWidgets (size_t row)
{
    if (rows[row].name == nullptr)
        makeRows ({ row });

    std::vector<juce::Component*> widgets;
    const auto& made = rows[row];
    if (made.name == nullptr) // no player, no rows made
        return widgets;
    for (auto* widget : made.widgets())
        if (widget->getWantsKeyboardFocus() && widget->isEnabled() && widget->isVisible())
            widgets.push_back (widget);
    return widgets;
}

juce::Component* DraftRows::focusBeside (const juce::Component& current, bool forwards)
{
    const auto row = rowHolding (current);
    if (! row.has_value())
        return nullptr;

    const auto widgets = focusableWidgets (*row);
    if (const auto here = placeAmong (widgets, current); here.has_value())
    {
        if (forwards && *here + 1 < widgets.size())
            return widgets[*here + 1];
        if (! forwards && *here > 0)
            return widgets[*here - 1];
    }

    if (forwards ? *row + 1 >= rows.size() : *row == 0)
        return nullptr;
    const auto beside = focusableWidgets (forwards ? *row + 1 : *row - 1);
    if (beside.empty())
        return nullptr;
    return forwards ? beside.front() : beside.back();
}

juce::Component* DraftRows::focusAtEnd (bool first)
{
    if (rows.empty())
        return nullptr;
    const auto widgets = focusableWidgets (first ? 0 : rows.size() - 1);
    if (widgets.empty())
        return nullptr;
    return first ? widgets.front() : widgets.back();
}

void DraftRows::globalFocusChanged (juce::Component* focused)
{
    // Told from the message loop once the focus has moved, so the scroll, which drops
    // the widgets of the rows it leaves, never meets a widget still handling its key.
    // Under a pressed button the view keeps still: the click ends where it began.
    if (focused == nullptr || ! isParentOf (focused) || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    if (const auto row = rowHolding (*focused))
        scrollToRow (*row);
}

void DraftRows::scrollToRow (size_t row)
{
    auto* view = findParentComponentOfClass<juce::Viewport>();
    if (view == nullptr)
        return;

    // The row with the gaps above and below it.
    const int top = rowPitch * (int) row;
    const int bottom = top + rowPitch;
    const auto shown = view->getViewArea();
    if (top < shown.getY())
        view->setViewPosition (shown.getX(), top);
    else if (bottom > shown.getBottom())
        view->setViewPosition (shown.getX(), bottom - shown.getHeight());
}

DraftRows::RowEditor DraftRows::makeRow (size_t index, const SectionRow& section)
{
    RowEditor row;

    row.name = std::make_unique<DraftNameLabel>();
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
    row.chords->chordsStored (section.chords);
    row.chords->onTextChange = [this, index] { chordsEdited (index); };

    row.bars = std::make_unique<juce::Label>();
    row.bars->setText (barsLabelText (section.chords), juce::dontSendNotification);
    row.bars->setColour (juce::Label::textColourId, palette::textMuted);
    row.bars->setJustificationType (juce::Justification::centredRight);

    row.remove = std::make_unique<juce::TextButton> ("remove");
    row.remove->setButtonText (juce::String::fromUTF8 ("×"));
    row.remove->onClick = [this, index] { removeRow (index); };

    for (auto* widget : row.widgets())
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
            rows[row].chords->chordsStored (text);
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
